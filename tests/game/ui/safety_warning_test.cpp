// The safety warning greets the player through the native-dialog interface.
#include "game/ui/safety_warning_popup.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/ar/ar_session.h"
#include "platform/dialogs/dialogs_fake.h"

namespace game {
namespace {

using platform::DialogOptions;
using platform::RecordingDialogService;
using platform::SetDialogService;

// Uninstalls the dialog service when the scope ends, also when a failed ASSERT returns early; the
// recording service would otherwise stay installed for the tests that follow. Each test declares
// it first, so it is destroyed last, after the engine.
struct ServiceReset {
  ~ServiceReset() { SetDialogService(nullptr); }
};

TEST(SafetyWarningTest, SafetyWarningShowsOnEveryStartAndOkayLogs) {
  ServiceReset reset;
  auto recording = std::make_shared<RecordingDialogService>();
  SetDialogService(recording);
  engine::Engine e;
  engine::LogCapture log;
  engine::GameObject& host = engine::GameObject::Create("Warning");
  host.AddComponent<SafetyWarningPopup>();
  e.Step();
  // An ASSERT rather than an EXPECT, since the next line indexes the list and an empty one must
  // end the test here.
  ASSERT_EQ(recording->shown().size(), 1u);
  const DialogOptions& options = recording->shown()[0];
  EXPECT_EQ(options.title, "Warning");
  EXPECT_EQ(options.message,
            "This app is best used with a parent nearby, and be sure to watch for hazards in the natural "
            "world around "
            "you!");
  ASSERT_EQ(options.buttons.size(), 1u);
  EXPECT_EQ(options.buttons[0].caption, "Okay");
  e.RunFrames(5);  // the game runs on behind it
  EXPECT_TRUE(recording->Press("Okay"));
  EXPECT_TRUE(log.Contains("Okay button pressed", engine::LogLevel::Info));
  EXPECT_EQ(recording->openCount(), 0);
  // The first press closed the dialog, so a second finds none open and reports false.
  EXPECT_FALSE(recording->Press("Okay"));

  host.AddComponent<SafetyWarningPopup>();  // a second start, a second warning
  e.Step();
  EXPECT_EQ(recording->shown().size(), 2u);
}

TEST(SafetyWarningTest, TheWarningHoldsTheScanOutOfSightUntilItIsAnswered) {
  ServiceReset reset;
  auto recording = std::make_shared<RecordingDialogService>();
  SetDialogService(recording);
  engine::Engine e;
  auto& session = engine::GameObject::Create("Session").AddComponent<platform::ARSession>();
  engine::GameObject::Create("Warning").AddComponent<SafetyWarningPopup>().Session = session;
  e.Step();
  // The cover belongs to the session handed to the popup through its Session field; the popup in
  // the test above runs without one.
  EXPECT_TRUE(session.pictureCovered());
  ASSERT_TRUE(recording->Press("Okay"));
  // Pressing the button lifts the cover at once, with no further frame in between.
  EXPECT_FALSE(session.pictureCovered());
}

}  // namespace
}  // namespace game
