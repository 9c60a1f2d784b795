/*
 * Builds and shows a one-button dialog on start; pressing the button only writes a log line.
 */
#include "game/ui/safety_warning_popup.h"

#include "engine/core/log.h"
#include "platform/dialogs/dialogs.h"

namespace game {

void SafetyWarningPopup::Start() {
  platform::NativeDialogBuilder(kTitle, kMessage)
      .AddPositiveButton("Okay", [] { engine::Log::Info("Okay button pressed"); })
      .Build()
      ->Show();
}

}  // namespace game
