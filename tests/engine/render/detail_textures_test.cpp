// The detail patterns repeat without a seam (the floor is tiled with them across the room) and
// leave a surface's own colour as it is on average: mid-grey is a multiplier of one.
#include "engine/render/detail_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

TEST(DetailTextures, EachPatternRepeatsWithoutASeamAndAveragesToItsSurfacesOwnColour) {
  const std::vector<uint8_t> rgba = PaintDetailTexture();
  const int n = kDetailTextureSize;
  ASSERT_EQ(rgba.size(), static_cast<size_t>(n) * n * 4);
  EXPECT_EQ(PaintDetailTexture(), rgba) << "the same every run";
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(rgba[(static_cast<size_t>(y) * n + x) * 4 + c]);
  };
  const char* names[] = {"planks", "grain", "plaster", "fabric"};
  for (int c = 0; c < 4; ++c) {
    double sum = 0, across = 0, inside = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) sum += at(x, y, c);
    // The step from the last column to the first is like any step between neighbours.
    for (int y = 0; y < n; ++y) {
      across += std::abs(at(n - 1, y, c) - at(0, y, c)) + std::abs(at(y, n - 1, c) - at(y, 0, c));
      inside +=
          std::abs(at(n / 2, y, c) - at(n / 2 - 1, y, c)) + std::abs(at(y, n / 2, c) - at(y, n / 2 - 1, c));
    }
    EXPECT_LT(across, inside * 2.0 + n) << names[c] << " shows a seam where it repeats";
    EXPECT_NEAR(sum / (n * n), 118, 16) << names[c] << " darkens or lightens its surface overall";
  }
}

}  // namespace
}  // namespace engine
