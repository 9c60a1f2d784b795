// A press on the rat through the whole game: the "UI" scene's gesture recognizer was made before
// the game scene's shooter, yet the shooter sees the press first and selects the rat; a tap stays a
// tap, and a press that moves on is the drag that earns the bonus and sends that rat back.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/camera.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_body.h"
#include "ui_scene_fixture.h"

namespace game {
namespace {

using testing::UISceneTest;

TEST_F(UISceneTest, ATapOnTheRatSelectsItAndOnlyAPressThatMovesOnDragsIt) {
  StartGame();
  Play();
  engine::GameObject* rat = nullptr;
  for (auto& stage : SmashSessionController::Instance->SmashStages)
    for (engine::Transform* child : stage->transform().children())
      if (child->gameObject().CompareTag("Rat")) rat = &child->gameObject();
  ASSERT_NE(rat, nullptr);
  // On the belt in front of the camera, held still so that the press finds it where it was put.
  ConveyorBeltManager& belt = *ConveyorBeltManager::Instance;
  rat->transform().SetParent(&belt.PropsOnBelt->transform(), false);
  rat->transform().SetPosition(belt.transform().position() + engine::Vector3{0, 0.12f, 0});
  rat->SetActive(true);
  if (auto* body = rat->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
  e.Step();
  engine::Camera* camera = engine::Camera::main();
  const engine::Vector3 onScreen = camera->WorldToScreenPoint(rat->transform().position());
  const engine::Vector2 point{onScreen.x, onScreen.y};
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(camera->ScreenPointToRay(onScreen), 100.0f, hit, false));
  ASSERT_TRUE(hit.transform == &rat->transform() || hit.transform->IsChildOf(rat->transform()));

  log.Clear();
  const int bonuses = MainControllerMultiplayer::ratBonusesGranted;
  auto* shooter = ShootScriptMultiplayer::Instance;
  // A plain tap selects the rat and prompts a swipe; it starts no drag, so nothing is denied.
  input.Press(point);
  e.Step();
  input.Release();
  e.Step();
  EXPECT_EQ(ShootScriptMultiplayer::Target().get(), rat) << "the tap selected the rat";
  EXPECT_FALSE(log.Contains("At Play Reloading", engine::LogLevel::Info)) << "not refused as a throw";
  EXPECT_FALSE(MainControllerMultiplayer::DonotHitRat()) << "a tap is no drag";
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot()) << "and denies no shots";
  e.RunGameSeconds(0.15);
  EXPECT_TRUE(shooter->SwipeRatCue->activeSelf()) << "the swipe prompt follows the selection";
  e.RunGameSeconds(1.0);

  // A press that moves on is the drag: it begins once the pointer has left the press point.
  input.Press(point);
  e.Step();
  EXPECT_FALSE(MainControllerMultiplayer::DonotHitRat());
  input.Move(point + engine::Vector2{40.0f, 0});
  e.Step();
  EXPECT_TRUE(MainControllerMultiplayer::DonotHitRat()) << "the drag has begun";
  EXPECT_FALSE(ShootScriptMultiplayer::CanShoot()) << "and denies shots";
  for (int step = 2; step <= 8; ++step) {
    input.Move(point + engine::Vector2{40.0f * step, 0});
    e.Step();
  }
  input.Release();
  e.Step();
  EXPECT_EQ(MainControllerMultiplayer::ratBonusesGranted, bonuses + 1);
  e.RunGameSeconds(1.0);
  EXPECT_FALSE(rat->activeSelf());
  const PropList& targets = *PlaceTrashOnBelt::Instance->Targets;
  EXPECT_EQ(std::count(targets.begin(), targets.end(), engine::Handle<engine::GameObject>(rat)), 1);
}

}  // namespace
}  // namespace game
