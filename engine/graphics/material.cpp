/*
 * Sends the main texture property to the public mainTextureOffset field and the rest to a map, so
 * there is a single copy of the main offset.
 */
#include "engine/graphics/material.h"

namespace engine {

namespace {
constexpr std::string_view kMainTex = "_MainTex";
}  // namespace

Vector2 Material::GetTextureOffset(std::string_view property) const {
  if (property == kMainTex) return mainTextureOffset;
  auto it = offsets_.find(property);
  return it == offsets_.end() ? Vector2{} : it->second;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
  if (property == kMainTex) {
    mainTextureOffset = offset;
    return;
  }
  offsets_[std::string(property)] = offset;
}

}  // namespace engine
