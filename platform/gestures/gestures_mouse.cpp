// Desktop drags: the left mouse button on the object under the pointer.
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/gestures/gestures.h"

namespace platform {

namespace {

class MouseGestureSource final : public GestureSource {
 public:
  void Poll() override {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    const engine::Vector2 point{mouse.x, mouse.y};
    if (engine::Input::GetMouseButtonDown(0)) {
      if (DragGesture* target = GestureUnder(point)) {
        dragged_ = engine::Handle<DragGesture>(target);
        target->BeginDrag(point);
      }
      return;
    }
    DragGesture* dragged = dragged_.get();
    if (!dragged) return;
    if (engine::Input::GetMouseButton(0)) {
      dragged->MoveDrag(point);
    } else {
      dragged->EndDrag(point);
      dragged_ = nullptr;
    }
  }

 private:
  static DragGesture* GestureUnder(engine::Vector2 point) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({point.x, point.y, 0}), 100.0f, hit, false))
      return nullptr;
    if (!hit.gameObject) return nullptr;
    DragGesture* gesture = hit.gameObject->GetComponentInParent<DragGesture>();
    return gesture && gesture->isActiveAndEnabled() ? gesture : nullptr;
  }

  engine::Handle<DragGesture> dragged_;
};

}  // namespace

std::unique_ptr<GestureSource> MakeMouseGestureSource() {
  return std::make_unique<MouseGestureSource>();
}

}  // namespace platform
