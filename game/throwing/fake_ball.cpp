#include "game/throwing/fake_ball.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace game {

void FakeBall::Update() {
  engine::GameObject* cameraObject = engine::FindWithTag("MainCamera");
  engine::Transform& self = transform();
  // Without a camera nobody sees it: it goes too.
  if (!cameraObject ||
      engine::Vector3::Distance(self.position(), cameraObject->transform().position()) > kMaxCameraDistance) {
    engine::Destroy(&gameObject());
    return;
  }
  self.SetPosition(self.position() + direction * (speed * engine::Time::deltaTime()));
}

}  // namespace game
