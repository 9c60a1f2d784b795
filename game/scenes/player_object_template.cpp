/*
 * Registers the builder for a player's marker: a pink sphere whose root carries the network view
 * together with the component that keeps the marker in step with its player.
 */
#include "game/scenes/player_object_template.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/multiplayer/player_marker_sync.h"
#include "platform/rooms/network_view.h"

namespace game::scenes {

void RegisterPlayerObjectTemplate(engine::Templates& templates) {
  templates.Register({std::string(kPlayerObjectTemplate), [](engine::GameObject& root) {
                        // The scale sits on the root, so a child added to the marker shrinks to
                        // 0.12 as well.
                        root.transform().SetLocalScale({0.12f, 0.12f, 0.12f});
                        auto& renderer = root.AddComponent<engine::MeshRenderer>("Sphere");
                        renderer.material().color = {0.95f, 0.45f, 0.85f, 1};
                        root.AddComponent<platform::NetworkView>();
                        root.AddComponent<PlayerMarkerSync>();
                      }});
}

}  // namespace game::scenes
