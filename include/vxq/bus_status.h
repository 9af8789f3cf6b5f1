// Status codes of the message bus: every bus operation returns 0 or one of these.
#pragma once

#include <cstdint>

constexpr std::int32_t BUS_OK = 0;
// Nothing to read: the queue or payload is exhausted, the data is empty, or an object is missing.
constexpr std::int32_t BUS_E_EMPTY = static_cast<std::int32_t>(0xF0000001u);
// Does not fit: the ring is full, or a path has more than 16 components.
constexpr std::int32_t BUS_E_NOROOM = static_cast<std::int32_t>(0xF0000002u);
// Inconsistent record or a cycling delivery; also a file that cannot be opened.
constexpr std::int32_t BUS_E_READ = static_cast<std::int32_t>(0xF0000004u);
// A file that cannot be created.
constexpr std::int32_t BUS_E_WRITE = static_cast<std::int32_t>(0xF0000005u);
// Empty path component, or a message that a stream does not understand.
constexpr std::int32_t BUS_E_PATH = static_cast<std::int32_t>(0xF0000006u);
