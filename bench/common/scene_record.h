// The benchmarks' scene files written record by record: a tag and its payload appended
// as a record file holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/payload.h"
#include "scene/record_file/file_inp_records.h"

inline void AppendRecord(std::vector<std::uint8_t>& out, const std::string& tag, const Payload& payload = {}) {
  AppendSceneRecord(out, tag, payload.bytes.data(), static_cast<std::int32_t>(payload.bytes.size()));
}
