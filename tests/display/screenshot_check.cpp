// Checks a game screenshot against the layout the game wrote beside it: the picture has the
// window's size, is not one flat colour, shows the belt's dark rubber inside the belt's outline,
// and shows at least one prop where the camera sees one (a colour unlike the belt there).
// Usage: screenshot_check SHOT.png SHOT.layout.json WIDTH HEIGHT
// Exit codes: 0 passed, 1 failed, 3 no prop in view (the frame cannot tell).
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

struct Pixel {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Pixel At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

int Distance(Pixel a, Pixel b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "screenshot_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: screenshot_check SHOT.png SHOT.layout.json WIDTH HEIGHT");
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(argv[1], &img.width, &img.height, &channels, 3);
  if (!data) return Fail(std::string("cannot read ") + argv[1]);
  img.rgb.assign(data, data + static_cast<size_t>(img.width) * img.height * 3);
  stbi_image_free(data);

  const int wantW = std::atoi(argv[3]), wantH = std::atoi(argv[4]);
  if (img.width != wantW || img.height != wantH)
    return Fail("size " + std::to_string(img.width) + "x" + std::to_string(img.height) + ", expected " +
                argv[3] + "x" + argv[4]);

  std::set<int> colours;
  for (int y = 0; y < img.height; y += 7)
    for (int x = 0; x < img.width; x += 7) {
      Pixel p = img.At(x, y);
      colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    }
  if (colours.size() < 50)
    return Fail("the picture is nearly one flat colour (" + std::to_string(colours.size()) + " shades)");

  std::ifstream in(argv[2]);
  nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
  if (layout.is_discarded() || !layout.contains("belt") || layout["belt"].empty())
    return Fail("the layout names no belt");

  // Sample the belt's top between its corners, away from the edges where the frame and props are.
  const auto& quad = layout["belt"][0];
  auto corner = [&](int i) {
    return std::pair<double, double>{quad[i]["x"].get<double>(), quad[i]["y"].get<double>()};
  };
  int beltLike = 0, samples = 0;
  std::vector<Pixel> beltPixels;
  for (double u = 0.2; u <= 0.8; u += 0.1)
    for (double v = 0.15; v <= 0.85; v += 0.05) {
      auto [x0, y0] = corner(0);
      auto [x1, y1] = corner(1);
      auto [x2, y2] = corner(2);
      auto [x3, y3] = corner(3);
      double ax = x0 + (x1 - x0) * u, ay = y0 + (y1 - y0) * u;
      double bx = x3 + (x2 - x3) * u, by = y3 + (y2 - y3) * u;
      int x = static_cast<int>(ax + (bx - ax) * v), y = static_cast<int>(ay + (by - ay) * v);
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      Pixel p = img.At(x, y);
      ++samples;
      int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
      // Dark, nearly grey rubber.
      if (hi < 120 && hi - lo < 40) {
        ++beltLike;
        beltPixels.push_back(p);
      }
    }
  if (samples < 20) return Fail("the belt is not on screen (" + std::to_string(samples) + " samples inside)");
  if (beltLike * 10 < samples * 7)
    return Fail("the belt's outline is not belt-coloured (" + std::to_string(beltLike) + " of " +
                std::to_string(samples) + ")");
  Pixel belt{0, 0, 0};
  for (Pixel p : beltPixels) belt = {belt.r + p.r, belt.g + p.g, belt.b + p.b};
  belt = {belt.r / static_cast<int>(beltPixels.size()), belt.g / static_cast<int>(beltPixels.size()),
          belt.b / static_cast<int>(beltPixels.size())};

  int seen = 0, onScreen = 0;
  for (const auto& prop : layout["props"]) {
    double x = prop["x"].get<double>(), y = prop["y"].get<double>();
    if (prop["depth"].get<double>() <= 0 || x < 2 || y < 2 || x >= img.width - 2 || y >= img.height - 2)
      continue;
    ++onScreen;
    // A prop covers a few pixels around its centre; any of them unlike the belt will do: far from
    // its shade, or coloured where the rubber is grey (dark green glass is as dark as the belt).
    int unlike = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const Pixel p = img.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
        const int chroma = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
        if (Distance(p, belt) > 90 || chroma >= 30) ++unlike;
      }
    if (unlike >= 13) ++seen;
  }
  if (onScreen == 0) {
    std::fprintf(stderr, "screenshot_check: no prop is in view in this frame\n");
    return 3;  // nothing to judge the props by: the caller may try another frame
  }
  if (seen == 0) return Fail("none of the " + std::to_string(onScreen) + " props in view is drawn");
  std::printf("screenshot_check: %dx%d, %zu shades, belt %d/%d, props drawn %d of %d in view\n", img.width,
              img.height, colours.size(), beltLike, samples, seen, onScreen);
  return 0;
}
