// Writes the program's icon as a PNG of a given size for the desktop's icon theme, scaled by
// nearest neighbour so the 16-colour pixels stay crisp: `icon_png ICON.ico SIZE OUT.png`.
// The PNG's image data is deflated here (fixed Huffman codes, back-references): a 1024-pixel icon
// stored whole would be 4 MiB, with no zlib to link.
#include <algorithm>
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

// Deflate's bits, least significant first; Huffman codes go in from their most significant bit.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      Bit((value >> static_cast<unsigned>(i)) & 1U);
    }
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      Bit((code >> static_cast<unsigned>(i)) & 1U);
    }
  }
  void Flush() {
    if (used_ > 0) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }

 private:
  void Bit(std::uint32_t bit) {
    current_ = static_cast<std::uint8_t>(current_ | (bit << static_cast<unsigned>(used_)));
    if (++used_ == 8) {
      Flush();
    }
  }
  Bytes& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// A literal or a length's symbol (0 to 287) in deflate's fixed Huffman code.
void Symbol(BitWriter& bits, int symbol) {
  const auto s = static_cast<std::uint32_t>(symbol);
  if (symbol < 144) {
    bits.Code(0x30U + s, 8);
  } else if (symbol < 256) {
    bits.Code(0x190U + s - 144U, 9);
  } else if (symbol < 280) {
    bits.Code(s - 256U, 7);
  } else {
    bits.Code(0xC0U + s - 280U, 8);
  }
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Match(BitWriter& bits, int length, int distance) {
  int code = 28;
  while (kLengthBase[code] > length) {
    --code;
  }
  Symbol(bits, 257 + code);
  bits.Bits(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
  code = 29;
  while (kDistanceBase[code] > distance) {
    --code;
  }
  bits.Code(static_cast<std::uint32_t>(code), 5);
  bits.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
}

// A zlib stream of one block in deflate's fixed Huffman code: each run of bytes met before within
// the last 32 KiB (the rows of a scaled-up pixel, the pixels of a row) as a back-reference, found
// through chains of the places each three bytes were seen at; no zlib needed.
Bytes Deflated(const Bytes& raw) {
  constexpr int kWindow = 32768;
  constexpr int kMaxLength = 258;
  constexpr int kMinLength = 3;
  constexpr int kChain = 64;  // places tried for each match
  Bytes out = {0x78, 0x01};
  BitWriter bits(out);
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed Huffman codes
  const int size = static_cast<int>(raw.size());
  std::vector<int> head(1U << 15U, -1);
  std::vector<int> previous(raw.size(), -1);
  const auto hash = [&raw](int at) {
    const auto i = static_cast<std::size_t>(at);
    return ((std::uint32_t{raw[i]} << 10U) ^ (std::uint32_t{raw[i + 1]} << 5U) ^ raw[i + 2]) &
           0x7FFFU;
  };
  const auto insert = [&](int at) {
    if (at + kMinLength <= size) {
      const std::uint32_t h = hash(at);
      previous[static_cast<std::size_t>(at)] = head[h];
      head[h] = at;
    }
  };
  for (int at = 0; at < size;) {
    int bestLength = 0;
    int bestDistance = 0;
    if (at + kMinLength <= size) {
      int tries = kChain;
      for (int from = head[hash(at)]; from >= 0 && at - from <= kWindow && tries-- > 0;
           from = previous[static_cast<std::size_t>(from)]) {
        int length = 0;
        const int most = std::min(kMaxLength, size - at);
        const auto* older = raw.data() + from;
        const auto* here = raw.data() + at;
        while (length < most && older[length] == here[length]) {
          ++length;
        }
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - from;
          if (length == most) {
            break;
          }
        }
      }
    }
    if (bestLength >= kMinLength) {
      Match(bits, bestLength, bestDistance);
      for (int i = 0; i < bestLength; ++i) {
        insert(at + i);
      }
      at += bestLength;
    } else {
      Symbol(bits, raw[static_cast<std::size_t>(at)]);
      insert(at);
      ++at;
    }
  }
  Symbol(bits, 256);  // the block's end
  bits.Flush();
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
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
    const int size = std::atoi(argv[2]);
    if (size <= 0 || size > 1024) {
      throw glider::RuntimeError("bad size");
    }
    Bytes raw;
    for (int y = 0; y < size; ++y) {
      raw.push_back(0);  // no filter
      for (int x = 0; x < size; ++x) {
        const std::uint32_t argb =
            icon.argb[static_cast<std::size_t>(y * icon.height / size) * icon.width +
                      static_cast<std::size_t>(x * icon.width / size)];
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
    Chunk(png, "IDAT", Deflated(raw));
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
