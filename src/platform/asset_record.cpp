/*
 * Checks the header field by field, then returns a view into the caller's own bytes, so the record
 * must outlive the result.
 */
#include "platform/asset_record.hpp"

#include <string>

#include "platform/runtime_error.hpp"

namespace glider {

std::span<const std::uint8_t> RecordData(std::span<const std::uint8_t> record,
                                         std::string_view what) {
  constexpr std::size_t kHeader = 8;
  const auto fail = [what](const char* fault) {
    throw RuntimeError(std::string(what) + " record: " + fault);
  };
  if (record.size() < kHeader) {
    fail("shorter than its header");
  }
  if (record[0] != 'l' || record[1] != 't') {
    fail("wrong magic");
  }
  if (record[2] != 0 || record[3] != 0) {
    fail("reserved field is not zero");
  }
  const std::uint32_t length = record[4] | (record[5] << 8U) | (record[6] << 16U) |
                               (static_cast<std::uint32_t>(record[7]) << 24U);
  // The size check above keeps the subtraction from wrapping. Bytes after the data are allowed: a
  // 20-byte record may state any length up to 12.
  if (length > record.size() - kHeader) {
    fail("length runs past the end");
  }
  return record.subspan(kHeader, length);
}

}  // namespace glider
