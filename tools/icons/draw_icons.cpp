// Draws the app icon (a delta-wing jet climbing out of a dusk sky) and writes
// it in every form the bundle lists: 32x32.png, 128x128.png, 128x128@2x.png,
// icon.icns and icon.ico.
//
//   skarvel-icons <out-dir>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 1 and the colour is not multiplied by alpha; over and draw do that
// themselves where they need it.
struct Rgba {
  float r, g, b, a;
};
struct P {
  float x, y;
};
using Shape = std::vector<P>;  // a closed polygon in the unit square, y down

// Even-odd point-in-polygon.
bool inside(const Shape& s, float x, float y) {
  // j trails i and starts at the last point, so the edge that closes the polygon is tested too.
  bool in = false;
  for (std::size_t i = 0, j = s.size() - 1; i < s.size(); j = i++) {
    // The first test holds only when the edge's ends lie on different sides of y, so the division
    // cannot be by zero. Each edge crossed to the right of the point flips the result; an odd
    // number means inside.
    if ((s[i].y > y) != (s[j].y > y) && x < (s[j].x - s[i].x) * (y - s[i].y) / (s[j].y - s[i].y) + s[i].x)
      in = !in;
  }
  return in;
}

bool in_rounded_square(float x, float y, float inset, float radius) {
  float lo = inset + radius, hi = 1 - inset - radius;
  float dx = std::max({lo - x, 0.f, x - hi}), dy = std::max({lo - y, 0.f, y - hi});
  return dx * dx + dy * dy <= radius * radius;
}

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Places src on top of dst. The sum is weighted by alpha and then divided by the resulting alpha,
// so an entirely transparent result must return before the division.
Rgba over(Rgba dst, Rgba src) {
  float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

// The jet, nose up and to the right, in unit coordinates.
Shape jet() {
  // The outline is symmetric about x = 0.5 and points straight up until the turn below.
  Shape s = {{0.50f, 0.14f}, {0.555f, 0.30f}, {0.57f, 0.44f}, {0.80f, 0.62f}, {0.80f, 0.68f},
             {0.57f, 0.62f}, {0.565f, 0.74f}, {0.66f, 0.82f}, {0.66f, 0.86f}, {0.50f, 0.82f},
             {0.34f, 0.86f}, {0.34f, 0.82f}, {0.435f, 0.74f}, {0.43f, 0.62f}, {0.20f, 0.68f},
             {0.20f, 0.62f}, {0.43f, 0.44f}, {0.445f, 0.30f}};
  // Tilt it a little: a climbing turn.
  const float a = 0.42f, c = std::cos(a), sn = std::sin(a);
  for (auto& p : s) {
    // Turns each point about the centre by 0.42 radians, about 24 degrees. As y points down, this
    // is clockwise on screen: the nose moves from (0.50, 0.14) to about (0.65, 0.17).
    float x = p.x - 0.5f, y = p.y - 0.5f;
    p = {0.5f + x * c - y * sn, 0.5f + x * sn + y * c};
  }
  return s;
}

// Gives the colour at one point by painting from back to front: sky, ridge, contrail, jet. The
// order decides what covers what. Points outside the rounded tile stay transparent.
Rgba sample(float x, float y, const Shape& plane) {
  Rgba px{0, 0, 0, 0};
  if (!in_rounded_square(x, y, 0.04f, 0.18f)) return px;
  // Sky: the page's own background at the top, warming toward the horizon.
  Rgba top{12 / 255.f, 26 / 255.f, 39 / 255.f, 1}, low{0.55f, 0.27f, 0.16f, 1};
  // The blend is 0 down to y = 0.35 and reaches 1 at y = 0.95; the clamp holds it there, since mix
  // does not limit t.
  px = mix(top, low, std::clamp((y - 0.35f) / 0.6f, 0.f, 1.f));
  // A thin ridge line.
  float ridge = 0.80f + 0.05f * std::sin(x * 9.0f) + 0.025f * std::sin(x * 23.0f + 1.0f);
  if (y > ridge) px = over(px, {0.05f, 0.09f, 0.12f, 1});
  // Contrail behind the jet.
  const float dx = -0.41f, dy = 0.91f, tx = 0.36f, ty = 0.80f;  // from the tail, away from the nose
  // The direction (dx, dy) has a length of nearly 1, so t is the distance along the trail and d
  // the distance from its middle line. From t = 0 to 0.3 the half-width grows from 0.02 to 0.044
  // while the opacity falls from 0.45 to 0.
  float t = (x - tx) * dx + (y - ty) * dy;
  float d = std::abs((x - tx) * dy - (y - ty) * dx);
  if (t > 0 && t < 0.3f && d < 0.02f + t * 0.08f) px = over(px, {0.85f, 0.9f, 0.95f, 0.45f * (1 - t / 0.3f)});
  if (inside(plane, x, y)) px = over(px, {0.93f, 0.95f, 0.97f, 1});
  return px;
}

std::vector<std::uint8_t> draw(int size) {
  const Shape plane = jet();
  const int ss = 4;  // 4x4 samples per pixel
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          // Samples sit at the centres of a 4x4 grid in the pixel, at offsets 0.125, 0.375, 0.625
          // and 0.875.
          Rgba p = sample((x + (sx + 0.5f) / ss) / size, (y + (sy + 0.5f) / ss) / size, plane);
          // Colours are weighted by alpha; otherwise the transparent samples, which are black,
          // would darken the tile's edge.
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      auto* o = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
      // Dividing by the summed alpha restores the plain colour that PNG stores. A pixel with no
      // coverage has nothing to divide by and is written as zero.
      o[0] = a > 0 ? byte(r / a) : 0;
      o[1] = a > 0 ? byte(g / a) : 0;
      o[2] = a > 0 ? byte(b / a) : 0;
      o[3] = byte(a / (ss * ss));
    }
  return rgba;
}

std::string png(const std::vector<std::uint8_t>& rgba, int size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  // With no buffer this call only sets bytes to the size needed; the second call does the writing.
  // A row stride of 0 means the rows follow each other without gaps.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
    throw std::runtime_error("png: " + std::string(image.message));
  std::string out(bytes, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgba.data(), 0, nullptr))
    throw std::runtime_error("png: " + std::string(image.message));
  out.resize(bytes);
  return out;
}

void put_be32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 255);
}
void put_le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 255);
}

// Apple icon container with PNG members.
std::string icns(const std::vector<std::pair<const char*, std::string>>& members) {
  std::string body;
  for (const auto& [type, data] : members) {
    body += type;
    // The length of a member includes its own 8-byte header, so 100 bytes of data are recorded as
    // 108. The container's length below counts its header in the same way.
    put_be32(body, static_cast<std::uint32_t>(8 + data.size()));
    body += data;
  }
  std::string out = "icns";
  put_be32(out, static_cast<std::uint32_t>(8 + body.size()));
  return out + body;
}

// Windows icon with PNG members (sizes up to 256).
std::string ico(const std::vector<std::pair<int, std::string>>& members) {
  std::string out;
  // The header is a reserved zero, type 1 for an icon, and the number of images, each in two bytes
  // with the low byte first.
  put_le(out, 0, 2);
  put_le(out, 1, 2);
  put_le(out, static_cast<std::uint32_t>(members.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per image: with four images
  // the first lies at 6 + 64 = 70.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(members.size());
  std::string data;
  for (const auto& [size, bytes] : members) {
    // Width and height have one byte each, so 256 does not fit and is written as 0.
    put_le(out, size >= 256 ? 0 : size, 1);
    put_le(out, size >= 256 ? 0 : size, 1);
    put_le(out, 0, 1);   // no palette
    put_le(out, 0, 1);   // reserved
    put_le(out, 1, 2);   // planes
    put_le(out, 32, 2);  // bits per pixel
    put_le(out, static_cast<std::uint32_t>(bytes.size()), 4);
    put_le(out, offset, 4);
    offset += static_cast<std::uint32_t>(bytes.size());
    data += bytes;
  }
  return out + data;
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here makes a late write error visible; the destructor would drop it silently.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: skarvel-icons <out-dir>\n";
    return 2;
  }
  try {
    fs::path dir = argv[1];
    fs::create_directories(dir);
    std::array sizes{16, 32, 48, 128, 256, 512};
    std::vector<std::string> pngs;
    for (int s : sizes) pngs.push_back(png(draw(s), s));
    // Looks up the image by the position of its size, so s must be one of the values in sizes.
    auto at = [&](int s) { return pngs[std::find(sizes.begin(), sizes.end(), s) - sizes.begin()]; };
    write(dir / "32x32.png", at(32));
    write(dir / "128x128.png", at(128));
    write(dir / "128x128@2x.png", at(256));
    write(dir / "icon.icns", icns({{"icp4", at(16)}, {"icp5", at(32)}, {"ic07", at(128)}, {"ic08", at(256)},
                                   {"ic09", at(512)}}));
    write(dir / "icon.ico", ico({{16, at(16)}, {32, at(32)}, {48, at(48)}, {256, at(256)}}));
  } catch (const std::exception& e) {
    std::cerr << "skarvel-icons: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
