// Writes the program's icon as a PNG of a given size for the desktop's icon theme, scaled by
// nearest neighbour so the 16-colour pixels stay crisp: `icon_png ICON.ico SIZE OUT.png`.
// The PNG's image data goes in stored (uncompressed) deflate blocks: small icons, no zlib.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/icon_file.hpp"
#include "platform/runtime_error.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bitwise CRC-32 that PNG chunks carry, taken from offset `from` to the end, so whatever it
// covers must be the last thing appended.
std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      // The subtraction gives all ones when the low bit is set and zero otherwise, so the
      // polynomial goes in without a branch.
      crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
  }
  return ~crc;
}

// Big-endian, as PNG and the zlib checksum need: 0x01020304 goes out as 01 02 03 04.
void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(v >> static_cast<unsigned>(shift)));
  }
}

// The length counts `data` alone, while the CRC covers type and data; hence `start` is taken after
// the length is written. `type` must have four characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, Crc32(png, start));
}

// A zlib stream of stored blocks.
Bytes Stored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  // The Adler-32 sums: a single byte 5 makes both 6, so the stream ends in 00 06 00 06.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length field has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
  // test for 0 gives empty input its one, final block.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + length >= raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8U));
    // The length's complement follows it, low byte first too; a decoder rejects the block if the
    // two disagree.
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8U));
    out.insert(out.end(), raw.begin() + static_cast<long>(at),
               raw.begin() + static_cast<long>(at + length));
    if (last) {
      break;
    }
  }
  Put32(out, (b << 16U) | a);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ICON.ico SIZE OUT.png\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const glider::Bitmap icon = glider::ReadIcon(file);
    // A word that is no number reads as 0 and is refused with the other bad sizes.
    const int size = std::atoi(argv[2]);
    if (size <= 0 || size > 1024) {
      throw glider::RuntimeError("bad size");
    }
    Bytes raw;
    for (int y = 0; y < size; ++y) {
      raw.push_back(0);  // no filter
      for (int x = 0; x < size; ++x) {
        // Multiplying before dividing keeps the index inside the icon: 32 pixels scaled to 48 map
        // x = 47 to 47 * 32 / 48 = 31.
        const std::uint32_t argb =
            icon.argb[static_cast<std::size_t>(y * icon.height / size) * icon.width +
                      static_cast<std::size_t>(x * icon.width / size)];
        // PNG wants the bytes as R, G, B, A, so alpha moves from the top of the word to the end.
        raw.insert(raw.end(),
                   {static_cast<std::uint8_t>(argb >> 16U), static_cast<std::uint8_t>(argb >> 8U),
                    static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24U)});
      }
    }
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(header, static_cast<std::uint32_t>(size));
    Put32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      throw glider::RuntimeError(std::string("cannot write ") + argv[3]);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "icon_png: %s\n", error.what());
    return 1;
  }
  return 0;
}
