/*
 * Builds a showcase without any game logic: the installer hands the engine a build list with
 * BuildDemo as its one scene, and the caller then loads index 0 to have it built. BuildDemo lays
 * out the belt, props, ball and burst first, then a HUD and a panel of widgets. Small components
 * keep the picture moving. The riders and the ball work out their place from the engine's running
 * time, while the belt texture adds up frame times.
 */
#include "apps/sortsmash/demo_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/trail_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_module.h"
#include "game/scenes/build_list.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Vector3;

// Metres along z. The riders wrap at this length and the belt's collider is as long, so the two
// stay in step.
constexpr float kBeltLength = 2.0f;
constexpr float kSpeed = 0.25f;  // metres per second

// Scrolls the belt texture as the belt runs.
class DemoBelt : public engine::Component {
 public:
  void Update() override {
    if (auto* r = GetComponent<engine::MeshRenderer>()) {
      engine::Vector2 o = r->material().mainTextureOffset;
      // The offset falls by 0.25 * 0.5 = 0.125 a second, so one whole unit takes 8 seconds, just
      // as long as a rider needs for the 2 m belt. The 0.5 equals 1 / kBeltLength but is written
      // out, so a new belt length needs a new factor here.
      r->material().mainTextureOffset = {o.x, o.y - kSpeed * 0.5f * engine::Time::deltaTime()};
    }
  }
};

// Rides a prop along the belt and back to its start.
class DemoRider : public engine::Component {
 public:
  // Metres the prop is ahead of the belt's middle at time zero; BuildDemo sets it from 0 up to
  // just under kBeltLength.
  float start = 0;
  void Update() override {
    Vector3 p = transform().position();
    // Half a belt is added before the remainder and taken off after it, which keeps z from -1 up
    // to, but not including, 1. With start 0 the prop is at z = 0 at first, and after 4 seconds
    // fmod(0 + 1 + 1, 2) - 1 puts it back at -1. A negative start could give a negative remainder
    // and a place off the belt.
    float z =
        std::fmod(start + kSpeed * engine::Time::time() + kBeltLength / 2, kBeltLength) - kBeltLength / 2;
    transform().SetPosition({p.x, p.y, z});
  }
};

// Flies a ball round in a loop over the belt, leaving its trail.
class DemoBall : public engine::Component {
 public:
  void Update() override {
    float t = engine::Time::time() * 1.6f;
    // A lap takes 2 * pi / 1.6, about 3.9 seconds. The doubled angle makes the ball bob twice a
    // lap, between 0.25 and 0.45 m high, so it stays above the props.
    transform().SetPosition({0.35f * std::sin(t), 0.35f + 0.1f * std::sin(t * 2), 0.4f * std::cos(t)});
  }
};

// Plays its burst again every second.
class DemoBurst : public engine::Component {
 public:
  void Update() override {
    auto* ps = GetComponent<engine::ParticleSystem>();
    // There is no timer: the next burst begins in the first update that finds the system stopped,
    // so the interval follows from the particle system's own settings.
    if (ps && !ps->isPlaying()) ps->Play();
  }
};

// Opens the dropdown and focuses the first field once the UI runs, to show those looks.
class DemoWidgets : public engine::Component {
 public:
  engine::Handle<engine::InputField> field;
  engine::Handle<engine::Dropdown> dropdown;
  void Update() override {
    // One shot: without the flag each frame would take the selection back and show the dropdown
    // again.
    if (done_) return;
    done_ = true;
    if (field) engine::UIModule::Get()->Select(&field->gameObject());
    if (dropdown) dropdown->Show();
  }

 private:
  bool done_ = false;
};

void BuildDemo(engine::Scene& scene) {
  GameObject& camera = scene.CreateGameObject("Main Camera");
  camera.tag = "MainCamera";
  // The belt runs along z and its near end is at z = -1, so the props move away from the camera
  // until they wrap.
  camera.transform().SetPosition({0, 1.0f, -1.8f});
  camera.transform().LookAt({0, 0, 0});
  camera.AddComponent<engine::Camera>();

  GameObject& belt = scene.CreateGameObject("ConveyorBelt");
  GameObject& surface = GameObject::Create("BeltSurface", &belt.transform());
  // Half the collider's 0.05 thickness, which brings the belt's top to y = 0, the height the props
  // are stood on.
  surface.transform().SetLocalPosition({0, -0.025f, 0});
  // The quarter turn lays the surface flat: its local y, the long side of the collider below,
  // comes to lie along world z, and its local z becomes the thickness.
  surface.transform().SetLocalEulerAngles({90, 0, 0});
  auto& renderer = surface.AddComponent<engine::MeshRenderer>("Belt");
  renderer.material().mainTexture = engine::kSlatsTexture;
  surface.AddComponent<engine::BoxCollider>().SetSize({0.5f, kBeltLength, 0.05f});
  surface.AddComponent<DemoBelt>();

  struct Prop {
    const char* mesh;
    // Used as the prop's y, so that a mesh centred on its origin rests on the belt's top at y = 0.
    float halfHeight;
  };
  const std::vector<Prop> props = {{"GlassBottle", 0.12f}, {"SodaCan", 0.06f},    {"OilCan", 0.075f},
                                   {"PETBottle", 0.125f},  {"PillBottle", 0.07f}, {"PlasticCup", 0.06f},
                                   {"Apple", 0.042f},      {"Banana", 0.02f},     {"Rat", 0.035f}};
  for (size_t i = 0; i < props.size(); ++i) {
    GameObject& prop = GameObject::Create(props[i].mesh, &belt.transform());
    // Three lanes at x = -0.14, 0 and 0.14. The cast comes before the subtraction because i is
    // unsigned, and 0 - 1 would wrap round to a huge number.
    float x = (static_cast<int>(i % 3) - 1) * 0.14f;
    // The z given here lasts only until DemoRider's first update; x and y stay as set.
    prop.transform().SetPosition({x, props[i].halfHeight, 0});
    prop.transform().SetLocalEulerAngles({0, static_cast<float>(i) * 37.0f, 0});
    prop.AddComponent<engine::MeshRenderer>(props[i].mesh);
    // Spreads the props evenly: nine on 2 m start about 0.222 m apart, so i = 3 starts at 0.667.
    // As all ride at one speed, the gaps hold across the wrap too.
    prop.AddComponent<DemoRider>().start = static_cast<float>(i) * kBeltLength / props.size();
    if (i == 1) {
      // A child of the soda can, so that it rides along without a component of its own.
      GameObject& marker = GameObject::Create("HitMarker", &prop.transform());
      marker.transform().SetLocalPosition({0, 0.02f, 0});
      marker.AddComponent<engine::MeshRenderer>("HitMarker");
    }
  }

  GameObject& ball = scene.CreateGameObject("HomingProjectile");
  ball.transform().SetLocalScale({0.06f, 0.06f, 0.06f});
  ball.AddComponent<engine::MeshRenderer>("Sphere").material().color = {1, 0.85f, 0.2f, 1};
  auto& trail = ball.AddComponent<engine::TrailRenderer>();
  trail.time = 0.3f;
  trail.width = 0.03f;
  trail.color = {1, 0.9f, 0.5f, 0.8f};
  ball.AddComponent<DemoBall>();

  GameObject& burst = scene.CreateGameObject("SmashEffect");
  burst.transform().SetPosition({-0.3f, 0.15f, 0.5f});
  auto& ps = burst.AddComponent<engine::ParticleSystem>();
  ps.duration = 0.8f;
  ps.startColor = {0.3f, 0.75f, 0.35f, 1};
  burst.AddComponent<DemoBurst>();
  GameObject& shard = GameObject::Create("Shard1", &burst.transform());
  shard.AddComponent<engine::MeshRenderer>("GlassShard");
  GameObject& star = GameObject::Create("SmashBurst", &burst.transform());
  star.AddComponent<engine::MeshRenderer>("SmashBurst");

  using engine::UIBuilder;
  using engine::UILayout;
  engine::Canvas& canvas = UIBuilder::CreateCanvas("HUD", 0, &scene);
  // One point serves as both anchors and the pivot, so p is the gap from that corner or edge.
  // "Pause" at {1, 1} ends 40 units from the right edge and, being 110 wide, begins at 150; "Time"
  // ends at 200 and so clears it.
  auto at = [](engine::Vector2 a, engine::Vector2 p, engine::Vector2 s) { return UILayout{a, a, a, p, s}; };
  engine::Text& score =
      UIBuilder::CreateText(canvas.transform(), "Score", "Score 120", at({0, 1}, {40, -30}, {500, 80}), 54);
  score.color = engine::Color::White();
  score.alignment = engine::TextAnchor::MiddleLeft;
  engine::Text& time =
      UIBuilder::CreateText(canvas.transform(), "Time", "38.20s", at({1, 1}, {-200, -30}, {400, 80}), 54);
  time.color = engine::Color::White();
  time.alignment = engine::TextAnchor::MiddleRight;
  UIBuilder::CreateButton(canvas.transform(), "Pause", "II", at({1, 1}, {-40, -30}, {110, 110}));
  UIBuilder::CreateImage(canvas.transform(), "Good", "thumb_good_Glass",
                         at({0.5f, 1}, {-90, -130}, {120, 120}));
  UIBuilder::CreateImage(canvas.transform(), "Bad", "thumb_bad_Glass", at({0.5f, 1}, {90, -130}, {120, 120}));
  UIBuilder::CreateImage(canvas.transform(), "BallThrowButton", "BallThrowButton",
                         at({1, 0}, {-60, 60}, {180, 180}));
  engine::Slider& cooldown =
      UIBuilder::CreateSlider(canvas.transform(), "Cooldown", at({0.5f, 0}, {0, 60}, {600, 36}), 0.6f);
  // Only a display here: the bar has to stay at 0.6 whatever the pointer does.
  cooldown.interactable = false;
  // A panel of the other widgets, so that their looks can be checked in one picture.
  engine::Image& panel = UIBuilder::CreatePanel(
      canvas.transform(), "Widgets", at({0, 0.5f}, {30, -40}, {520, 600}), {0.1f, 0.12f, 0.16f, 0.9f});
  engine::Text& title = UIBuilder::CreateText(panel.transform(), "Title", "Create a room",
                                              UILayout::Centered({0, 240}, {480, 70}), 44);
  title.color = engine::Color::White();
  title.bold = true;
  engine::InputField& name = UIBuilder::CreateInputField(panel.transform(), "Name", "Room name",
                                                         UILayout::Centered({0, 150}, {460, 80}));
  name.SetText("Recycling Rebels");
  engine::InputField& password = UIBuilder::CreateInputField(panel.transform(), "Password", "Password",
                                                             UILayout::Centered({0, 50}, {460, 80}));
  password.contentType = engine::InputContentType::Password;
  password.SetText("secret");
  UIBuilder::CreateInputField(panel.transform(), "Empty", "Optional note",
                              UILayout::Centered({0, -50}, {460, 80}));
  engine::Dropdown& region = UIBuilder::CreateDropdown(
      panel.transform(), "Region", {"Europe", "Asia", "America"}, UILayout::Centered({0, -150}, {460, 80}));
  region.SetValueWithoutNotify(1);
  engine::Button& join =
      UIBuilder::CreateButton(panel.transform(), "Join", "Join", UILayout::Centered({-120, -250}, {200, 80}));
  // Disabled next to the enabled "Create", so that both button looks can be compared.
  join.interactable = false;
  UIBuilder::CreateButton(panel.transform(), "Create", "Create", UILayout::Centered({120, -250}, {200, 80}));
  // Both handles must be set before the component's first update, since it acts once and passes
  // over an empty handle for good.
  auto& opener = panel.gameObject().AddComponent<DemoWidgets>();
  opener.field = &name;
  opener.dropdown = &region;

  engine::Text& cue = UIBuilder::CreateText(canvas.transform(), "Cue", "Smashing!",
                                            UILayout::Centered({0, 200}, {900, 110}), 72);
  cue.color = {0.4f, 1, 0.45f, 1};
  cue.bold = true;
}

}  // namespace

void InstallDemoScene(engine::Engine& engine) {
  // BuildDemo refers to its meshes and images by name only, so the looks are registered before the
  // scene can be loaded.
  game::scenes::RegisterGameLooks(engine);
  engine.scenes().SetBuildList({{"Demo", BuildDemo}});
}

}  // namespace app
