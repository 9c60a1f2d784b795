/*
 * Builds a one-scene picture of nine props in two rows, each with a caption that follows it on
 * screen. InstallPropSheet registers the game's looks and gives the engine a build list with
 * BuildSheet as the scene's builder. BuildSheet turns each table entry into a mesh object and a
 * label panel, and LabelUnder repositions that panel from the main camera's view, reaching its
 * prop and canvas through handles.
 */
#include "apps/sortsmash/prop_sheet.h"

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/scenes/build_list.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

struct SheetProp {
  const char* mesh;
  const char* name;
  const char* material;  // the stage it is good in, or what else it is
  // Height of the prop's origin above the table at y = 0, so that the mesh stands on it instead of
  // sinking in.
  float halfHeight;
  float yaw;
};

// In the order the stages list them: glass, metal, plastic, then what is smashed in every stage.
const SheetProp kProps[] = {{"GlassBottle", "Glass bottle", "Glass", 0.12f, 200},
                            {"SodaCan", "Soda can", "Metal", 0.06f, 160},
                            {"OilCan", "Oil can", "Metal", 0.075f, 200},
                            {"PETBottle", "PET bottle", "Plastic", 0.125f, 180},
                            {"PillBottle", "Pill bottle", "Plastic", 0.07f, 180},
                            {"PlasticCup", "Plastic cup", "Plastic", 0.06f, 180},
                            {"Apple", "Apple", "Fruit", 0.042f, 180},
                            {"Banana", "Banana", "Fruit", 0.02f, 120},
                            {"Rat", "Rat", "Rat", 0.035f, 210}};

// Materials other than the three named, here Fruit and Rat, share the last colour.
engine::Color MaterialColour(const std::string& material) {
  if (material == "Glass") return engine::Rgb(0.45f, 0.95f, 0.5f);
  if (material == "Metal") return engine::Rgb(0.8f, 0.85f, 0.95f);
  if (material == "Plastic") return engine::Rgb(0.45f, 0.75f, 1.0f);
  return engine::Rgb(1.0f, 0.8f, 0.35f);
}

// Keeps a label under its prop, wherever the window's size puts the prop on screen.
class LabelUnder : public engine::Component {
 public:
  engine::Handle<GameObject> prop;
  engine::Handle<engine::Canvas> canvas;

  void LateUpdate() override {
    engine::Camera* camera = engine::Camera::main();
    GameObject* p = prop.get();
    engine::Canvas* c = canvas.get();
    auto* rect = GetComponent<engine::RectTransform>();
    // If the camera, prop, canvas or rect is missing, the label keeps its last position.
    if (!camera || !p || !c || !rect) return;
    const Vector3 foot = camera->WorldToScreenPoint(p->transform().position() + Vector3{0, -0.085f, 0});
    const float scale = c->scaleFactor();
    // WorldToScreenPoint gives pixels while the canvas lays out in scaled units: at a scale factor
    // of 2, pixel 800 becomes 400.
    rect->anchoredPosition = {foot.x / scale, foot.y / scale};  // from the bottom left
  }
};

void BuildSheet(engine::Scene& scene) {
  GameObject& camera = scene.CreateGameObject("Main Camera");
  camera.tag = "MainCamera";
  camera.transform().SetPosition({0, 0.46f, -0.7f});
  camera.transform().LookAt({0, 0.0f, 0.16f});
  camera.AddComponent<engine::Camera>();

  using engine::UIBuilder;
  engine::Canvas& canvas = UIBuilder::CreateCanvas("Labels", 0, &scene);
  const int frontRow = 4;  // the back row has one more, so that no prop hides behind another
  const int count = static_cast<int>(std::size(kProps));
  for (int i = 0; i < count; ++i) {
    const SheetProp& s = kProps[i];
    const bool back = i < count - frontRow;
    const int inRow = back ? count - frontRow : frontRow;
    const int column = back ? i : i - (count - frontRow);
    const float spacing = 0.2f;
    // With nine props, indices 0 to 4 fill the back row and 5 to 8 the front. Centring gives the
    // back row x from -0.4 to 0.4 and the front row -0.3 to 0.3, so front props stand in the gaps.
    // Index 5 is column 0 of 4: (0 - 1.5) * 0.2 = -0.3.
    const float x = (column - (inRow - 1) / 2.0f) * spacing;
    const float z = back ? 0.36f : -0.04f;
    GameObject& prop = scene.CreateGameObject(s.mesh);
    prop.transform().SetPosition({-x, s.halfHeight, z});  // the camera looks along +z: x runs right to left
    prop.transform().SetEulerAngles({0, s.yaw, 0});
    prop.AddComponent<engine::MeshRenderer>(s.mesh);

    // Anchored to the bottom-left corner with the pivot at the top centre, so the box hangs below
    // the point LabelUnder computes.
    engine::UILayout at{{0, 0}, {0, 0}, {0.5f, 1}, {0, 0}, {180, 72}};
    engine::Image& backing = UIBuilder::CreatePanel(canvas.transform(), std::string(s.name) + " Label", at,
                                                    {0.05f, 0.06f, 0.08f, 0.8f});
    engine::Text& label = UIBuilder::CreateText(
        backing.transform(), "Text", std::string(s.name) + "\n" + s.material, engine::UILayout::Fill(), 26);
    label.color = MaterialColour(s.material);
    label.bold = true;
    auto& follow = backing.gameObject().AddComponent<LabelUnder>();
    follow.prop = engine::Handle<GameObject>(prop);
    follow.canvas = engine::Handle<engine::Canvas>(&canvas);
  }
}

}  // namespace

void InstallPropSheet(engine::Engine& engine) {
  game::scenes::RegisterGameLooks(engine);
  engine.scenes().SetBuildList({{"Prop sheet", BuildSheet}});
}

}  // namespace app
