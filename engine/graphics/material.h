// How a mesh is drawn: a colour, a texture by name and its offsets per texture property
// ("_MainTex" is mainTextureOffset). Plain data; the renderer reads it each frame.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

// The texture the renderer paints by itself (there are no image files): rows of slats across the
// surface, 20 to a texture, one texture to two metres of the mesh's uv (a conveyor belt's top).
inline constexpr std::string_view kSlatsTexture = "slats";

class Material {
 public:
  Material() = default;
  explicit Material(std::string textureName) : mainTexture(std::move(textureName)) {}

  Color color = Color::White();
  std::string mainTexture;  // texture name (kSlatsTexture), empty for the mesh's own
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale{1, 1};

  // Offsets by texture property; "_MainTex" reads and writes mainTextureOffset.
  Vector2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vector2 offset);

 private:
  std::map<std::string, Vector2, std::less<>> offsets_;
};

}  // namespace engine
