#include "game/scenes/ar_scene.h"

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/ar/ar_belt_controller.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/ar/ar_ui_controller.h"
#include "game/ar/instantiate_template_on_wake.h"
#include "game/ar/move_object_with_ui.h"
#include "game/ar/progression_controller.h"
#include "game/device/fps_capping.h"
#include "game/scenes/belt_template.h"
#include "game/ui/safety_warning_popup.h"
#include "platform/ar/ar_camera_image.h"
#include "platform/ar/ar_camera_pose.h"
#include "platform/ar/ar_session.h"
#include "platform/gestures/gestures.h"

namespace game::scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UIBuilder;
using engine::UILayout;
using engine::Vector2;
using engine::Vector3;

// Below the game's screens (10) and the native dialogs.
constexpr int kPlacementOrder = 2;
constexpr int kTutorialOrder = 3;

const Color kInk = Color::White();
const Color kPanel{0.06f, 0.08f, 0.12f, 0.72f};
const Color kAccent{1.0f, 0.55f, 0.12f, 1};
const Color kControl{0.12f, 0.16f, 0.24f, 0.85f};

UILayout At(Vector2 anchor, Vector2 position, Vector2 size) {
  return {anchor, anchor, anchor, position, size};
}

// Labels only show things: they never catch a touch meant for the surface.
engine::Text& Label(engine::Transform& parent, const char* name, const char* text, const UILayout& layout,
                    int size) {
  engine::Text& t = UIBuilder::CreateText(parent, name, text, layout, size);
  t.raycastTarget = false;
  t.color = kInk;
  return t;
}

engine::Image& Picture(engine::Transform& parent, const char* name, const char* sprite,
                       const UILayout& layout) {
  engine::Image& image = UIBuilder::CreateImage(parent, name, sprite, layout);
  image.raycastTarget = false;
  return image;
}

engine::Button& Control(engine::Transform& parent, const char* name, const char* caption,
                        const UILayout& layout, std::function<void()> onClick, Color color = kControl,
                        int fontSize = 48) {
  engine::Button& button = UIBuilder::CreateButton(parent, name, caption, layout);
  button.GetComponent<engine::Image>()->color = color;
  if (engine::Text* text = button.caption()) {
    text->color = kInk;
    text->fontSize = fontSize;
    text->bold = true;
  }
  button.onClick.AddListener(std::move(onClick));
  return button;
}

struct BeltRig {
  GameObject* marker = nullptr;  // PositionSetter
  GameObject* preview = nullptr;
  GameObject* conveyor = nullptr;
  GameObject* cameraSetter = nullptr;
  GameObject* background = nullptr;
};

// The marker and everything that stands with it: the preview, the belt, the fixed camera's pose
// and the backdrop. The belt's start-up builds the belt under "Conveyor".
BeltRig BuildBeltRig(engine::Scene& scene) {
  BeltRig rig;
  GameObject& marker = scene.CreateGameObject("PositionSetter");
  marker.isStatic = true;  // the guided placement frees it for its gestures
  GameObject::Create("Marker", &marker.transform()).AddComponent<engine::MeshRenderer>("PlacementMarker");
  auto& drag = marker.AddComponent<platform::DragGesture>();
  drag.plane = platform::DragPlane::Horizontal;
  marker.AddComponent<platform::PinchGesture>();
  marker.AddComponent<platform::TwistGesture>();
  rig.marker = &marker;

  GameObject& preview = GameObject::Create("ConveyorPreview", &marker.transform());
  preview.AddComponent<engine::MeshRenderer>("BeltPreview");
  rig.preview = &preview;

  GameObject& conveyor = GameObject::Create("Conveyor", &marker.transform());
  conveyor.transform().SetLocalPosition({0, kBeltRestHeight, 0});
  conveyor.AddComponent<InstantiateTemplateOnWake>().ConveyorTemplate = std::string(kConveyorBelt);
  rig.conveyor = &conveyor;

  // Behind the belt's near end, looking along it: the view of the fixed camera when AR is off.
  GameObject& setter = GameObject::Create("CameraPositionSetter", &marker.transform());
  setter.transform().SetLocalPosition({0, 1.0f, -1.8f});
  setter.transform().LookAt({0, 0, 0});
  rig.cameraSetter = &setter;

  GameObject& background = GameObject::Create("Background", &marker.transform());
  background.AddComponent<engine::MeshRenderer>("Backdrop");
  background.SetActive(false);
  rig.background = &background;
  return rig;
}

struct Overlay {
  engine::Canvas* canvas = nullptr;
  engine::Text* text = nullptr;
  GameObject* textBox = nullptr;
  engine::Image* scanImage = nullptr;
  engine::Button* playButton = nullptr;
};

// The touch placement's overlay: the instruction in its box at the top, the scanning picture, and
// the Play button with the nudge buttons above it once a spot is chosen.
Overlay BuildTouchOverlay(engine::Scene& scene, GameObject& marker) {
  Overlay o;
  o.canvas = &UIBuilder::CreateCanvas("AR Placement UI", kPlacementOrder, &scene);
  engine::Transform& root = o.canvas->transform();

  engine::Image& box =
      UIBuilder::CreatePanel(root, "PlacementTextBox", At({0.5f, 1}, {0, -36}, {1500, 150}), kPanel);
  box.raycastTarget = false;
  o.textBox = &box.gameObject();
  o.text = &Label(box.transform(), "PlacementText", ARGamePlaneManager::kScanText, UILayout::Fill(), 60);

  o.scanImage = &Picture(root, "ScanImage", "ScanPhone", UILayout::Centered({0, 40}, {300, 300}));

  // At the bottom right, clear of the preview in the middle of the picture.
  engine::Button& play = Control(
      root, "PlayButton", "Play", At({1, 0}, {-60, 60}, {390, 140}),
      [] {
        if (ARGamePlaneManager* manager = ARGamePlaneManager::Instance) manager->PlacementButtonOnClick();
      },
      kAccent, 64);
  o.playButton = &play;

  // Small steps of the marker (and what stands on it) in a pad above Play, for a spot the finger
  // cannot hit exactly: turns and away on top, left, near and right below.
  auto& nudge = play.gameObject().AddComponent<MoveObjectWithUI>();
  nudge.Belt = engine::Handle<GameObject>(marker);
  struct Nudge {
    const char* name;
    const char* caption;
    void (MoveObjectWithUI::*step)();
    Vector2 at;
  };
  const Nudge nudges[] = {{"TurnLeft", "\u21BA", &MoveObjectWithUI::RotateLeft, {-130, 255}},
                          {"NudgeAway", "\u25B2", &MoveObjectWithUI::MoveUp, {0, 255}},
                          {"TurnRight", "\u21BB", &MoveObjectWithUI::RotateRight, {130, 255}},
                          {"NudgeLeft", "\u25C0", &MoveObjectWithUI::MoveLeft, {-130, 130}},
                          {"NudgeNear", "\u25BC", &MoveObjectWithUI::MoveDown, {0, 130}},
                          {"NudgeRight", "\u25B6", &MoveObjectWithUI::MoveRight, {130, 130}}};
  for (const Nudge& n : nudges)
    Control(play.transform(), n.name, n.caption, At({0.5f, 1}, n.at, {110, 110}),
            [handle = engine::Handle<MoveObjectWithUI>(&nudge), step = n.step] {
              if (MoveObjectWithUI* mover = handle.get()) (mover->*step)();
            });
  play.gameObject().SetActive(false);
  return o;
}

struct Tutorial {
  GameObject* canvas = nullptr;
  ARUIController* ui = nullptr;
  ProgressionController* progression = nullptr;
  ARBeltController* belts = nullptr;
};

// The guided placement's canvas: the scanning banner, the step's hint, and the panel with the
// row of steps, the Next/Play button and the belt's adjustment buttons.
Tutorial BuildTutorial(engine::Scene& scene, GameObject& marker, platform::ARSession& session) {
  Tutorial t;
  engine::Canvas& canvas = UIBuilder::CreateCanvas("Placement Tutorial", kTutorialOrder, &scene);
  engine::Transform& root = canvas.transform();
  t.canvas = &canvas.gameObject();

  engine::Image& textPanel =
      UIBuilder::CreatePanel(root, "TextPanel", At({0.5f, 1}, {0, -36}, {1500, 150}), kPanel);
  textPanel.raycastTarget = false;
  Label(textPanel.transform(), "ScanText", ARGamePlaneManager::kScanText, UILayout::Fill(), 60);
  Picture(textPanel.transform(), "ScanImage", "ScanPhone", At({0.5f, 0}, {0, -360}, {300, 300}));

  // The hint of the step on show, in a box at the top left.
  engine::Image& hint =
      UIBuilder::CreatePanel(root, "PlacementText", At({0, 1}, {36, -36}, {880, 230}), kPanel);
  hint.raycastTarget = false;
  engine::Transform& h = hint.transform();
  auto& belts = canvas.gameObject().AddComponent<ARBeltController>();
  belts.Controller = engine::Handle<platform::ARSession>(&session);
  belts.Belt = engine::Handle<GameObject>(marker);
  const UILayout picture = At({0, 0.5f}, {20, 0}, {190, 190});
  belts.MoveSidesImage =
      engine::Handle<GameObject>(&Picture(h, "MoveSidesImage", "HintDrag", picture).gameObject());
  belts.MoveUpDownImage =
      engine::Handle<GameObject>(&Picture(h, "MoveUpDownImage", "HintMoveUpDown", picture).gameObject());
  belts.PinchImage = engine::Handle<GameObject>(&Picture(h, "PinchImage", "HintPinch", picture).gameObject());
  belts.RotateImage =
      engine::Handle<GameObject>(&Picture(h, "RotateImage", "HintTwist", picture).gameObject());
  for (auto* image : {&belts.MoveSidesImage, &belts.MoveUpDownImage, &belts.PinchImage, &belts.RotateImage})
    (*image)->SetActive(false);
  engine::Text& indicator =
      Label(h, "IndicatorText", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {115, 0}, {-250, -20}}, 46);
  indicator.alignment = engine::TextAnchor::MiddleLeft;
  belts.IndicatorText = engine::Handle<engine::Text>(&indicator);
  hint.gameObject().SetActive(false);
  t.belts = &belts;

  // The steps at the top right: four badges joined by lines. Next at the bottom right, with the
  // belt's adjustment pad above it; the middle of the picture stays clear for the belt.
  engine::RectTransform& panel = UIBuilder::CreateRect(root, "PlacementPanel", UILayout::Fill());
  engine::Transform& p = panel.transform();
  auto& progression = canvas.gameObject().AddComponent<ProgressionController>();
  progression.PlacementCanvas = engine::Handle<GameObject>(&canvas.gameObject());
  progression.PlaceButtonBackgrounds = {"step_place_current", "step_place_ahead", "step_place_done"};
  progression.MiddleButtonBackgrounds = {"step_middle_current", "step_middle_ahead", "step_middle_done"};
  progression.RotationButtonBackgrounds = {"step_rotate_current", "step_rotate_ahead", "step_rotate_done"};
  engine::Transform& row = UIBuilder::CreateRect(p, "Steps", At({1, 1}, {-36, -36}, {960, 230})).transform();
  const char* names[] = {"Place", "Move", "Scale", "Rotate"};
  engine::Handle<engine::Button>* buttons[] = {&progression.Place, &progression.Move, &progression.Scale,
                                               &progression.Rotate};
  engine::Handle<engine::Image>* lines[] = {&progression.LineImagePlaceMove, &progression.LineImageMoveScale,
                                            &progression.LineImageScaleRotate};
  const float stepGap = 240, badge = 140;
  for (int i = 0; i < 3; ++i) {
    engine::Image& line = UIBuilder::CreatePanel(
        row, std::string("Line") + std::to_string(i),
        At({0, 1}, {60 + badge + i * stepGap, -78}, {stepGap - badge, 14}), Color::White());
    line.raycastTarget = false;
    line.color = line.color.WithAlpha(0.5f);
    *lines[i] = engine::Handle<engine::Image>(&line);
  }
  for (int i = 0; i < 4; ++i) {
    engine::Button& step =
        UIBuilder::CreateButton(row, names[i], names[i], At({0, 1}, {60 + i * stepGap, -15}, {badge, badge}));
    step.GetComponent<engine::Image>()->sprite = "step_middle_ahead";
    // The caption sits under the badge.
    engine::Text* caption = step.caption();
    caption->color = kInk;
    caption->fontSize = 40;
    caption->bold = true;
    auto* rect = caption->GetComponent<engine::RectTransform>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, -4};
    rect->sizeDelta = {240, 56};
    *buttons[i] = engine::Handle<engine::Button>(&step);
  }
  engine::Button& next = Control(
      p, "Play", ProgressionController::kNextText, At({1, 0}, {-60, 60}, {390, 140}), [] {}, kAccent, 64);
  next.onClick.RemoveAllListeners();
  progression.Play = engine::Handle<engine::Button>(&next);

  // The belt's adjustment buttons, by the way they move it on screen: the belt faces away from
  // the camera, so its right axis is the screen's right and its forward axis leads away.
  struct Adjust {
    const char* name;
    const char* caption;
    void (ARBeltController::*step)();
    Vector2 at;
  };
  const Adjust adjusts[] = {{"TurnLeft", "\u21BA", &ARBeltController::RotateLeft, {-130, 255}},
                            {"NudgeAway", "\u25B2", &ARBeltController::MoveDown, {0, 255}},
                            {"TurnRight", "\u21BB", &ARBeltController::RotateRight, {130, 255}},
                            {"NudgeLeft", "\u25C0", &ARBeltController::MoveRight, {-130, 130}},
                            {"NudgeNear", "\u25BC", &ARBeltController::MoveUp, {0, 130}},
                            {"NudgeRight", "\u25B6", &ARBeltController::MoveLeft, {130, 130}}};
  for (const Adjust& a : adjusts)
    Control(next.transform(), a.name, a.caption, At({0.5f, 1}, a.at, {110, 110}),
            [handle = engine::Handle<ARBeltController>(&belts), step = a.step] {
              if (ARBeltController* b = handle.get()) (b->*step)();
            });
  t.progression = &progression;

  auto& ui = canvas.gameObject().AddComponent<ARUIController>();
  ui.TextPanel = engine::Handle<GameObject>(&textPanel.gameObject());
  ui.PlacementText = engine::Handle<GameObject>(&hint.gameObject());
  ui.PlacementPanel = engine::Handle<GameObject>(&panel.gameObject());
  t.ui = &ui;
  return t;
}

}  // namespace

std::string_view PlacementMode() {
  const std::string mode = engine::Settings::Instance().GetString("placement", kTouchPlacement);
  if (mode == kGuidedPlacement) return kGuidedPlacement;
  if (mode != kTouchPlacement)
    engine::Log::Warning("Unknown placement '" + mode + "'; using " + std::string(kTouchPlacement));
  return kTouchPlacement;
}

void BuildARScene(engine::Scene& scene) {
  const bool guided = PlacementMode() == kGuidedPlacement;
  // First in the scene, so the cap is set in the frame the game starts.
  scene.CreateGameObject("Frame Rate Cap").AddComponent<FPSCapping>();

  // The phone: its camera follows the tracked pose and shows the room behind the game. It starts
  // looking at the table, so that a surface turns up by looking.
  GameObject& camera = scene.CreateGameObject("AR Camera");
  camera.tag = "MainCamera";
  camera.transform().SetPosition({0, 1.0f, -1.8f});
  camera.transform().LookAt({0, 0, 0});
  camera.AddComponent<engine::Camera>();
  auto& pose = camera.AddComponent<platform::ARCameraPose>();
  camera.AddComponent<platform::ARCameraImage>();

  GameObject& sessionObject = scene.CreateGameObject("AR Session");
  auto& session = sessionObject.AddComponent<platform::ARSession>();
  session.TrackedCamera = engine::Handle<engine::Camera>(camera.GetComponent<engine::Camera>());
  session.SurfacePlane = engine::Handle<GameObject>(&platform::ARSession::CreateSurfacePlane());
  pose.Session = engine::Handle<platform::ARSession>(&session);

  const BeltRig rig = BuildBeltRig(scene);

  scene.CreateGameObject("Gestures")
      .AddComponent<platform::GestureRecognizer>(platform::MakeMouseGestureSource());
  scene.CreateGameObject("SafetyWarning").AddComponent<SafetyWarningPopup>().Session =
      engine::Handle<platform::ARSession>(&session);

  const Overlay overlay = BuildTouchOverlay(scene, *rig.marker);
  overlay.canvas->gameObject().AddComponent<platform::ShowSurfaceOutlines>().Session =
      engine::Handle<platform::ARSession>(&session);
  GameObject& managerObject = scene.CreateGameObject("ARGamePlaneManager");
  auto& manager = managerObject.AddComponent<ARGamePlaneManager>();
  manager.UI = engine::Handle<engine::Canvas>(overlay.canvas);
  manager.PositionSetter = rig.marker->handle();
  manager.MainCamera = camera.handle();
  manager.PlacementText = engine::Handle<engine::Text>(overlay.text);
  manager.PlayButton = engine::Handle<engine::Button>(overlay.playButton);
  manager.ScanImage = engine::Handle<engine::Image>(overlay.scanImage);
  manager.ConveyorPreview = rig.preview->handle();
  manager.Conveyor = rig.conveyor->handle();
  manager.PlacementTextBox = overlay.textBox->handle();
  manager.ArController = engine::Handle<platform::ARSession>(&session);
  manager.Background = rig.background->handle();
  manager.CameraPositionSetter = rig.cameraSetter->handle();

  if (!guided) {
    session.onSurfaceReady.AddListener([] {
      if (ARGamePlaneManager* m = ARGamePlaneManager::Instance) m->OnSurfaceDetected();
    });
    return;
  }
  // Guided: the tutorial takes over the moment a surface is found, and the touch overlay waits
  // for a later reposition.
  overlay.canvas->gameObject().SetActive(false);
  const Tutorial tutorial = BuildTutorial(scene, *rig.marker, session);
  tutorial.canvas->AddComponent<platform::ShowSurfaceOutlines>().Session =
      engine::Handle<platform::ARSession>(&session);
  session.onSurfaceReady.AddListener([] {
    ARGamePlaneManager* m = ARGamePlaneManager::Instance;
    if (ARBeltController* belts = ARBeltController::Instance) belts->PlaceInView();
    if (m) {
      if (GameObject* conveyor = engine::ResolveObject(m->Conveyor)) conveyor->SetActive(true);
      m->gameObject().SetActive(false);  // touches now adjust the belt instead of placing the marker
    }
    if (ARUIController* ui = ARUIController::Instance) ui->OnSurfaceDetected();
  });
}

}  // namespace game::scenes
