// The UI's sprites by name, painted in code from recipes: an Image's `sprite` names one. The game
// registers its pictures at start-up; any other name gets a plain rounded tile, so a new sprite
// shows up as a tinted shape instead of nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/engine_module.h"
#include "engine/graphics/sprite_painter.h"

namespace engine {

using SpriteRecipe = std::function<void(SpritePainter& p)>;

// One per engine: engine.Module<SpriteRecipes>().
class SpriteRecipes final : public EngineModule {
 public:
  static constexpr int kSize = 128;  // pixels a side

  void Register(std::string name, SpriteRecipe recipe);  // replaces a recipe of the same name
  bool Has(std::string_view name) const { return recipes_.count(name) > 0; }
  SpriteImage Paint(std::string_view name) const;

 private:
  std::map<std::string, SpriteRecipe, std::less<>> recipes_;
};

}  // namespace engine
