// Start-up of the AR scene and the small components: the belt from its template, the persistent
// scene, the belt manager's hooks, prop adoption and scaling, and the touch hint picture.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/ar/instantiate_template_on_wake.h"
#include "game/conveyor/configure_props.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/scenes/belt_template.h"
#include "game/scenes/build_list.h"
#include "game/session/sound_manager.h"
#include "game/ui/input_image_handler.h"

namespace game {
namespace {

// Starts scenes and small components in a fresh engine and checks what they leave behind. In the
// start-up tests the belt is handled at once when its holder is set up, while the services scene
// arrives only with the next Step(), so that call divides the checks into before and after. The
// other tests put a component on a bare object and call it directly. The static Instance pointers
// are shared state, and the moment they are set differs: the belt manager's on waking, the touch
// hint's on starting.
TEST(StartUp, TheBeltIsBuiltUnderItsHolderAndTheServicesSceneComesBeside) {
  engine::LogCapture log;
  engine::Engine e;
  scenes::InstallGameScenes(e);
  engine::Scene* ar = e.scenes().LoadSceneNow(scenes::kARSceneIndex);
  ASSERT_NE(ar, nullptr);
  engine::GameObject* holder = nullptr;
  for (auto* root : ar->GetRootGameObjects())
    if (root->name == "PositionSetter")
      if (engine::Transform* conveyor = root->transform().Find("Conveyor")) holder = &conveyor->gameObject();
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(holder->activeSelf()) << "hidden until it is placed";
  // The holder is inactive, yet the belt must already hang under it, and exactly once: a second
  // run of the template would give two children.
  ASSERT_EQ(holder->transform().childCount(), 1);
  EXPECT_EQ(holder->transform().GetChild(0).gameObject().name, scenes::kConveyorBelt);
  // No frame has run yet, so the manager must have woken during the load itself.
  ASSERT_NE(ConveyorBeltManager::Instance, nullptr);
  EXPECT_EQ(ConveyorBeltManager::Instance->GeneratePoints.size(), 3u);
  EXPECT_TRUE(ConveyorBeltManager::Instance->PropsOnBelt);

  EXPECT_EQ(e.scenes().GetSceneByBuildIndex(scenes::kPersistentSceneIndex), nullptr)
      << "loaded at the frame's end";
  e.Step();
  EXPECT_NE(e.scenes().GetSceneByBuildIndex(scenes::kPersistentSceneIndex), nullptr);
  EXPECT_NE(e.scenes().GetSceneByBuildIndex(scenes::kARSceneIndex), nullptr) << "the open scenes stay";
  EXPECT_NE(SoundManager::Instance, nullptr);
  EXPECT_NE(MultiplayerConnect::Instance, nullptr);
  // No room has been joined at this point, so the player must not count as its master.
  EXPECT_FALSE(MultiplayerConnect::Instance->IsMasterClient());
}

TEST(StartUp, AMissingBeltTemplateIsReportedAndTheServicesStillLoad) {
  engine::LogCapture log;
  engine::Engine e;
  e.scenes().SetBuildList(scenes::BuildList());  // no templates registered
  auto& holder = engine::GameObject::Create("Holder");
  holder.SetActive(false);  // it wakes once configured, as in a scene
  holder.AddComponent<InstantiateTemplateOnWake>().ConveyorTemplate = "NoSuchBelt";
  // Activation wakes the component at once, so the error is in the log before a frame has run.
  holder.SetActive(true);
  EXPECT_TRUE(
      log.Contains("Template 'NoSuchBelt' is missing; the belt was not created", engine::LogLevel::Error));
  // The request for the services scene must go out even though the belt failed, or this step would
  // bring nothing in.
  e.Step();
  EXPECT_NE(e.scenes().GetSceneByBuildIndex(scenes::kPersistentSceneIndex), nullptr);
}

TEST(BeltManager, HooksChangeNothingAndTheLastToWakeIsTheInstance) {
  engine::Engine e;
  auto& first = engine::GameObject::Create("Belt1").AddComponent<ConveyorBeltManager>();
  first.GeneratePoints.emplace_back(engine::GameObject::Create("Point"));
  // The hooks are called on a bare manager with nothing but one point set up, so they must manage
  // without a belt, a collider or a running gesture.
  first.ConveyorDragStarted();
  first.ConveyorDragEnded();
  first.EnableDrag();
  first.EnableMoveSides();
  first.EnableMoveUpDown();
  first.EnableScale();
  first.EnableRotation();
  first.ConveyorScaling();
  first.DisableExteriorCollider();
  first.DisableGesturesForConveyor();
  EXPECT_EQ(first.GeneratePoints.size(), 1u);
  EXPECT_EQ(ConveyorBeltManager::Instance, &first);
  // A component added to an active object wakes right away, so Instance moves to the second
  // manager without a Step().
  auto& second = engine::GameObject::Create("Belt2").AddComponent<ConveyorBeltManager>();
  EXPECT_EQ(ConveyorBeltManager::Instance, &second);
}

TEST(ScenePropManager, AdoptKeepsTheLocalPlacementAndNothingElse) {
  engine::Engine e;
  auto& stage = engine::GameObject::Create("Stage");
  stage.transform().SetPosition({0, -50, 0});
  auto& manager = stage.AddComponent<ScenePropManager>();
  auto& belt = engine::GameObject::Create("PropsOnBelt");
  belt.transform().SetPosition({1, 0, 0});
  auto& prop = engine::GameObject::Create("Prop", &belt.transform());
  prop.transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
  prop.transform().SetLocalEulerAngles({0, 30, 0});
  manager.Adopt(prop);
  EXPECT_EQ(prop.transform().parent(), &stage.transform());
  EXPECT_EQ(prop.transform().localPosition(), (engine::Vector3{0.1f, 0.2f, 0.3f}));
  // The stage's -50 plus the local 0.2 gives -49.8. Had Adopt kept the world position, y would
  // still be 0.2, as it was under the belt.
  EXPECT_NEAR(prop.transform().position().y, -49.8f, 1e-4);
  EXPECT_TRUE(prop.activeSelf());
}

TEST(ConfigureProps, ScalingUpTwiceAndDownOnceDoublesTheProps) {
  engine::Engine e;
  auto& a = engine::GameObject::Create("A");
  auto& b = engine::GameObject::Create("B");
  b.transform().SetLocalScale({0.5f, 1, 2});
  auto& props = engine::GameObject::Create("Props").AddComponent<ConfigureProps>();
  props.SetProps({engine::Handle<engine::GameObject>(a), engine::Handle<engine::GameObject>(b)});
  // If a step down undoes a step up, a step is a factor of 2: A goes 1, 2, 4, 2 and B's x goes
  // 0.5, 1, 2, 1. B's unequal axes show that the scale is multiplied and not set to one fixed
  // value.
  props.IncreasePropsScales();
  props.IncreasePropsScales();
  props.DecreasePropsScales();
  EXPECT_EQ(a.transform().localScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_EQ(b.transform().localScale(), (engine::Vector3{1, 2, 4}));
}

TEST(InputImageHandler, OffFromItsStartOnWhenPlayStarts) {
  engine::LogCapture log;
  engine::Engine e;
  auto& picture = engine::GameObject::Create("InputImage");
  auto& handler = engine::GameObject::Create("Handler").AddComponent<InputImageHandler>();
  handler.InputImage = engine::Handle<engine::GameObject>(picture);
  EXPECT_EQ(InputImageHandler::Instance, nullptr) << "set when it starts, not when it wakes";
  // Start runs in the first frame, and it both sets Instance and hides the picture, which was
  // active until now.
  e.Step();
  EXPECT_EQ(InputImageHandler::Instance, &handler);
  EXPECT_FALSE(picture.activeSelf());
  // Called twice because turning on must set the state and not toggle it; a toggle would leave the
  // picture hidden.
  handler.TurnInputImageOn();
  handler.TurnInputImageOn();
  EXPECT_TRUE(picture.activeSelf());
  handler.TurnInputImageOff();
  EXPECT_FALSE(picture.activeSelf());

  // With the handle emptied, the call must end in a logged error and not in a crash.
  handler.InputImage = nullptr;
  handler.TurnInputImageOn();
  EXPECT_TRUE(log.Contains("InputImageHandler.InputImage is missing", engine::LogLevel::Error));
}

}  // namespace
}  // namespace game
