// A frame receiver for the tests, installed as "Forward.dll" in a test program folder: it
// records what the engine hands it. Built twice: with a target, and (FORWARD_NO_TARGET)
// with a descriptor that has none.
#include <cstdint>
#include <cstring>

#include "render/engine/forward_test_log.h"
#include "vxq/export.h"

namespace {

ForwardTestLog g_log;

class RecordingTarget final : public ForwardTarget {
 public:
  std::int32_t Open(std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                    std::uint32_t alpha, std::uint32_t reserved) override {
    ++g_log.opens;
    const std::uint32_t values[6] = {bits, red, green, blue, alpha, reserved};
    std::memcpy(g_log.openArguments, values, sizeof values);
    return g_log.openResult;
  }
  void Close() override { ++g_log.closes; }
  std::int32_t Send(const void* pixels, std::int32_t width, std::int32_t height, RECT dirty, std::int32_t pitch,
                    std::uint32_t) override {
    ++g_log.sends;
    g_log.width = width;
    g_log.height = height;
    g_log.dirty = dirty;
    g_log.pitch = pitch;
    std::memcpy(&g_log.firstPixel, pixels, sizeof g_log.firstPixel);
    return 0;
  }
};

RecordingTarget g_target;

class Desc final : public ForwardDesc {
 public:
  const char* GetName() override { return "test"; }
  const char* GetDescription() override { return "records frames"; }
  std::uint16_t GetVersion() override { return 1; }
#ifdef FORWARD_NO_TARGET
  ForwardTarget* GetTarget() override { return nullptr; }
#else
  ForwardTarget* GetTarget() override { return &g_target; }
#endif
};

Desc g_desc;

}  // namespace

extern "C" VXQ_EXPORT ForwardDesc* GetForwardDesc() { return &g_desc; }
extern "C" VXQ_EXPORT ForwardTestLog* ForwardTestLogOf() { return &g_log; }
