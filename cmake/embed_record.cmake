# Writes a C++ source holding a file as an embedded-image record: "lt", a zero 16-bit field, the
# length as 32 bits little-endian, then the bytes.
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DFUNCTION=PictureRecord -P embed_record.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
math(EXPR b0 "${length} & 255")
math(EXPR b1 "(${length} >> 8) & 255")
math(EXPR b2 "(${length} >> 16) & 255")
math(EXPR b3 "(${length} >> 24) & 255")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// Made by the build from ${name}; not to be edited.
#include \"platform/asset_record.hpp\"

namespace glider {
namespace {
const std::uint8_t kRecord[] = {
0x6c,0x74,0,0,${b0},${b1},${b2},${b3},
${bytes}
};
}  // namespace

std::span<const std::uint8_t> ${FUNCTION}() { return kRecord; }

}  // namespace glider
")
