// Native dialogs on the desktop: the on-screen overlay.
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"

namespace platform {
namespace {

// Restores the default service even when an ASSERT leaves the test early. Declared ahead of the
// engine, it is destroyed after it.
struct ServiceReset {
  ~ServiceReset() { SetDialogService(nullptr); }
};

// Buttons without a caption are skipped. Null means no such button exists, which is how the test
// sees that the dialog has gone.
engine::Button* ButtonCaptioned(const std::string& caption) {
  for (auto* b : engine::FindObjectsOfType<engine::Button>())
    if (b->caption() && b->caption()->text == caption) return b;
  return nullptr;
}

TEST(DialogsTest, OverlayIsModalAndItsButtonClosesItThenCallsBack) {
  ServiceReset reset;
  SetDialogService(nullptr);
  engine::Engine e;
  // A game button right under where the dialog's button appears.
  engine::Canvas& game = engine::UIBuilder::CreateCanvas("Game");
  engine::Button& under =
      engine::UIBuilder::CreateButton(game.transform(), "Under", "Under", engine::UILayout::Fill());
  int underClicks = 0;
  under.onClick.AddListener([&] { ++underClicks; });

  int pressed = 0;
  auto dialog = NativeDialogBuilder("Title", "Body").AddPositiveButton("Okay", [&] { ++pressed; }).Build();
  dialog->Show();
  EXPECT_TRUE(dialog->isShowing());
  engine::Button* okay = ButtonCaptioned("Okay");
  ASSERT_NE(okay, nullptr);

  engine::InputSimulator input;
  // The game's button fills its canvas, so this point lies on it too; the blocker must swallow the
  // tap.
  input.Tap({5, 5});  // on the blocker, off the dialog's button
  e.RunFrames(3);
  EXPECT_EQ(underClicks, 0);
  EXPECT_EQ(pressed, 0);

  input.Tap(engine::RectTransform::ScreenRectOf(okay->gameObject()).center());
  e.RunFrames(3);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(dialog->isShowing());
  EXPECT_EQ(ButtonCaptioned("Okay"), nullptr);
  EXPECT_EQ(underClicks, 0);
  // The same point as the first tap: with the blocker gone it reaches the game's button, and the
  // count goes from 0 to 1.
  input.Tap({5, 5});
  e.RunFrames(3);
  EXPECT_EQ(underClicks, 1);
}

}  // namespace
}  // namespace platform
