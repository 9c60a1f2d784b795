#include "game/ui/game_dialogs.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/sound_manager.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"

namespace game {

namespace {

void SetBackPanel(UIPopup& popup, bool on) {
  if (engine::GameObject* back = popup.BackPanel.get()) back->SetActive(on);
}

// Whether the shooter ignores presses; a game without a shooter has no throws to hold.
bool ThrowsHeld() {
  return !ShootScriptMultiplayer::Instance || ShootScriptMultiplayer::Instance->isPaused;
}
void HoldThrows(bool held) {
  if (ShootScriptMultiplayer::Instance) ShootScriptMultiplayer::Instance->isPaused = held;
}

void StartTrackingWatch() {
  if (ARGamePlaneManager::Instance)
    engine::Start(ARGamePlaneManager::Instance->CheckTrackingDistance(), "CheckTrackingDistance");
}

engine::Task<> StartTrackingWatchAfter(int delayMs) {
  co_await engine::Delay(delayMs);
  StartTrackingWatch();
}

}  // namespace

const char* GameDialogs::ToText(Cover cover) {
  switch (cover) {
    case Cover::None:
      return "None";
    case Cover::Pause:
      return "Pause";
    case Cover::TrackingLost:
      return "TrackingLost";
    case Cover::TrackingLostOverPause:
      return "TrackingLostOverPause";
  }
  return "?";
}

void GameDialogs::SetCover(Cover next) {
  if (next == cover_) return;
  engine::Log::Debug(std::string("Game dialogs ") + ToText(cover_) + " -> " + ToText(next));
  cover_ = next;
}

void GameDialogs::Present(std::function<void()> present) {
  if (PauseUp()) {
    underThePause_ = std::move(present);  // "Return" brings it
    return;
  }
  waiting_ = std::move(present);
  if (IsTrackingLostShown()) return;
  waiting_();
}

void GameDialogs::Clear() {
  waiting_ = nullptr;
  underThePause_ = nullptr;
  // The popup goes with the game, the tracking-lost dialog too: nothing covers the next game's.
  if (UIPopup* popup = ui_.PopupScreen.get()) SetBackPanel(*popup, false);
  SetCover(Cover::None);
}

// ---- pause ----

void GameDialogs::OpenPause() {
  // The tracking-lost dialog is answered first; a second press of pause changes nothing.
  if (cover_ != Cover::None) return;
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  ui_.SetButtonPerAR(ui_.RePositionConveyorButton);
  ui_.SetButtonPerAR(ui_.DisableARButton);
  popup->Show();
  engine::Time::SetTimeScale(0);
  if (SoundManager::Instance) SoundManager::Instance->StopAllSounds();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  SetCover(Cover::Pause);
  underThePause_ = waiting_;
  engine::Handle<UIManager> ui(&ui_);
  waiting_ = [ui] {
    if (ui) ui->Dialogs().PresentPause();
  };
  PresentPause();
}

void GameDialogs::PresentPause() {
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  engine::Handle<UIManager> ui(&ui_);
  // The normal layout: a tracking-lost dialog may have switched its labels off.
  popup->ShowMessage("Pause", "Please return to the game",
                     PopupButton{"Quit to menu",
                                 [ui] {
                                   if (ui) ui->QuitToMenu(true);
                                 }},
                     PopupButton{"Return", [ui] {
                                   engine::Time::SetTimeScale(1);
                                   if (MainControllerMultiplayer::Instance)
                                     MainControllerMultiplayer::Instance->Unpause();
                                   if (SoundManager::Instance)
                                     SoundManager::Instance->PlayConveyorBackgroundSound();
                                   if (ui) ui->Dialogs().AnswerPause();
                                 }});
}

void GameDialogs::AnswerPause() {
  ui_.HideButton(ui_.RePositionConveyorButton);
  ui_.HideButton(ui_.DisableARButton);
  ui_.HidePopup();
  SetCover(cover_ == Cover::TrackingLostOverPause ? Cover::TrackingLost : Cover::None);
  // Paused over an objective: it comes back, and throws wait for its answer again.
  waiting_ = std::move(underThePause_);
  underThePause_ = nullptr;
  if (waiting_) {
    HoldThrows(true);
    waiting_();
  }
}

bool GameDialogs::ReturnFromPause() {
  if (!IsPauseShown()) return false;
  UIPopup* popup = ui_.PopupScreen.get();
  engine::Button* back = popup ? popup->ButtonSecondary.get() : nullptr;
  return back && back->IsInteractable() && back->Click();
}

// ---- tracking lost ----

void GameDialogs::ShowTrackingLost() {
  if (IsTrackingLostShown()) return;  // another watch has already said so
  UIPopup* popup = ui_.PopupScreen.get();
  if (!popup) return;
  popup->DisableAllElements();
  SetBackPanel(*popup, true);
  popup->SetSingleOption(false).SetTitle("AR Tracking Lost");
  throwsHeldBeforeTrackingLost_ = ThrowsHeld();
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Pause();
  engine::Handle<UIManager> ui(&ui_);
  popup->SetPrimary("Disable AR", [ui] {
    if (ui) ui->Dialogs().AnswerTrackingLost(true);
  });
  popup->SetSecondary("Cancel", [ui] {
    if (ui) ui->Dialogs().AnswerTrackingLost(false);
  });
  popup->SetNoContentPopup();
  popup->Show();
  if (popup->IsVisible()) {
    SetCover(cover_ == Cover::Pause ? Cover::TrackingLostOverPause : Cover::TrackingLost);
    return;
  }
  // Refused over the main menu: nothing waits for an answer, so the watch starts again shortly
  // and the backdrop goes.
  SetBackPanel(*popup, false);
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
  HoldThrows(throwsHeldBeforeTrackingLost_);
  engine::Start(StartTrackingWatchAfter(kTrackingRetryMs), "CheckTrackingDistance");
}

void GameDialogs::AnswerTrackingLost(bool disableAR) {
  if (disableAR) {
    ui_.HideButton(ui_.DisableARButton);
    ui_.HideButton(ui_.RePositionConveyorButton);
    if (ARGamePlaneManager* ar = ARGamePlaneManager::Instance) ar->DisableAR();  // the watch ends with AR
  }
  if (UIPopup* popup = ui_.PopupScreen.get()) SetBackPanel(*popup, false);
  ui_.HidePopup();
  SetCover(cover_ == Cover::TrackingLostOverPause ? Cover::Pause : Cover::None);
  if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->Unpause();
  // A dialog that was up, or came meanwhile, is shown again and keeps the throws waiting.
  HoldThrows(throwsHeldBeforeTrackingLost_ || waiting_);
  if (waiting_) waiting_();
  // "Cancel" watches on; after "Disable AR" there is no phone to watch.
  if (!disableAR) StartTrackingWatch();
}

}  // namespace game
