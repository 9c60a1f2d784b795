// The debug overlay's GUI commands reach the renderer at screen positions, and its buttons take
// clicks from the same input queue the window fills.
#include "engine/render/gui_overlay.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gui/gui_recorder.h"
#include "engine/input/input_simulator.h"

namespace engine {
namespace {

class OverlayProbe : public Component {
 public:
  void OnGUI() override {
    GUI::skin().label.fontSize = 30;
    GUI::Label({10, 10, 300, 40}, "Gyro: (0, 0, 0)");
    if (GUI::Button({10, 600, 200, 100}, "Recalibrate")) ++clicks;
  }
  int clicks = 0;
};

class GUIOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.guiEnabled = true;
    engine.SetScreenSize({1280, 720});
    probe = &GameObject::Create("Overlay").AddComponent<OverlayProbe>();
  }
  std::vector<GUIDrawItem> Items(Vector2 pointer) {
    GUIRecorder& gui = engine.Module<GUIRecorder>();
    return LayOutGUI(gui.commands, 720, pointer, gui.pressed);
  }
  Engine engine;
  OverlayProbe* probe = nullptr;
};

TEST_F(GUIOverlayTest, CommandsAreFlippedIntoScreenPixelsInCallOrder) {
  engine.Step();
  std::vector<GUIDrawItem> items = Items({-1, -1});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, GUICommandKind::Label);
  EXPECT_EQ(items[0].text, "Gyro: (0, 0, 0)");
  EXPECT_EQ(items[0].fontSize, 30);
  // 10 px from the top of a 720 px screen, 40 px tall: its bottom edge is 670 px up.
  EXPECT_EQ(items[0].rect, (ScreenRect{10, 670, 300, 40}));
  EXPECT_EQ(items[1].kind, GUICommandKind::Button);
  EXPECT_EQ(items[1].rect, (ScreenRect{10, 20, 200, 100}));
  EXPECT_FALSE(items[1].hovered);
  EXPECT_FALSE(items[1].pressed);
  EXPECT_FALSE(items[0].hovered) << "labels never light up";
}

TEST_F(GUIOverlayTest, AClickThroughTheInputQueuePressesTheButtonOnce) {
  InputSimulator pointer;
  const Vector2 onButton{100, 70};  // screen pixels, bottom-left origin: inside the button
  pointer.Press(onButton);
  engine.Step();
  std::vector<GUIDrawItem> held = Items(onButton);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_TRUE(held[1].hovered);
  EXPECT_TRUE(held[1].pressed);
  EXPECT_EQ(probe->clicks, 0);

  pointer.Release();
  engine.Step();
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_FALSE(Items(onButton)[1].pressed);
  engine.RunFrames(3);
  EXPECT_EQ(probe->clicks, 1);
}

TEST_F(GUIOverlayTest, APressOffTheButtonDoesNotClickIt) {
  InputSimulator pointer;
  pointer.Press({600, 400});
  engine.Step();
  pointer.Move({100, 70});
  pointer.Release();
  engine.RunFrames(2);
  EXPECT_EQ(probe->clicks, 0);
}

}  // namespace
}  // namespace engine
