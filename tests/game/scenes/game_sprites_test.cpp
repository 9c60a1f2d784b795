// The game's sprites are painted shapes, one for every name the screens use.
#include "game/scenes/game_sprites.h"

#include <gtest/gtest.h>

#include "engine/graphics/sprite_recipes.h"

namespace game::scenes {
namespace {

TEST(GameSpritesTest, GameSpritesArePaintedAndOthersGetATile) {
  engine::SpriteRecipes sprites;
  RegisterGameSprites(sprites);
  for (const char* name :
       {"BallThrowButton", "TapHere", "spinner", "thumb_good_Glass", "thumb_good_Metal", "thumb_good_Plastic",
        "thumb_bad_Glass", "thumb_bad_Metal", "thumb_bad_Plastic", "sound_on", "sound_off"}) {
    engine::SpriteImage img = sprites.Paint(name);
    EXPECT_TRUE(img.known) << name;
    ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height * 4));
    int opaque = 0, clear = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) {
      opaque += img.rgba[i] > 60;
      clear += img.rgba[i] < 10;
    }
    EXPECT_GT(opaque, 100) << name;  // a shape, not an empty square
    EXPECT_GT(clear, 100) << name;   // and not a filled one
  }
  EXPECT_FALSE(sprites.Paint("NoSuchSprite").known);
  // Each stage's good thumbnail shows its own material.
  EXPECT_NE(sprites.Paint("thumb_good_Glass").rgba, sprites.Paint("thumb_good_Metal").rgba);
  EXPECT_NE(sprites.Paint("sound_on").rgba, sprites.Paint("sound_off").rgba);
}

}  // namespace
}  // namespace game::scenes
