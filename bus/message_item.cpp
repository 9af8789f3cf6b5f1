/*
 * Sends a stored item through the bus interface as a path and one block of already encoded bytes.
 */
#include "bus/item_list.h"

#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

std::int32_t MessageItem::post(IVXQManager& bus) const {
  const std::int32_t status = bus.writePath(name.c_str());
  // BUS_E_EMPTY does not count as a failure here, so the payload still follows.
  if (status != BUS_OK && status != BUS_E_EMPTY) return status;
  if (data.empty()) return status;
  return bus.write(data.data(), static_cast<std::uint32_t>(data.size()));
}
