// Writes the macOS program's icon file from PNGs of the icon at several sizes:
// `make_icns OUT.icns PNG...`. An .icns file is the magic "icns" and the file's length, then one
// entry per image: its type, its length with the 8-byte header, and the PNG itself. Each PNG goes
// in under every type of its size in pixels (a 64-pixel one is 64 x 64 and also 32 x 32 at twice
// the density), so the system finds one for every size it shows the icon at.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct IconType {
  int pixels;
  const char* type;
};

// PNG-carrying types since macOS 10.7.
constexpr IconType kTypes[] = {
    {16, "icp4"},  {32, "icp5"},  {32, "ic11"},  {64, "icp6"},  {64, "ic12"},   {128, "ic07"},
    {256, "ic08"}, {256, "ic13"}, {512, "ic09"}, {512, "ic14"}, {1024, "ic10"},
};

void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(v >> static_cast<unsigned>(shift)));
  }
}

std::uint32_t Get32(const Bytes& in, std::size_t at) {
  return (std::uint32_t{in[at]} << 24U) | (std::uint32_t{in[at + 1]} << 16U) |
         (std::uint32_t{in[at + 2]} << 8U) | std::uint32_t{in[at + 3]};
}

// The PNG's width and height from its header chunk; 0 for what is no square PNG.
int SquareSide(const Bytes& png) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
    return 0;
  }
  const std::uint32_t width = Get32(png, 16);
  return width == Get32(png, 20) && width <= 1024 ? static_cast<int>(width) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.icns PNG...\n", argv[0]);
    return 2;
  }
  Bytes entries;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int side = SquareSide(png);
    bool used = false;
    for (const IconType& type : kTypes) {
      if (type.pixels == side) {
        entries.insert(entries.end(), type.type, type.type + 4);
        Put32(entries, static_cast<std::uint32_t>(png.size() + 8));
        entries.insert(entries.end(), png.begin(), png.end());
        used = true;
      }
    }
    if (!used) {
      std::fprintf(stderr, "make_icns: %s is no square PNG of a size an icon file holds\n",
                   argv[i]);
      return 1;
    }
  }
  Bytes file = {'i', 'c', 'n', 's'};
  Put32(file, static_cast<std::uint32_t>(entries.size() + 8));
  file.insert(file.end(), entries.begin(), entries.end());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "make_icns: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
