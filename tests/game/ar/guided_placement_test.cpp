// The guided placement in the real AR scene, step by step from the surface found to the game's
// screens: which buttons answer at each step, the hints, the pictures and the lines.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ar/ar_belt_controller.h"
#include "game/ar/ar_ui_controller.h"
#include "game/ar/move_object_with_ui.h"
#include "game/ar/progression_controller.h"
#include "platform/gestures/gestures.h"
#include "tests/game/ar/ar_scene_fixture.h"

namespace game::testing {
namespace {

// Walks the guided placement through the real AR scene: a reported surface opens the first
// adjusting step, and presses of Play lead on until the game's screens load. The fixture loads the
// scene in guided mode, then keeps raw pointers to the scene's controllers, which the tests
// compare after each press. Those pointers hold until the scene is loaded again; after that the
// controller has to be fetched anew through its Instance. The last test needs no scene and checks
// the belt's move and turn buttons on bare objects.
class GuidedPlacement : public ARSceneFixture {
 protected:
  // Set in the constructor because the base SetUp reads it to write the placement setting before
  // it loads the scene.
  GuidedPlacement() { guided = true; }
  void SetUp() override {
    ARSceneFixture::SetUp();
    // The instances are read after the base SetUp, since loading the scene is what provides them.
    tutorial = ProgressionController::Instance;
    belts = ARBeltController::Instance;
    ui = ARUIController::Instance;
    ASSERT_TRUE(tutorial && belts && ui);
  }
  // Clicks the button itself, with no pointer simulated, then runs one frame so that the effects
  // of the click are in place before the next check.
  void Press(engine::Handle<engine::Button>& button) {
    button->Click();
    e.Step();
  }
  std::string PlayText() { return tutorial->Play->caption()->text; }
  // The sprite's name tells a step's state by its ending: ahead, current or done. Move and Scale
  // share the step_middle pictures.
  std::string Sprite(engine::Handle<engine::Button>& button) {
    return button->GetComponent<engine::Image>()->sprite;
  }
  float Scale(engine::Handle<engine::Button>& button) { return button->transform().localScale().x; }
  float Alpha(engine::Handle<engine::Image>& line) { return line->color.a; }
  bool Shown(engine::Handle<engine::GameObject>& object) { return object->activeSelf(); }

  ProgressionController* tutorial = nullptr;
  ARBeltController* belts = nullptr;
  ARUIController* ui = nullptr;
};

TEST_F(GuidedPlacement, BeforeASurfaceOnlyPlaceAnswersAndPlayIsHidden) {
  EXPECT_EQ(tutorial->stage(), PlacementStage::Place);
  EXPECT_EQ(tutorial->nextPlacementStage, PlacementStage::MoveSides);
  EXPECT_FALSE(tutorial->Play->gameObject().activeSelf());
  EXPECT_EQ(tutorial->Place->onClick.listenerCount(), 1);
  // Pointers to the handles, because Press takes a non-const reference and a braced list of the
  // handles themselves would hold const copies.
  for (auto* later : {&tutorial->Move, &tutorial->Scale, &tutorial->Rotate}) {
    EXPECT_EQ((*later)->onClick.listenerCount(), 0);
    Press(*later);
  }
  EXPECT_EQ(tutorial->stage(), PlacementStage::Place);
  EXPECT_EQ(Sprite(tutorial->Place), "step_place_current");
  EXPECT_EQ(Sprite(tutorial->Move), "step_middle_ahead");
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImagePlaceMove), 0.5f) << "the lines as the scene set them";
  EXPECT_TRUE(Shown(ui->TextPanel));
  EXPECT_FALSE(Shown(ui->PlacementText));
  EXPECT_FALSE(engine::ResolveObject(manager->Conveyor)->activeSelf());
  EXPECT_FALSE(manager->UI->gameObject().activeSelf()) << "the touch overlay waits for a reposition";
}

// Each block checks one stage in full: the hint, its picture, the gesture's plane, the step
// buttons and the caption of Play. A line between two buttons goes from alpha 0.5 to 1 when the
// step at its far end opens.
TEST_F(GuidedPlacement, TheStepsLeadFromTheSurfaceFoundToTheGamesScreens) {
  FindTheTable();
  // MoveSides, opened by the surface found.
  EXPECT_EQ(tutorial->stage(), PlacementStage::MoveSides);
  engine::GameObject& belt = *belts->Belt;
  EXPECT_FALSE(belt.isStatic) << "free for the gestures";
  EXPECT_TRUE(engine::ResolveObject(manager->Conveyor)->activeSelf());
  EXPECT_NEAR(belt.transform().position().y, 0.0f, 1e-3f) << "on the surface where the phone looks";
  EXPECT_FALSE(manager->gameObject().activeSelf()) << "touches adjust the belt now";
  EXPECT_FALSE(Shown(ui->TextPanel));
  EXPECT_TRUE(Shown(ui->PlacementText));
  EXPECT_EQ(belts->IndicatorText->text, "Drag the Cube\nto Move it");
  EXPECT_TRUE(Shown(belts->MoveSidesImage));
  EXPECT_FALSE(Shown(belts->PinchImage));
  // The same gesture component serves both move stages: its plane is Horizontal here and turns
  // Vertical at MoveUpDown.
  EXPECT_EQ(belt.GetComponent<platform::DragGesture>()->plane, platform::DragPlane::Horizontal);
  EXPECT_TRUE(tutorial->Play->gameObject().activeSelf());
  EXPECT_EQ(PlayText(), "Next");
  EXPECT_EQ(Sprite(tutorial->Place), "step_place_done");
  EXPECT_FLOAT_EQ(Scale(tutorial->Place), 0.85f);
  EXPECT_EQ(Sprite(tutorial->Move), "step_middle_current");
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImagePlaceMove), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImageMoveScale), 0.5f);

  Press(tutorial->Play);
  EXPECT_EQ(tutorial->stage(), PlacementStage::MoveUpDown);
  EXPECT_EQ(belts->IndicatorText->text, "Drag the Cube\nUp and Down to Move it");
  EXPECT_TRUE(Shown(belts->MoveUpDownImage));
  EXPECT_FALSE(Shown(belts->MoveSidesImage));
  EXPECT_EQ(belt.GetComponent<platform::DragGesture>()->plane, platform::DragPlane::Vertical);

  Press(tutorial->Play);
  EXPECT_EQ(tutorial->stage(), PlacementStage::Scale);
  EXPECT_EQ(belts->IndicatorText->text, "Pinch the Cube\nto Scale it");
  EXPECT_TRUE(Shown(belts->PinchImage));
  // Both move stages belong to the one Move button, so it counts as done once Scale opens.
  EXPECT_EQ(Sprite(tutorial->Move), "step_middle_done");
  EXPECT_EQ(Sprite(tutorial->Scale), "step_middle_current");
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImageMoveScale), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImageScaleRotate), 0.5f);
  EXPECT_EQ(PlayText(), "Next");

  Press(tutorial->Play);
  EXPECT_EQ(tutorial->stage(), PlacementStage::Rotate);
  EXPECT_EQ(belts->IndicatorText->text, "Twist the Cube\nto Rotate it");
  EXPECT_TRUE(Shown(belts->RotateImage));
  // The caption changes at the last adjusting step, because the next press leaves for Final and
  // the game's screens.
  EXPECT_EQ(PlayText(), "Play");
  EXPECT_EQ(Sprite(tutorial->Rotate), "step_rotate_current");
  EXPECT_FLOAT_EQ(Alpha(tutorial->LineImageScaleRotate), 1.0f);
  EXPECT_EQ(tutorial->nextPlacementStage, PlacementStage::Final);

  Press(tutorial->Play);
  EXPECT_EQ(tutorial->stage(), PlacementStage::Final);
  EXPECT_TRUE(belt.isStatic) << "fixed once placed";
  EXPECT_FALSE(Shown(ui->PlacementText));
  EXPECT_FALSE(Shown(ui->PlacementPanel));
  EXPECT_FALSE(tutorial->PlacementCanvas->activeSelf());
  EXPECT_EQ(ScenesNamed("UI"), 1);
  EXPECT_TRUE(manager->hasReset) << "a later reposition shows the screens instead of loading them again";
}

TEST_F(GuidedPlacement, GoingBackToMoveForgetsTheLaterStepsAndRepeatsCostNothing) {
  FindTheTable();
  // Two presses lead from MoveSides over MoveUpDown to Scale.
  Press(tutorial->Play);
  Press(tutorial->Play);
  ASSERT_EQ(tutorial->stage(), PlacementStage::Scale);
  Press(tutorial->Move);
  EXPECT_EQ(tutorial->stage(), PlacementStage::MoveSides);
  EXPECT_EQ(belts->IndicatorText->text, "Drag the Cube\nto Move it");
  // Going back takes the listeners off the later buttons, so a finished step that was undone
  // cannot be jumped to until Play reaches it again.
  EXPECT_EQ(tutorial->Scale->onClick.listenerCount(), 0);
  EXPECT_EQ(tutorial->Rotate->onClick.listenerCount(), 0);
  Press(tutorial->Scale);
  Press(tutorial->Rotate);
  EXPECT_EQ(tutorial->stage(), PlacementStage::MoveSides) << "steps ahead do nothing";
  // Entering a stage again must not stack listeners: with two on Play, a single click would be
  // handled twice and could skip a stage.
  for (int i = 0; i < 5; ++i) Press(tutorial->Move);
  EXPECT_EQ(tutorial->Move->onClick.listenerCount(), 1);
  EXPECT_EQ(tutorial->Play->onClick.listenerCount(), 1);
  EXPECT_EQ(tutorial->stage(), PlacementStage::MoveSides);

  // From MoveSides, three presses pass MoveUpDown and Scale and end at Rotate.
  Press(tutorial->Play);
  Press(tutorial->Play);
  Press(tutorial->Play);
  ASSERT_EQ(tutorial->stage(), PlacementStage::Rotate);
  Press(tutorial->Scale);
  EXPECT_EQ(tutorial->stage(), PlacementStage::Scale) << "a finished step opens again";
  EXPECT_EQ(PlayText(), "Next");
}

TEST_F(GuidedPlacement, PlaceStartsThePlacementOverInAFreshScene) {
  FindTheTable();
  Press(tutorial->Play);
  // A handle taken before the reload can tell that its object is gone, which the raw pointer in
  // the fixture cannot.
  const engine::Handle<ProgressionController> old(tutorial);
  Press(tutorial->Place);
  e.Step();
  ASSERT_NE(ProgressionController::Instance, nullptr);
  EXPECT_FALSE(old) << "the scene was loaded anew";
  EXPECT_EQ(ProgressionController::Instance->stage(), PlacementStage::Place);
  EXPECT_EQ(ARGamePlaneManager::Instance, manager) << "the manager lives on";
  AnswerTheWarning();  // the fresh scene greets the player again
  FindTheTable();
  EXPECT_EQ(ProgressionController::Instance->stage(), PlacementStage::MoveSides);
  EXPECT_EQ(ScenesNamed("AR"), 1);
}

// The first set moves the belt by -0.1 along its axes and the second by +0.1, while RotateRight
// turns it the same way in both, 5 degrees a press.
TEST(BeltButtons, MovesFollowTheBeltsOwnAxesWithOppositeSignsForTheTwoSets) {
  engine::Engine e;
  auto& belt = engine::GameObject::Create("Belt");
  auto& controller = engine::GameObject::Create("Controller").AddComponent<ARBeltController>();
  controller.Belt = engine::Handle<engine::GameObject>(belt);
  auto& other = engine::GameObject::Create("Other").AddComponent<MoveObjectWithUI>();
  other.Belt = engine::Handle<engine::GameObject>(belt);

  controller.MoveRight();
  EXPECT_NEAR(belt.transform().position().x, -0.1f, 1e-6f);
  other.MoveRight();
  EXPECT_NEAR(belt.transform().position().x, 0.0f, 1e-6f) << "the two sets undo each other";
  controller.MoveUp();
  EXPECT_NEAR(belt.transform().position().z, -0.1f, 1e-6f);
  other.MoveUp();
  EXPECT_NEAR(belt.transform().position().z, 0.0f, 1e-6f);

  // After 18 presses of 5 degrees the belt's right axis points along -z, so MoveLeft, which adds
  // 0.1 along that axis, changes z and leaves x at 0.
  for (int i = 0; i < 18; ++i) controller.RotateRight();  // 90 degrees
  controller.MoveLeft();
  EXPECT_NEAR(belt.transform().position().z, -0.1f, 1e-5f) << "along the turned right axis";
  EXPECT_NEAR(belt.transform().position().x, 0.0f, 1e-5f);
  // 54 presses add 270 degrees to the 90 already turned, which makes 360 and brings forward back
  // to +z.
  for (int i = 0; i < 54; ++i) other.RotateRight();
  EXPECT_NEAR(belt.transform().forward().z, 1.0f, 1e-4f) << "72 presses make a full circle";
  other.RotateLeft();
  // One press back from the full circle reads as 355, not -5.
  EXPECT_NEAR(belt.transform().eulerAngles().y, 355.0f, 1e-2f);
  controller.SetStatic();
  EXPECT_TRUE(belt.isStatic);
}

}  // namespace
}  // namespace game::testing
