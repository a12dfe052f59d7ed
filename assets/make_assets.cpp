// Draws glider's picture and icon and writes them as assets/picture.jpg and assets/icon.ico.
// Run through the build's `assets` target; the build embeds the committed files, so this runs
// only when the artwork is to change. Everything is drawn from code with a fixed seed: the same
// program always makes the same files.
//
// The picture: a dusk sky over hills and water, with a paper glider, as a baseline JFIF 1.01 JPEG,
// 764 x 568, 4:2:0, 100 x 100 dpi. The icon: the glider on a round sky, 32 x 32 in the 16 VGA
// colours with a 1-bit mask.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

constexpr int kWidth = 764;
constexpr int kHeight = 568;
constexpr int kQuality = 95;

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth value noise on a lattice hashed from the coordinates.
double Lattice(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U +
                    static_cast<std::uint32_t>(y) * 668265263U + seed * 2246822519U;
  h = (h ^ (h >> 13U)) * 1274126177U;
  return static_cast<double>((h ^ (h >> 16U)) & 0xFFFFU) / 65535.0;
}

double Noise(double x, double y, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const double fx = x - ix;
  const double fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx);
  const double sy = fy * fy * (3 - 2 * fy);
  const double top =
      Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * sx;
  const double bottom =
      Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * sx;
  return top + (bottom - top) * sy;
}

double Fractal(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0;
  double amplitude = 0.5;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise(x, y, seed + static_cast<std::uint32_t>(i));
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  return sum;
}

// The height of a ridge of hills at column x, in pixels from the top.
double Ridge(double x, double base, double height, double scale, std::uint32_t seed) {
  return base - height * Fractal(x / scale, 0.5, seed, 6);
}

bool InsideTriangle(double px, double py, std::array<double, 6> t) {
  auto side = [&](std::size_t a, std::size_t b) {
    return (t[b * 2] - t[a * 2]) * (py - t[a * 2 + 1]) -
           (t[b * 2 + 1] - t[a * 2 + 1]) * (px - t[a * 2]);
  };
  const double d1 = side(0U, 1U);
  const double d2 = side(1U, 2U);
  const double d3 = side(2U, 0U);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The paper glider: two wings and a keel, pointing up and to the right.
int GliderPart(double x, double y, double cx, double cy, double size) {
  const double u = (x - cx) / size;
  const double v = (y - cy) / size;
  if (InsideTriangle(u, v, {1.0, -0.6, -0.9, -0.05, -0.2, 0.25})) {
    return 1;  // upper wing, lit
  }
  if (InsideTriangle(u, v, {1.0, -0.6, -0.2, 0.25, -0.55, 0.55})) {
    return 2;  // lower wing, in shade
  }
  if (InsideTriangle(u, v, {1.0, -0.6, -0.2, 0.25, -0.3, 0.12})) {
    return 3;  // keel
  }
  return 0;
}

Rgb PicturePixel(int px, int py) {
  const double x = px;
  const double y = py;
  const double horizon = 380;

  const Rgb zenith{28, 30, 82};
  const Rgb middle{170, 82, 120};
  const Rgb low{250, 170, 90};
  Rgb sky = y < 220 ? Mix(zenith, middle, y / 220) : Mix(middle, low, (y - 220) / (horizon - 220));

  // The sun, low over the hills, with a glow.
  const double sunX = 520;
  const double sunY = 330;
  const double sunDistance = std::hypot(x - sunX, y - sunY);
  sky = Mix(sky, Rgb{255, 214, 150}, 0.55 * std::exp(-sunDistance / 90));
  if (sunDistance < 42) {
    sky = Mix(Rgb{255, 236, 190}, sky, std::pow(sunDistance / 42, 6));
  }

  // Clouds: stretched noise, lit from below by the sun.
  const double cloud = Fractal(x / 160, y / 38, 7, 5);
  const double cover =
      std::clamp((cloud - 0.52) * 4, 0.0, 1.0) * std::clamp((300 - y) / 120, 0.0, 1.0);
  sky = Mix(sky, Mix(Rgb{120, 70, 110}, Rgb{255, 180, 150}, y / 300), cover * 0.8);

  // A few stars high up.
  if (y < 150 && Lattice(px, py, 99) > 0.9993) {
    sky = Mix(sky, Rgb{255, 255, 240}, 1 - y / 150);
  }

  Rgb color = sky;
  if (y > horizon) {
    // Water: the sky mirrored, with ripples.
    const double depth = (y - horizon) / (kHeight - horizon);
    const double ripple = Fractal(x / 60, y * y / 900, 21, 4);
    const int mirrorY =
        std::clamp(static_cast<int>(2 * horizon - y + (ripple - 0.5) * 40), 0, kHeight - 1);
    Rgb mirrored = Mix(zenith, low, static_cast<double>(mirrorY) / horizon);
    const double sunPath =
        std::exp(-std::abs(x - sunX) / (30 + 80 * depth)) * (ripple > 0.48 ? 1 : 0.35);
    mirrored = Mix(mirrored, Rgb{255, 220, 160}, sunPath);
    color = Mix(mirrored, Rgb{14, 20, 50}, 0.35 + 0.5 * depth);
  }

  // Three ridges of hills, far to near, darker and sharper as they come closer.
  const struct {
    double base, height, scale;
    std::uint32_t seed;
    Rgb tone;
  } ridges[] = {
      {360, 120, 220, 3, {120, 70, 120}},
      {390, 110, 150, 5, {70, 40, 90}},
      {430, 150, 110, 9, {30, 22, 50}},
  };
  for (const auto& ridge : ridges) {
    const double top = Ridge(x, ridge.base, ridge.height, ridge.scale, ridge.seed);
    const double bottom = horizon + (ridge.base - horizon) * 0.2 + 40;
    if (y >= top && y <= std::max(bottom, top)) {
      const double texture = Fractal(x / 18, y / 18, ridge.seed + 40, 4);
      color =
          Mix(ridge.tone, Rgb{ridge.tone.r * 0.6, ridge.tone.g * 0.6, ridge.tone.b * 0.7}, texture);
      // The rim facing the sun catches its light.
      color = Mix(color, Rgb{255, 160, 110}, 0.5 * std::exp(-(y - top) / 3));
    }
  }

  // The glider, and its shadow on the water.
  switch (GliderPart(x, y, 250, 170, 90)) {
    case 1:
      color = Mix(Rgb{250, 244, 232}, Rgb{255, 210, 170}, (x - 170) / 180);
      break;
    case 2:
      color = Rgb{170, 160, 190};
      break;
    case 3:
      color = Rgb{120, 110, 150};
      break;
    default:
      break;
  }
  if (y > horizon && GliderPart(x, (y - horizon) * 3 + horizon - 50, 260, 430, 90) != 0) {
    color = Mix(color, Rgb{0, 0, 20}, 0.3);
  }

  // A little film grain keeps gradients from banding.
  const double grain = (Lattice(px, py, 1234) - 0.5) * 6;
  return {color.r + grain, color.g + grain, color.b + grain};
}

std::vector<unsigned char> DrawPicture() {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = PicturePixel(x, y);
      unsigned char* out = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      out[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0, 255.0));
      out[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0, 255.0));
      out[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0, 255.0));
    }
  }
  return rgb;
}

void WriteJpeg(const std::string& path, std::vector<unsigned char>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write " + path);
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);  // baseline, YCbCr 4:2:0, two quantisation tables, JFIF 1.01
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = 100;
  cinfo.Y_density = 100;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(cinfo.next_scanline) * kWidth * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

// The 16 VGA colours, in their usual order.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Palette index of each icon pixel, or -1 for transparent.
int IconPixel(int x, int y) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  const double distance = std::hypot(cx - 16, cy - 16);
  if (distance > 15.5) {
    return -1;
  }
  switch (GliderPart(cx, cy, 16, 17, 13)) {
    case 1:
      return 15;  // white
    case 2:
      return 7;  // light grey
    case 3:
      return 8;  // dark grey
    default:
      break;
  }
  if (distance > 14.5) {
    return 4;  // navy rim
  }
  if (cy > 24) {
    return 5;  // purple hills
  }
  return cy < 13 ? 12 : 6;  // blue sky, teal near the horizon
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8U));
}

void Put32(std::vector<std::uint8_t>& out, unsigned v) {
  Put16(out, v & 0xFFFFU);
  Put16(out, v >> 16U);
}

std::vector<std::uint8_t> DrawIcon() {
  constexpr unsigned kImageBytes = 40 + 16 * 4 + 32 * 16 + 32 * 4;
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  out.insert(out.end(), {32, 32, 16, 0});
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, kImageBytes);
  Put32(out, 22);  // offset of the image
  // BITMAPINFOHEADER: the height counts the colour bitmap and the mask.
  Put32(out, 40);
  Put32(out, 32);
  Put32(out, 64);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, 32 * 16 + 32 * 4);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, 0);
  for (const auto& c : kPalette) {
    out.insert(out.end(), {c[2], c[1], c[0], 0});
  }
  for (int y = 31; y >= 0; --y) {  // rows bottom-up
    for (int x = 0; x < 32; x += 2) {
      const int hi = std::max(IconPixel(x, y), 0);
      const int lo = std::max(IconPixel(x + 1, y), 0);
      out.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
    }
  }
  for (int y = 31; y >= 0; --y) {
    std::uint32_t mask = 0;
    for (int x = 0; x < 32; ++x) {
      if (IconPixel(x, y) < 0) {
        mask |= 0x80000000U >> static_cast<unsigned>(x);
      }
    }
    out.insert(out.end(),
               {static_cast<std::uint8_t>(mask >> 24U), static_cast<std::uint8_t>(mask >> 16U),
                static_cast<std::uint8_t>(mask >> 8U), static_cast<std::uint8_t>(mask)});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSETS_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  try {
    std::vector<unsigned char> rgb = DrawPicture();
    WriteJpeg(dir + "/picture.jpg", rgb);
    const std::vector<std::uint8_t> icon = DrawIcon();
    FILE* file = std::fopen((dir + "/icon.ico").c_str(), "wb");
    if (file == nullptr || std::fwrite(icon.data(), 1, icon.size(), file) != icon.size()) {
      throw std::runtime_error("cannot write " + dir + "/icon.ico");
    }
    std::fclose(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
