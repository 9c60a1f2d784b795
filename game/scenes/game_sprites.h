// The game's sprites, painted in code: the throw button, the tap hint, the busy spinner, the
// stage thumbnails ("thumb_good_<type>", "thumb_bad_<type>" for every stage type) and the sound
// switch's two pictures ("sound_on", "sound_off").
#pragma once

namespace engine {
class SpriteRecipes;
}  // namespace engine

namespace game::scenes {

void RegisterGameSprites(engine::SpriteRecipes& sprites);

}  // namespace game::scenes
