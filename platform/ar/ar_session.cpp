#include "platform/ar/ar_session.h"

#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"

namespace platform {

engine::GameObject& ARSession::CreateSurfacePlane(engine::Transform* parent) {
  return engine::GameObject::Create(kSurfacePlaneName, parent);
}

void ARSession::Awake() {
  // A session starts afresh: a surface found by an earlier one is looked for again.
  DeviceArTracker().Restart();
}

void ARSession::CoverPicture() {
  ++covers_;
  clearSeconds_ = 0;
}

void ARSession::UncoverPicture() {
  if (covers_ > 0) --covers_;
}

void ARSession::Update() {
  if (paused_) return;
  engine::Camera* camera = TrackedCamera.get();
  if (!camera || !camera->isActiveAndEnabled()) return;
  const double seconds = engine::Time::unscaledDeltaTime();
  if (covers_ == 0) clearSeconds_ += seconds;
  for (const ArSurface& surface : DeviceArTracker().FindSurfaces(*camera, seconds))
    heldBack_.push_back(surface);
  if (covers_ > 0 || clearSeconds_ < kSecondsScanShown) return;
  std::vector<ArSurface> ready;
  ready.swap(heldBack_);
  for (const ArSurface& surface : ready) AddSurface(surface);
}

void ARSession::AddSurface(const ArSurface& surface) {
  const bool first = surfaces_.empty();
  surfaces_.push_back(surface);
  if (engine::GameObject* plane = SurfacePlane.get()) {
    // The object lies on the first surface; later ones add their own colliders to it.
    if (first) plane->transform().SetPositionAndRotation(surface.center, engine::Quaternion::Identity());
    const engine::Vector3 size{surface.size.x, kPlaneThickness, surface.size.y};
    const engine::Vector3 center = plane->transform().InverseTransformPoint(surface.center) +
                                   engine::Vector3{0, -kPlaneThickness / 2, 0};
    auto& collider = plane->AddComponent<engine::BoxCollider>();
    collider.SetSize(size);
    collider.SetCenter(center);
    // Screen rays find it; props and balls pass it by, and the game's own rays (which skip
    // triggers) see the belt and the props through it.
    collider.SetIsTrigger(true);

    engine::GameObject& dots = engine::GameObject::Create(surface.name + " Outline", &plane->transform());
    dots.transform().SetLocalPosition(center + engine::Vector3{0, kPlaneThickness / 2 + 0.003f, 0});
    dots.AddComponent<engine::MeshRenderer>("SurfaceDots");
    // Sizes the dots to the surface; it takes no part in physics.
    auto& extent = dots.AddComponent<engine::BoxCollider>();
    extent.SetSize({size.x, 0.001f, size.z});
    extent.SetEnabled(false);
    dots.SetActive(outlinesShown());
    outlines_.emplace_back(dots);
  }
  if (first) onSurfaceReady.Invoke();
}

}  // namespace platform

namespace platform {

void ARSession::ChangeOutlineViewers(int by) {
  outlineViewers_ += by;
  for (const auto& outline : outlines_)
    if (engine::GameObject* o = outline.get()) o->SetActive(outlinesShown());
}

void ShowSurfaceOutlines::OnEnable() {
  if (ARSession* session = Session.get()) {
    session->ChangeOutlineViewers(1);
    counted_ = Session;
  }
}

void ShowSurfaceOutlines::OnDisable() {
  if (ARSession* session = counted_.get()) session->ChangeOutlineViewers(-1);
  counted_ = nullptr;
}

}  // namespace platform
