/*
 * Gathers into one JSON object where the main camera puts the belt's top face, the props and the
 * balls of the live scene, and writes it to a file. Visible meshes are sorted by mesh name, and
 * their world points go through one projection helper. Without a main camera the three lists stay
 * empty, but the size and the texts are still written.
 */
#include "apps/sortsmash/screenshot_layout.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/text.h"

namespace app {

namespace {

// Matched by exact mesh name: a mesh that is neither here nor "Belt" or "Sphere" is left out of
// the layout.
const std::set<std::string> kPropMeshes = {"GlassBottle", "SodaCan", "OilCan", "PETBottle", "PillBottle",
                                           "PlasticCup",  "Apple",   "Banana", "Rat"};

}  // namespace

bool WriteScreenshotLayout(const std::string& path, int width, int height) {
  nlohmann::json out;
  out["width"] = width;
  out["height"] = height;
  out["belt"] = nlohmann::json::array();
  out["props"] = nlohmann::json::array();
  out["balls"] = nlohmann::json::array();
  engine::Camera* camera = engine::Camera::main();
  // Screen y counts up and image y counts down: with height 720, a screen y of 700 becomes 20. The
  // camera is used unchecked, so call this only inside the block below.
  auto toImage = [&](engine::Vector3 world) {
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    return nlohmann::json{{"x", s.x}, {"y", height - s.y}, {"depth", s.z}};
  };
  if (camera) {
    engine::ForEachObject([&](engine::GameObject& o) {
      if (o.IsBeingDestroyed() || !o.activeInHierarchy()) return;
      for (engine::MeshRenderer* r : o.GetComponents<engine::MeshRenderer>()) {
        if (!r->isVisible()) continue;
        if (r->mesh == "Belt") {
          // The top face: local y runs along the belt and local -z is up.
          engine::Vector3 size{0.5f, 2.0f, 0.05f};
          if (auto* box = o.GetComponent<engine::BoxCollider>()) size = box->size();
          nlohmann::json quad = nlohmann::json::array();
          // The corners go round the rim, so neighbours in the list share an edge and the outline
          // does not cross itself.
          for (auto [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            quad.push_back(
                toImage(o.transform().TransformPoint({sx * size.x / 2, sy * size.y / 2, -size.z / 2})));
          out["belt"].push_back(quad);
        } else if (r->mesh == "Sphere") {
          out["balls"].push_back(toImage(o.transform().position()));
        } else if (kPropMeshes.count(r->mesh)) {
          nlohmann::json p = toImage(o.transform().position());
          p["name"] = o.name;
          p["mesh"] = r->mesh;
          engine::Vector3 w = o.transform().position();
          p["world"] = {w.x, w.y, w.z};
          out["props"].push_back(p);
        }
      }
    });
  }
  // The texts on screen, so a check can tell which screen the picture shows.
  out["texts"] = nlohmann::json::array();
  for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
    if (t->isActiveAndEnabled() && !t->text.empty()) out["texts"].push_back(t->text);
  std::ofstream file(path);
  if (!file) return false;
  file << out.dump(1) << "\n";
  return static_cast<bool>(file);
}

}  // namespace app
