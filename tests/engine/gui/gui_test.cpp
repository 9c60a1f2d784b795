/*
 * Runs an immediate-mode overlay through engine frames and checks the commands it records and the
 * clicks it counts. With the GUI enabled, each Step calls OnGUI, where a Button call both records
 * its command and answers whether a click was completed in that frame. The fixture feeds the GUI a
 * scripted pointer, set before each Step; the last test uses the simulated mouse.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gui/gui.h"
#include "engine/input/input_simulator.h"

using namespace engine;

namespace {

class Overlay : public Component {
 public:
  void OnGUI() override {
    // Set before the Label call, whose command carries the size in force at that moment.
    GUI::skin().label.fontSize = 30;
    GUI::Label({10, 10, 200, 40}, "score");
    if (GUI::Button({10, 60, 200, 40}, "Recalibrate")) ++clicks;
  }
  int clicks = 0;
};

struct GUITest : ::testing::Test {
  Engine engine;
  GUIPointer pointer;
  Overlay& overlay = engine.scenes().DefaultScene().CreateGameObject("overlay").AddComponent<Overlay>();

  void SetUp() override {
    engine.guiEnabled = true;
    // The source returns a copy of the fixture's pointer each time it is asked, so what Frame
    // assigns is what the next step sees.
    GUI::SetPointerSource([this] { return pointer; });
  }
  void Frame(Vector2 at, bool pressed, bool released) {
    pointer = {at, pressed, released};
    engine.Step();
  }
};

TEST_F(GUITest, RecordsThisFramesCommandsInCallOrder) {
  engine.Step();
  engine.Step();
  const auto& cmds = GUI::commands();
  ASSERT_EQ(cmds.size(), 2u);  // the previous frame's were cleared
  EXPECT_EQ(cmds[0].kind, GUICommandKind::Label);
  EXPECT_EQ(cmds[0].text, "score");
  EXPECT_EQ(cmds[0].fontSize, 30);
  EXPECT_EQ(cmds[1].kind, GUICommandKind::Button);
  EXPECT_EQ(cmds[1].rect, (GUIRect{10, 60, 200, 40}));
}

TEST_F(GUITest, NoGUIPassNoCommands) {
  engine.guiEnabled = false;
  engine.Step();
  EXPECT_TRUE(GUI::commands().empty());
}

TEST_F(GUITest, ButtonClicksOnReleaseAfterAPressOnIt) {
  Frame({50, 70}, true, false);
  EXPECT_EQ(overlay.clicks, 0);
  Frame({50, 70}, false, false);
  // The press is remembered over the frame between, and the release need not be at the same spot:
  // (60, 75) is still inside the button, which spans x 10 to 210 and y 60 to 100.
  Frame({60, 75}, false, true);
  EXPECT_EQ(overlay.clicks, 1);
  Frame({50, 70}, true, true);  // a tap inside one frame
  EXPECT_EQ(overlay.clicks, 2);
}

TEST_F(GUITest, PressOrReleaseOffTheButtonIsNoClick) {
  Frame({50, 70}, true, false);
  Frame({500, 500}, false, true);  // dragged off before letting go
  Frame({500, 500}, true, false);
  Frame({50, 70}, false, true);  // pressed elsewhere, released over it
  Frame({50, 5}, true, true);    // over the label
  EXPECT_EQ(overlay.clicks, 0);
}

TEST(GUIInput, TheDefaultPointerIsTheMouseWithYCountedFromTheTop) {
  Engine engine;
  engine.SetScreenSize({1280, 720});
  engine.guiEnabled = true;
  Overlay& overlay = engine.scenes().DefaultScene().CreateGameObject("overlay").AddComponent<Overlay>();
  InputSimulator input;
  // Input counts y from the bottom and the GUI from the top, so 650 becomes 720 - 650 = 70, inside
  // the button.
  input.Tap({50, 720 - 70});  // the button's rectangle is 60 to 100 pixels from the top
  engine.RunFrames(3);
  EXPECT_EQ(overlay.clicks, 1);
  input.Tap({50, 70});  // 70 pixels from the bottom: below every widget
  engine.RunFrames(3);
  EXPECT_EQ(overlay.clicks, 1);
}

}  // namespace
