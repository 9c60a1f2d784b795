/*
 * Covers the AR session's picture, shows the warning dialog and uncovers the picture on Okay; the
 * callback checks its session handle again, because the session may be gone by then.
 */
#include "game/ui/safety_warning_popup.h"

#include "engine/core/log.h"
#include "platform/dialogs/dialogs.h"

namespace game {

void SafetyWarningPopup::Start() {
  engine::Handle<platform::ARSession> session = Session;
  if (platform::ARSession* s = session.get()) s->CoverPicture();
  platform::NativeDialogBuilder(kTitle, kMessage)
      .AddPositiveButton("Okay",
                         [session] {
                           engine::Log::Info("Okay button pressed");
                           if (platform::ARSession* s = session.get()) s->UncoverPicture();
                         })
      .Build()
      ->Show();
}

}  // namespace game
