// Scene 1, loaded beside the AR scene at start-up: the services that outlive every game, the sound
// manager, the network session component and the advert component.
#pragma once

namespace engine {
class Scene;
}

namespace game::scenes {

void BuildPersistentScene(engine::Scene& scene);

}  // namespace game::scenes
