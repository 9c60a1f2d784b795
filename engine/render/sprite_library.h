// The UI's sprites by name, painted in code: the throw button, the tap hint, the busy spinner, the
// stage thumbnails and the sound switch's two pictures. Any other name gets a plain rounded tile,
// so a new sprite shows up as a tinted shape instead of nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  bool known = true;          // false: the fallback tile
};

class SpriteLibrary {
 public:
  static constexpr int kSize = 128;
  static SpriteImage Paint(std::string_view name);
};

}  // namespace engine
