#include "game/ar/ar_game_plane_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/value_text.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/ar/ar_camera_image.h"
#include "platform/ar/ar_camera_pose.h"
#include "platform/ar/ar_session.h"

namespace game {

namespace {

constexpr const char* kUIScene = "UI";

engine::GameObject* Resolve(engine::ObjectHandle handle) {
  return engine::ResolveObject(handle);
}

void SetActive(engine::ObjectHandle handle, bool active) {
  if (engine::GameObject* o = Resolve(handle)) o->SetActive(active);
}

template <class T>
void SetActive(const engine::Handle<T>& component, bool active) {
  if (T* c = component.get()) c->gameObject().SetActive(active);
}

}  // namespace

void ARGamePlaneManager::Awake() {
  if (Instance && Instance != this) {
    // A fresh copy of the AR scene (the tutorial's restart reloads it): the manager that lives on
    // takes over this scene's objects, since the ones it knew went with the old scene.
    Instance->AdoptSceneOf(*this);
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
  ShowScanning();
}

void ARGamePlaneManager::Start() {
  platform::Analytics::Initialize();
  engine::Log::Info("Analytics initialised");
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, "OnGameStarted");
}

void ARGamePlaneManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ARGamePlaneManager::ShowScanning() {
  // Nothing of the belt shows until a spot is chosen; the belt has woken and waits hidden.
  if (engine::GameObject* marker = Resolve(PositionSetter)) marker->transform().SetPosition(kParkedPosition);
  SetActive(ConveyorPreview, false);
  SetActive(Conveyor, false);
  SetActive(PlayButton, false);
  SetActive(ScanImage, true);
  if (engine::Text* text = PlacementText.get()) text->text = kScanText;
}

void ARGamePlaneManager::AdoptSceneOf(const ARGamePlaneManager& fresh) {
  UI = fresh.UI;
  PositionSetter = fresh.PositionSetter;
  MainCamera = fresh.MainCamera;
  NonARCamera = fresh.NonARCamera;
  PlacementText = fresh.PlacementText;
  PlayButton = fresh.PlayButton;
  ScanImage = fresh.ScanImage;
  ConveyorPreview = fresh.ConveyorPreview;
  Conveyor = fresh.Conveyor;
  PlacementTextBox = fresh.PlacementTextBox;
  ArController = fresh.ArController;
  Background = fresh.Background;
  CameraPositionSetter = fresh.CameraPositionSetter;
  LastMousePosition = {};
  ShowScanning();
  gameObject().SetActive(true);
}

void ARGamePlaneManager::Update() {
  if (engine::EventSystem::IsPointerOverGameObject(fingerID) || !engine::Input::GetMouseButton(0)) return;
  const engine::Vector3 pointer = engine::Input::mousePosition();
  engine::Log::Error(pointer != LastMousePosition ? "True" : "False");
  if (pointer == LastMousePosition) return;
  LastMousePosition = pointer;

  engine::GameObject* cameraObject = Resolve(MainCamera);
  engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
  if (!camera) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(camera->ScreenPointToRay(pointer), engine::Physics::kInfinity, hit)) return;
  if (!hit.gameObject || hit.gameObject->name != platform::ARSession::kSurfacePlaneName) return;

  if (engine::GameObject* marker = Resolve(PositionSetter)) {
    // Facing the way the phone looks, turned about the vertical only.
    const float yaw = cameraObject->transform().eulerAngles().y;
    marker->transform().SetPositionAndRotation(SpotInView(*camera, hit.point, yaw),
                                               engine::Quaternion::Euler(0, yaw, 0));
    marker->SetActive(true);
  }
  engine::Input::ResetInputAxes();
  SetActive(ConveyorPreview, true);
  SetActive(PlacementTextBox, false);
  SetActive(PlayButton, true);
}

namespace {

bool OnTheSurface(engine::Vector3 point) {
  engine::RaycastHit hit;
  const engine::Ray down{point + engine::Vector3{0, 0.5f, 0}, {0, -1, 0}};
  return engine::Physics::Raycast(down, 1.0f, hit) && hit.gameObject &&
         hit.gameObject->name == platform::ARSession::kSurfacePlaneName;
}

bool OutlineInView(const engine::Camera& camera, engine::Vector3 centre, float yaw) {
  engine::Engine* e = engine::Engine::Current();
  const engine::Vector2 screen = e ? e->screenSize() : engine::Vector2{1280, 720};
  const float margin = ARGamePlaneManager::kInViewMargin * screen.y;
  const engine::Quaternion turn = engine::Quaternion::Euler(0, yaw, 0);
  const engine::Vector2 half = ARGamePlaneManager::kFootprintHalf;
  for (float x : {-half.x, half.x})
    for (float z : {-half.y, half.y}) {
      const engine::Vector3 p = camera.WorldToScreenPoint(centre + turn * engine::Vector3{x, 0, z});
      if (p.z <= 0 || p.x < margin || p.y < margin || p.x > screen.x - margin || p.y > screen.y - margin)
        return false;
    }
  return true;
}

}  // namespace

engine::Vector3 ARGamePlaneManager::SpotInView(const engine::Camera& camera, engine::Vector3 touched,
                                               float yaw) {
  if (OutlineInView(camera, touched, yaw)) return touched;
  const engine::Quaternion heading = engine::Quaternion::Euler(0, yaw, 0);
  const engine::Vector3 ahead = heading * engine::Vector3::Forward();
  const engine::Vector3 right = heading * engine::Vector3::Right();
  // How far the touch lies beside the line the phone looks along: a narrow picture may need the
  // belt drawn in towards that line as well.
  const float beside = engine::Vector3::Dot(touched - camera.transform().position(), right);
  constexpr float kStep = 0.05f;
  for (float d = 0; d <= kMaxPushMetres + 1e-4f; d += kStep)
    for (float inwards : {0.0f, 0.5f, 1.0f}) {
      const engine::Vector3 spot = touched + ahead * d - right * (beside * inwards);
      if (OnTheSurface(spot) && OutlineInView(camera, spot, yaw)) return spot;
    }
  return touched;  // nowhere on the surface shows it whole: the touch stands as it was
}

void ARGamePlaneManager::OnSurfaceDetected() {
  SetActive(ScanImage, false);
  if (engine::Text* text = PlacementText.get()) text->text = kTouchText;
}

void ARGamePlaneManager::PlacementButtonOnClick() {
  engine::Log::Error("Placement Button clicked");
  SetActive(ConveyorPreview, false);
  SetActive(Conveyor, true);
  SetActive(PlayButton, false);
  if (engine::Text* text = PlacementText.get()) text->text = kPressPlayText;
  SetActive(PlacementTextBox, true);
  gameObject().SetActive(false);
  SetActive(UI, false);
  platform::Analytics::ProgressionEvent(platform::ProgressionStatus::Complete, "OnConveyorPlaced");
  if (ConveyorBeltManager* belt = ConveyorBeltManager::Instance) {
    belt->DisableExteriorCollider();
    belt->DisableGesturesForConveyor();
  }
  engine::SceneManager& scenes = engine::Engine::Current()->scenes();
  if (!hasReset) {
    hasReset = true;
    scenes.LoadSceneAsync(kUIScene, engine::LoadSceneMode::Additive);
  } else if (UIManager* ui = UIManager::Instance) {
    ui->gameObject().SetActive(true);
  } else if (!scenes.GetSceneByName(kUIScene)) {
    // The screens went away since the first placement: bring them in again rather than leave the
    // player with a belt and nothing to press.
    engine::Log::Warning("The game's screens are gone; loading them again");
    scenes.LoadSceneAsync(kUIScene, engine::LoadSceneMode::Additive);
  }
  // The disable-AR button comes back with the screens. On the first placement their scene is
  // still loading and the UI manager's own start-up shows it. It is never offered once AR is off.
  if (UIManager* ui = UIManager::Instance)
    if (engine::Button* disable = ui->DisableARButton.get()) disable->gameObject().SetActive(AREnabled);
}

void ARGamePlaneManager::ResetPlacement() {
  // The surface the belt stood on is still known, and its announcement came long ago: the player
  // touches it at once, with no scan to wait for.
  const platform::ARSession* session = ArController.get();
  const bool surfaceKnown = session && !session->surfaces().empty();
  if (engine::Text* text = PlacementText.get()) {
    text->text = surfaceKnown ? kTouchText : kScanText;
    text->gameObject().SetActive(true);
  }
  SetActive(PlayButton, false);
  SetActive(ScanImage, !surfaceKnown);
  if (engine::GameObject* marker = Resolve(PositionSetter)) marker->transform().SetPosition(kParkedPosition);
  // A touch where the last placement was made places the marker again: the marker is parked now.
  LastMousePosition = {};
  gameObject().SetActive(true);
  SetActive(UI, true);
  if (engine::GameObject* camera = Resolve(MainCamera))
    if (auto* pose = camera->GetComponent<platform::ARCameraPose>()) pose->SetEnabled(true);
  SetActive(Background, false);
}

float ARGamePlaneManager::DistanceToBelt() const {
  engine::GameObject* camera = Resolve(MainCamera);
  engine::GameObject* preview = Resolve(ConveyorPreview);
  if (!camera || !preview) return -1;
  return engine::Vector3::Distance(camera->transform().position(), preview->transform().position());
}

engine::Task<> ARGamePlaneManager::CheckTrackingDistance() {
  // The wait outlives nothing: after it, the manager is read through a handle that is empty once
  // it is gone, and the watch ends.
  const engine::Handle<ARGamePlaneManager> self(this);
  // With AR off the fixed camera is no phone that can wander off: there is nothing to watch.
  self->isTrackingDistance = self->AREnabled;
  while (self && self->isTrackingDistance && self->AREnabled) {
    const float distance = self->DistanceToBelt();
    if (distance < 0) co_return;  // the camera or the belt is gone: the watch ends quietly
    if (distance > kMaxTrackingDistance) {
      if (UIManager* ui = UIManager::Instance) ui->ShowTrackingLost();
      co_return;
    }
    co_await engine::Delay(kTrackingCheckMs);
  }
}

void ARGamePlaneManager::DisableAR() {
  AREnabled = false;
  isTrackingDistance = false;  // every running watch ends
  if (platform::ARSession* session = ArController.get()) session->Pause();
  engine::GameObject* camera = Resolve(MainCamera);
  if (camera) {
    if (auto* image = camera->GetComponent<platform::ARCameraImage>()) image->SetEnabled(false);
    if (auto* pose = camera->GetComponent<platform::ARCameraPose>()) pose->SetEnabled(false);
    if (engine::GameObject* fixed = Resolve(CameraPositionSetter))
      camera->transform().SetPositionAndRotation(fixed->transform().position(),
                                                 fixed->transform().rotation());
  }
  SetActive(Background, true);
}

engine::Task<> ARGamePlaneManager::DebugConveyorDistanceToCamera() {
  const engine::Handle<ARGamePlaneManager> self(this);
  SetActive(self->PlacementTextBox, true);
  while (self) {
    const float distance = self->DistanceToBelt();
    engine::Text* text = self->PlacementText.get();
    if (distance < 0 || !text) co_return;
    text->text = "Distance =" + engine::ToString(distance);
    co_await engine::Delay(kReadoutMs);
  }
}

void ARGamePlaneManager::PlaceWithoutScanning(engine::Vector3 point, float yawDegrees) {
  if (engine::GameObject* marker = Resolve(PositionSetter)) {
    marker->transform().SetPositionAndRotation(point, engine::Quaternion::Euler(0, yawDegrees, 0));
    marker->SetActive(true);
  }
  SetActive(ConveyorPreview, false);
  SetActive(Conveyor, true);
  SetActive(PlayButton, false);
  if (engine::Text* text = PlacementText.get()) text->text = kPressPlayText;
  SetActive(PlacementTextBox, true);
  gameObject().SetActive(false);
  SetActive(UI, false);
  hasReset = true;  // the caller brings in the screens, or goes without them
}

}  // namespace game
