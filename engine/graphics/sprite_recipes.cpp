/*
 * Every Paint call runs the recipe anew on a clear canvas and caches nothing; known is set after
 * Take because the canvas cannot tell which case painted it.
 */
#include "engine/graphics/sprite_recipes.h"

namespace engine {

void SpriteRecipes::Register(std::string name, SpriteRecipe recipe) {
  recipes_.insert_or_assign(std::move(name), std::move(recipe));
}

SpriteImage SpriteRecipes::Paint(std::string_view name) const {
  SpritePainter p(kSize);
  auto it = recipes_.find(name);
  if (it != recipes_.end()) {
    it->second(p);
  } else {
    p.Fill(RoundBoxShape(0.5f, 0.5f, 0.48f, 0.48f, 0.12f), Color::White());
  }
  SpriteImage img = p.Take();
  img.known = it != recipes_.end();
  return img;
}

}  // namespace engine
