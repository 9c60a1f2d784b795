// The dialogs of a game in play, which share the game's one popup: each stage's objective and
// summary, the rate prompt, the pause and the tracking-lost dialog. Two can meet: the pause can be
// opened over an objective, and the tracking-lost dialog can come over any of them. The dialog the
// player still has to answer is kept as a way to show it again, and comes back when the dialog that
// cut in is answered; a dialog that arrives while the pause or the tracking-lost dialog is up waits
// behind it.
#pragma once

#include <functional>

namespace game {

class UIManager;

class GameDialogs {
 public:
  // What covers the game's dialogs.
  enum class Cover { None, Pause, TrackingLost, TrackingLostOverPause };
  static constexpr int kTrackingRetryMs = 1000;

  explicit GameDialogs(UIManager& ui) : ui_(ui) {}

  // Shows a dialog the player must answer, unless the pause or the tracking-lost dialog is up:
  // then it waits and comes when that one is answered.
  void Present(std::function<void()> present);
  // The player has answered the dialog that waited.
  void Answered() { waiting_ = nullptr; }
  // The pause: the game's clock stops. Refused over the tracking-lost dialog or a second time.
  void OpenPause();
  // Answers the pause with "Return", as the player's tap would; false when it is not up.
  bool ReturnFromPause();
  // The phone wandered too far from the belt: the game pauses and the popup offers "Disable AR".
  void ShowTrackingLost();
  // The game is left: no dialog waits any more, and neither the pause nor the tracking-lost
  // dialog covers anything.
  void Clear();

  Cover cover() const { return cover_; }
  static const char* ToText(Cover cover);
  bool IsWaiting() const { return static_cast<bool>(waiting_); }
  bool IsPauseShown() const { return cover_ == Cover::Pause; }
  bool IsTrackingLostShown() const {
    return cover_ == Cover::TrackingLost || cover_ == Cover::TrackingLostOverPause;
  }

 private:
  bool PauseUp() const { return cover_ == Cover::Pause || cover_ == Cover::TrackingLostOverPause; }
  void SetCover(Cover next);
  void PresentPause();
  void AnswerPause();
  void AnswerTrackingLost(bool disableAR);

  UIManager& ui_;
  Cover cover_ = Cover::None;
  std::function<void()> waiting_;        // brings back the dialog the player still has to answer
  std::function<void()> underThePause_;  // the dialog the pause opened over, if any
  bool throwsHeldBeforeTrackingLost_ = false;
};

}  // namespace game
