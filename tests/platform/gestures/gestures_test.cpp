// Drags on scene objects: the double that tests drive and the desktop mouse backend.
#include "platform/gestures/gestures.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/gestures/gestures_fake.h"

namespace platform {
namespace {

class GestureTest : public ::testing::Test {
 protected:
  GestureTest() {
    engine::GameObject& cam = engine::GameObject::Create("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -5});
    camera = &cam.AddComponent<engine::Camera>();
    engine::GameObject& object = engine::GameObject::Create("Rat");
    object.AddComponent<engine::BoxCollider>();
    body = &object.AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    drag = &object.AddComponent<DragGesture>();
    drag->onDragStarted = [this] { events.push_back("start"); };
    drag->onDragCompleted = [this] { events.push_back("completed"); };
    drag->onDragEnded = [this] { events.push_back("end"); };
  }
  engine::Vector2 Centre() {
    engine::Vector3 p = camera->WorldToScreenPoint(drag->transform().position());
    return {p.x, p.y};
  }

  engine::Engine e;
  engine::Camera* camera = nullptr;
  engine::Rigidbody* body = nullptr;
  DragGesture* drag = nullptr;
  std::vector<std::string> events;
};

TEST_F(GestureTest, ADragCountsAsCompletedOnlyPastItsDistance) {
  const engine::Vector2 c = Centre();
  FakeGestureSource::Drag(*drag, c, c + engine::Vector2{30, 0});
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  events.clear();
  FakeGestureSource::Begin(*drag, c);
  EXPECT_TRUE(drag->isDragging());
  EXPECT_TRUE(body->isKinematic());  // held by the hand
  FakeGestureSource::Move(*drag, c + engine::Vector2{200, 0});
  EXPECT_GT(drag->transform().position().x, 0.5f);  // follows the pointer
  FakeGestureSource::End(*drag, c + engine::Vector2{200, 0});
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed", "end"}));
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(drag->isDragging());
}

TEST_F(GestureTest, MouseDragsTheObjectUnderThePointer) {
  engine::GameObject& recognizer = engine::GameObject::Create("Gestures");
  recognizer.AddComponent<GestureRecognizer>(MakeMouseGestureSource());
  e.Step();
  engine::InputSimulator input;
  input.Press({10, 10});  // off the object: nothing starts
  e.Step();
  input.Release();
  e.Step();
  EXPECT_TRUE(events.empty());

  const engine::Vector2 c = Centre();
  input.Press(c);
  e.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
  for (int i = 1; i <= 5; ++i) {
    input.Move(c + engine::Vector2{40.0f * i, 0});
    e.Step();
  }
  input.Release();
  e.Step();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed", "end"}));
}

TEST_F(GestureTest, DisablingTheObjectMidDragEndsIt) {
  FakeGestureSource::Begin(*drag, Centre());
  drag->gameObject().SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
}

}  // namespace
}  // namespace platform
