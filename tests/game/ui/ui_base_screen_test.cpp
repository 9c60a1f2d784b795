// Showing and hiding screens, and the small UI behaviours: spinner and touch-hint picture.
#include "game/ui/ui_base_screen.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "game/ui/input_image_handler.h"
#include "game/ui/spinner.h"

namespace game {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the engine already exists when the
  // canvas and the screen are made.
  ScreenTest() {
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Canvas");
    engine::RectTransform& rect =
        engine::UIBuilder::CreateRect(canvas.transform(), "Screen", engine::UILayout::Fill());
    // A starting offset other than zero lets the tests tell a Show that places the screen at zero
    // from one that restores the position it had before Hide.
    rect.anchoredPosition = {12, 34};
    screen = &rect.gameObject().AddComponent<UIBaseScreen>();
  }
  engine::Engine e;
  UIBaseScreen* screen = nullptr;
};

TEST_F(ScreenTest, ShowAndHideMoveTheScreenAndRunTheirCallbackOnce) {
  int done = 0;
  screen->Hide([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(screen->IsVisible());
  EXPECT_FALSE(screen->gameObject().activeSelf());
  EXPECT_EQ(screen->RectTransform()->anchoredPosition, UIBaseScreen::OutOfBounds());
  // The hiding place follows the screen size: a screen of 800 by 600 would put it at 3200, 2400.
  EXPECT_EQ(UIBaseScreen::OutOfBounds(), (engine::Vector2{4 * e.screenSize().x, 4 * e.screenSize().y}));

  screen->Hide([&] { ++done; });  // hiding a hidden screen repeats the steps
  EXPECT_EQ(done, 2);
  screen->Show([&] { ++done; });
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(screen->IsVisible());
  EXPECT_TRUE(screen->gameObject().activeSelf());
  EXPECT_EQ(screen->RectTransform()->anchoredPosition, (engine::Vector2{0, 0}));
  screen->Show();  // no callback is fine
}

TEST_F(ScreenTest, VisibleFromCreationEvenWhenItsObjectStartsInactive) {
  engine::GameObject& object = engine::GameObject::Create("Inactive");
  // The object is switched off before the component is added, so a visibility flag copied from the
  // object's active state would come out false here.
  object.SetActive(false);
  auto& inactive = object.AddComponent<UIBaseScreen>();
  EXPECT_TRUE(inactive.IsVisible());
  inactive.SetVisibility(false);
  EXPECT_FALSE(inactive.IsVisible());
  inactive.SetVisibility(true);
  EXPECT_TRUE(object.activeSelf());
}

TEST(SpinnerTest, TurnsADegreeAFrameAboutItsOwnZ) {
  // The virtual clock steps a thirtieth of a second a frame, so one game second is about 30 frames
  // and, at a degree each, about 30 degrees.
  engine::Engine e(std::make_unique<engine::VirtualClock>(1.0 / 30.0));
  engine::GameObject& object = engine::GameObject::Create("Spinner");
  object.transform().SetLocalEulerAngles({0, 90, 0});
  object.AddComponent<Spinner>();
  e.RunGameSeconds(1.0);
  const float turned =
      engine::Quaternion::Angle(engine::Quaternion::Euler(0, 90, 0), object.transform().localRotation());
  // The tolerance admits one frame more or less, so 29 and 31 degrees also pass.
  EXPECT_NEAR(turned, 30.0f, 1.01f);
  EXPECT_NEAR(object.transform().localEulerAngles().y, 90.0f, 0.01f);
  object.SetActive(false);
  // The rotation is compared exactly afterwards: ten frames on an inactive object must not turn it
  // at all.
  const engine::Quaternion held = object.transform().localRotation();
  e.RunFrames(10);
  EXPECT_EQ(object.transform().localRotation(), held);
}

TEST(InputImageHandlerTest, HiddenFromItsStartAndSwitchedByItsCalls) {
  engine::Engine e;
  engine::GameObject& picture = engine::GameObject::Create("InputImage");
  auto& handler = engine::GameObject::Create("Handler").AddComponent<InputImageHandler>();
  handler.InputImage = engine::Handle<engine::GameObject>(&picture);
  EXPECT_EQ(InputImageHandler::Instance, nullptr);  // not before it starts
  e.Step();
  EXPECT_EQ(InputImageHandler::Instance, &handler);
  EXPECT_FALSE(picture.activeSelf());
  // Switching on twice must be harmless, and a single switch off must still be enough: the calls
  // are not counted.
  handler.TurnInputImageOn();
  handler.TurnInputImageOn();
  EXPECT_TRUE(picture.activeSelf());
  handler.TurnInputImageOff();
  EXPECT_FALSE(picture.activeSelf());
}

}  // namespace
}  // namespace game
