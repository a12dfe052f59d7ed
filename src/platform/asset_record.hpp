// The record each embedded image is stored in: the magic "lt", a zero 16-bit field, the data's
// length as an unsigned 32-bit little-endian number, then the data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace glider {

// The data of a record; a malformed record raises RuntimeError naming `what` and the fault.
std::span<const std::uint8_t> RecordData(std::span<const std::uint8_t> record,
                                         std::string_view what);

// The two records built into the program.
std::span<const std::uint8_t> PictureRecord();
std::span<const std::uint8_t> IconRecord();

}  // namespace glider
