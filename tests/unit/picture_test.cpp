// The embedded records, the icon reader and the JPEG decoder, on good and broken input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/asset_record.hpp"
#include "platform/icon_file.hpp"
#include "platform/linux/jpeg_decoder.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The message of the run-time error that f raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    // An exception of another type isn't caught here; it leaves through f's caller and fails the
    // test.
    f();
  } catch (const RuntimeError& error) {
    return error.what();
  }
  return "";
}

// Builds a record as an 8-byte header followed by data: the magic, two bytes left at zero by the
// vector, then length in four bytes, lowest first. The length is written as given, not taken from
// data, so a test can state one that disagrees with the bytes present.
Bytes Record(const Bytes& data, std::uint32_t length) {
  Bytes record(8 + data.size());
  record[0] = 'l';
  record[1] = 't';
  for (int i = 0; i < 4; ++i) {
    // The cast keeps the low byte of each shift: a length of 3 gives 3, 0, 0, 0.
    record[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  std::copy(data.begin(), data.end(), record.begin() + 8);
  return record;
}

TEST(AssetRecord, GivesTheDataOrNamesTheFault) {
  const Bytes data = {1, 2, 3};
  EXPECT_EQ(RecordData(Record(data, 3), "x").size(), 3U);
  EXPECT_EQ(RecordData(Record(data, 2), "x").size(), 2U);  // trailing bytes are no fault

  struct Row {
    Bytes record;
    const char* message;
  };
  Bytes badMagic = Record(data, 3);
  badMagic[1] = 'x';
  Bytes reserved = Record(data, 3);
  reserved[3] = 1;
  // Each row spoils one thing, so the message points to one check. Record(data, 4) claims one byte
  // more than the three present. 0xFFFFFFFF catches a bounds check done in 32 bits: 8 + 0xFFFFFFFF
  // wraps to 7, which would seem to fit in the 11 bytes.
  const Row rows[] = {
      {{'l', 't', 0}, "picture record: shorter than its header"},
      {badMagic, "picture record: wrong magic"},
      {reserved, "picture record: reserved field is not zero"},
      {Record(data, 4), "picture record: length runs past the end"},
      {Record(data, 0xFFFFFFFFU), "picture record: length runs past the end"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ErrorOf([&] { RecordData(row.record, "picture"); }), row.message);
  }
}

TEST(Icon, TheEmbeddedIconIs32By32In16ColoursWithATransparentCorner) {
  const std::span<const std::uint8_t> file = RecordData(IconRecord(), "icon");
  // 22 bytes of directory, 40 of image header, 16 x 4 of palette, 32 x 32 / 2 of pixels and 32 x 4
  // of mask make 766. Asserted because the next lines index into the file.
  ASSERT_EQ(file.size(), 766U);
  EXPECT_EQ(file[6], 32);  // width
  EXPECT_EQ(file[7], 32);  // height
  EXPECT_EQ(file[8], 16);  // colours
  EXPECT_EQ(file[12], 4);  // bits per pixel
  const Bitmap icon = ReadIcon(file);
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  EXPECT_EQ(icon.argb[0], 0U);                       // corner: masked out
  // Row 16, column 16 of rows 32 wide is index 528; the top byte of a pixel is its alpha.
  EXPECT_EQ(icon.argb[16 * 32 + 16] >> 24U, 0xFFU);  // middle: opaque
}

// Each broken file names its fault: the built-in icon with one field spoilt, or cut short.
TEST(Icon, BrokenFilesRaiseTheRunTimeErrorNamingTheFault) {
  const std::span<const std::uint8_t> good = RecordData(IconRecord(), "icon");
  constexpr std::size_t kImage = 22;  // the one image's header, after the directory
  // Works on a copy, so good stays whole for the other rows; at must lie within the file.
  const auto spoilt = [&](std::size_t at, std::uint8_t value) {
    Bytes file(good.begin(), good.end());
    file[at] = value;
    return file;
  };
  struct Row {
    const char* name;
    Bytes file;
    const char* message;
  };
  // Offsets below 22 are directory fields, those from kImage on are image header fields. Byte 18
  // is the low byte of the image's offset: 22 becomes 255, and 255 + 744 passes 766. Byte 14 is
  // the low byte of its size: 744 (0x2E8) becomes 712 (0x2C8), which still lies inside the file
  // but is 32 bytes too few for the pixels and mask. The header's height counts both of these, 64
  // for 32 rows, so 63 can't be halved.
  const Row rows[] = {
      {"empty", {}, "icon: truncated"},
      {"a cursor file", spoilt(2, 2), "icon: not an icon file"},
      {"no image", spoilt(4, 0), "icon: not an icon file"},
      {"image offset beyond the file", spoilt(18, 0xFF), "icon: image lies outside the file"},
      {"one byte short", Bytes(good.begin(), good.end() - 1), "icon: image lies outside the file"},
      {"compressed", spoilt(kImage + 16, 1),
       "icon: only uncompressed palette images are supported"},
      {"24 bits a pixel", spoilt(kImage + 14, 24),
       "icon: only uncompressed palette images are supported"},
      {"no width", spoilt(kImage + 4, 0), "icon: bad size"},
      {"odd double height", spoilt(kImage + 8, 63), "icon: bad size"},
      {"pixels cut off by the directory's size", spoilt(14, 200), "icon: truncated"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ErrorOf([&] { ReadIcon(row.file); }), row.message) << row.name;
  }
}

// A JPEG made here, with the knobs the tests turn.
struct JpegOptions {
  int width = 16;
  int height = 8;
  J_COLOR_SPACE space = JCS_RGB;
  bool progressive = false;
  bool arithmetic = false;
};

// Compresses a generated picture in memory with libjpeg and returns the finished file's bytes.
Bytes EncodeJpeg(const JpegOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal error, so a failed encode doesn't return
  // here. It must be set before jpeg_create_compress, which may already report through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  // Given a null buffer, jpeg_mem_dest allocates one itself and leaves freeing it to the caller.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(options.width);
  cinfo.image_height = static_cast<JDIMENSION>(options.height);
  cinfo.input_components = options.space == JCS_CMYK ? 4 : 3;
  cinfo.in_color_space = options.space;
  // Picks its defaults from in_color_space, so that comes first; the options come after, or the
  // defaults would overwrite them.
  jpeg_set_defaults(&cinfo);
  if (options.progressive) {
    jpeg_simple_progression(&cinfo);
  }
  cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  // Four bytes a pixel has room for CMYK; RGB uses the first three quarters.
  std::vector<unsigned char> row(static_cast<std::size_t>(options.width) * 4);
  for (int x = 0; x < options.width * cinfo.input_components; ++x) {
    row[x] = static_cast<unsigned char>(x * 7);
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    // The same row is sent for each scanline; jpeg_write_scanlines advances next_scanline, which
    // ends the loop.
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the last data and sets the final buffer and size, so neither may be read before this.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Where the frame header's fields lie: precision, then height and width.
std::size_t FrameHeader(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1)) {
      // Skips the two marker bytes and the two-byte segment length.
      return i + 4;
    }
  }
  // No frame found; a real position is at least 6, so 0 can't be mistaken for one.
  return 0;
}

// Rewrites the frame header of a copy and leaves the compressed data alone. The JPEG must hold a
// frame that FrameHeader finds.
Bytes WithFrame(Bytes jpeg, int precision, int width, int height) {
  const std::size_t at = FrameHeader(jpeg);
  jpeg[at] = static_cast<std::uint8_t>(precision);
  // JPEG stores numbers high byte first, height before width: 65500 becomes 0xFF, 0xDC.
  jpeg[at + 1] = static_cast<std::uint8_t>(height >> 8);
  jpeg[at + 2] = static_cast<std::uint8_t>(height);
  jpeg[at + 3] = static_cast<std::uint8_t>(width >> 8);
  jpeg[at + 4] = static_cast<std::uint8_t>(width);
  return jpeg;
}

TEST(Jpeg, DecodesABaselinePictureToArgb) {
  const Bitmap picture = DecodeJpeg(EncodeJpeg({}));
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 8);
  ASSERT_EQ(picture.argb.size(), 16U * 8U);
  EXPECT_EQ(picture.argb[0] >> 24U, 0xFFU);
}

// A file that can't be opened is recorded as a failure but still returns, empty, so callers assert
// on the size before using the bytes.
Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The built-in picture is whichever the build was given (GLIDER_PICTURE): the record holds that
// file's bytes, and the decoder gives the size its frame header says, as the build read it
// without the decoder (cmake/jpeg_size.cmake).
TEST(Jpeg, TheEmbeddedPictureIsTheBuildsPictureAtTheSizeItsFrameHeaderGives) {
  const std::span<const std::uint8_t> jpeg = RecordData(PictureRecord(), "picture");
  const Bytes file = ReadFile(GLIDER_PICTURE_FILE);
  ASSERT_FALSE(file.empty());
  // With both ends given, std::equal also fails on differing lengths.
  EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), file.begin(), file.end()));
  const Bitmap picture = DecodeJpeg(jpeg);
  EXPECT_EQ(picture.width, GLIDER_PICTURE_WIDTH);
  EXPECT_EQ(picture.height, GLIDER_PICTURE_HEIGHT);
  EXPECT_EQ(picture.argb.size(),
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
}

// The picture the repository ships (assets/picture.jpg, drawn by make_assets) is the one its
// artwork was made for, whatever the build embeds.
TEST(Jpeg, TheShippedPictureIsABaselineJfifOf764By568) {
  const Bytes bytes = ReadFile(GLIDER_SHIPPED_PICTURE);
  ASSERT_GE(bytes.size(), 20U);
  // The explicit length 5 keeps the closing zero byte in the comparison.
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(bytes[11], 1);  // version 1.01
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(bytes[13], 1);  // dots per inch: 100 x 100
  EXPECT_EQ(bytes[15], 100);
  EXPECT_EQ(bytes[17], 100);
  const std::size_t frame = FrameHeader(bytes);
  ASSERT_NE(frame, 0U);
  // frame points at the precision, so the marker's second byte is three before it. The component
  // count is at +5, followed by three bytes per component with the sampling in the second: +7, +10
  // and +13.
  EXPECT_EQ(bytes[frame - 3], 0xC0);  // baseline
  EXPECT_EQ(bytes[frame + 5], 3);     // Y, Cb, Cr
  EXPECT_EQ(bytes[frame + 7], 0x22);  // luminance sampled 2 x 2
  EXPECT_EQ(bytes[frame + 10], 0x11);
  EXPECT_EQ(bytes[frame + 13], 0x11);
  const Bitmap picture = DecodeJpeg(bytes);
  EXPECT_EQ(picture.width, 764);
  EXPECT_EQ(picture.height, 568);
}

TEST(Jpeg, PicturesItCannotShowRaiseTheRunTimeErrorNamingTheFault) {
  const Bytes good = EncodeJpeg({});
  const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes garbled = good;
  // Stops two bytes early to keep the end marker, so this row differs from the truncated one.
  for (std::size_t i = good.size() / 2; i < good.size() - 2; ++i) {
    garbled[i] = 0xFF;
  }
  struct Row {
    const char* name;
    Bytes jpeg;
    const char* message;
  };
  // The messages are prefixes; a bare "picture: " accepts whatever reason follows. 65500 is the
  // largest side libjpeg itself takes, so the huge picture gets past its check and meets the
  // decoder's own limit.
  const Row rows[] = {
      {"empty", {}, "picture: no data"},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "picture: Not a JPEG file"},
      {"truncated", truncated, "picture: Premature end of JPEG file"},
      {"garbled", garbled, "picture: "},
      {"progressive", EncodeJpeg({.progressive = true}), "picture: progressive JPEG"},
      {"arithmetic", EncodeJpeg({.arithmetic = true}), "picture: arithmetic-coded JPEG"},
      {"CMYK", EncodeJpeg({.space = JCS_CMYK}), "picture: only grey or YCbCr"},
      {"12-bit", WithFrame(good, 12, 16, 8), "picture: Unsupported JPEG data precision 12"},
      {"0 x 0", WithFrame(good, 8, 0, 0), "picture: "},
      {"huge", WithFrame(good, 8, 65500, 65500), "picture: the picture is larger than"},
  };
  for (const Row& row : rows) {
    const std::string error = ErrorOf([&] { DecodeJpeg(row.jpeg); });
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(row.message, 0), 0U) << row.name << ": " << error;
    // Makes sure a reason follows the prefix, which the rows expecting only "picture: " don't
    // check otherwise.
    EXPECT_GT(error.size(), std::string("picture: ").size()) << row.name;
  }
}

}  // namespace
}  // namespace glider
