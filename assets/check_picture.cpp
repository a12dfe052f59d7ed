// Checks at build time that a picture is one the program can show, so that a bad one fails the
// build with one clear message instead of the program at start-up: `check_picture FILE STAMP`.
// On success it touches STAMP, for the build to know the check is done.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/linux/jpeg_decoder.hpp"
#include "platform/runtime_error.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PICTURE STAMP\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  try {
    if (!in.good() && !in.eof()) {
      throw glider::RuntimeError("cannot be read");
    }
    const glider::Bitmap picture = glider::DecodeJpeg(data);
    std::printf("picture %s: %d x %d\n", argv[1], picture.width, picture.height);
  } catch (const glider::RuntimeError& error) {
    std::fprintf(stderr, "glider: %s cannot be the picture: %s\n", argv[1], error.what());
    return 1;
  }
  std::ofstream(argv[2]) << "ok\n";
  return 0;
}
