// The UI manager's screens for the room connection: the password prompt, the connection-lost
// dialog, the server going away and a refused room.
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "platform/rooms/disconnect_cause.h"

namespace game {

// Gives the room connection its callbacks into the UI and runs the two popups that a lost host or
// a refused room leads to. The callbacks hold a handle to the manager and test it on each call, so
// one that arrives after the manager is gone does nothing. They are installed only if
// MultiplayerConnect already exists when this runs. A lost host freezes the clock and starts a
// polling wait, which ends in a resumed game or, if the game is over, with just the clock
// restored.
void UIManager::InstallScreenHooks() {
  MultiplayerConnect* connect = MultiplayerConnect::Instance;
  if (!connect) return;
  engine::Handle<UIManager> self(this);
  MultiplayerScreens& screens = connect->screens;
  screens.HideLobbyScreen = [self] {
    if (self) self->router_.Leave(Screen::Lobby);
  };
  screens.HideJoinRoomScreen = [self] {
    if (self) self->router_.Leave(Screen::JoinRoom);
  };
  screens.HasAlreadyTriedToJoinRoom = [self] { return self && self->HasAlreadyTriedToJoinRoom; };
  screens.ClearHasAlreadyTriedToJoinRoom = [self] {
    if (self) self->HasAlreadyTriedToJoinRoom = false;
  };
  // DoGetPass is tested too, because calling an empty std::function throws.
  screens.DoGetPass = [self](const std::string& roomName) {
    if (self && self->DoGetPass) self->DoGetPass(roomName);
  };
  screens.ShowConnectionLost = [self] { return ConnectionLost(self); };
  screens.ShowServerGoingAway = [self](const std::string& message) {
    if (!self) return;
    for (Screen screen : {Screen::Lobby, Screen::JoinRoom, Screen::CreateRoom, Screen::Room})
      self->router_.Leave(screen);
    self->ShowErrorThenMainMenu(message);
  };
  screens.ShowInitialPopup = [self](int stageType) {
    if (self) self->ShowInitialPopup(stageType);
  };
  screens.ShowPreStagePopup = [self](int stageType) {
    if (self) self->ShowPreStagePopup(stageType);
  };
}

// The master's heartbeat stopped: the game pauses until it is back. The wait ends as well when this
// player's game is over (quit to the room, left, game over), and then nothing of it is resumed.
engine::Task<> UIManager::ConnectionLost(engine::Handle<UIManager> self) {
  // The handle is passed by value, so it stays valid in the coroutine across the delays, though
  // the manager behind it may not.
  if (!self) co_return;
  self->SetButtonPerAR(self->RePositionConveyorButton);
  self->SetButtonPerAR(self->DisableARButton);
  UIPopup* popup = self->PopupScreen.get();
  if (popup) popup->Show();
  // Both ways out of the loop below set the scale back to 1; a new exit must do the same or the
  // game stays frozen.
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  if (popup) {
    popup->SetWaitingSingleOption();
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    if (connect && connect->ServerWentAway())
      popup->SetMessage("Server stopped",
                        platform::DisconnectCauseMessage(platform::DisconnectCause::ServerShutdown));
    else
      popup->SetMessage("Connection lost...", "Wait for the game host or exit to menu");
    // In a room game QuitToMenu leads to the Room screen; false skips the advert.
    popup->SetPrimary("Quit to menu", [self] {
      if (self) self->QuitToMenu(false);
    });
    popup->Show();
  }
  for (;;) {
    MultiplayerConnect* connect = MultiplayerConnect::Instance;
    // Tested before MasterConnected, so a host that returns after the game has ended cannot
    // unpause it or restart the belt's sound.
    if (!self || !connect || !connect->IsInGame()) {
      engine::Time::SetTimeScale(1);
      co_return;
    }
    if (connect->MasterConnected) {
      engine::Time::SetTimeScale(1);
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
      if (SoundManager::Instance) SoundManager::Instance->PlayConveyorBackgroundSound();
      self->HideButton(self->RePositionConveyorButton);
      self->HideButton(self->DisableARButton);
      self->HidePopup();
      co_return;
    }
    engine::Log::Error("Master is disconnected");
    // Anything may be destroyed during this delay, so each pass fetches the instances again and
    // the raw popup pointer is not used after it.
    co_await engine::Delay(kConnectionLostPollMs);
  }
}

void UIManager::CreateRoomRefused(const std::string& message) {
  // Without a popup there is no "OK" to lead back, so the lobby opens at once.
  if (!PopupScreen) return router_.Show(Screen::Lobby);
  engine::Handle<UIManager> self(this);
  ShowError(message, [self] {
    if (!self) return;
    self->HidePopup();
    self->router_.Show(Screen::Lobby);
  });
}

}  // namespace game
