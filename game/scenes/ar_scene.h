// Scene 0, the AR scene: the camera and the belt holder, whose start-up builds the belt and brings
// in the persistent services.
#pragma once

namespace engine {
class Scene;
}

namespace game::scenes {

void BuildARScene(engine::Scene& scene);

}  // namespace game::scenes
