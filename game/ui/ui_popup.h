// The game's one general-purpose dialog: title, content, two buttons, a waiting spinner, a
// password input and the stage-summary layout. Callers pick a layout and set texts and actions
// through chainable setters, then show it. Button actions are looked up at click time, so setting
// a new one replaces the old.
#pragma once

#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace game {

// A button of a message: its caption and what a click does.
struct PopupButton {
  std::string caption;
  UIBaseScreen::Action onClick;
};

class UIPopup : public UIBaseScreen {
 public:
  Action OnPrimary;
  Action OnSecondary;

  // Configured elements.
  engine::Handle<engine::Button> ButtonPrimary;
  engine::Handle<engine::Button> ButtonSecondary;
  engine::Handle<engine::Text> ContentLabel;
  // A line under the content for what the player should know besides (the objective's goal).
  engine::Handle<engine::Text> Note;
  engine::Handle<engine::Text> TitleLabel;
  engine::Handle<engine::Image> WaitingSpinner;
  engine::Handle<engine::GameObject> ContentPanel;
  engine::Handle<engine::InputField> InputField;  // outside ContentPanel: the password layout hides the panel
  engine::Handle<engine::GameObject> StageSummaryTextPanel;
  engine::Handle<engine::GameObject> BonusPanel;
  engine::Handle<engine::Text> TimeBonusValueText;
  engine::Handle<engine::Text> WrongItemsCollectedValueText;
  engine::Handle<engine::GameObject> BackPanel;

  // A message in the normal layout: title, text and one button in the middle, two side by side,
  // or none (a message the player only reads). Shown at once, unless the main menu is up.
  UIPopup& ShowMessage(const std::string& title, const std::string& text, std::optional<PopupButton> primary,
                       std::optional<PopupButton> secondary = std::nullopt);
  // A wait under way: the title over the spinner, no text, no button.
  UIPopup& ShowWaiting(const std::string& title);

  UIPopup& SetNormalPopup();
  UIPopup& SetMessage(const std::string& title, const std::string& text);
  UIPopup& SetTitle(const std::string& titleText);
  UIPopup& SetPrimary(const std::string& text, Action onClick);
  UIPopup& SetSecondary(const std::string& text, Action onClick);
  UIPopup& SetSingleOption(bool singleOption);
  UIPopup& SetWaitingSingleOption();
  UIPopup& SetNoButton();
  UIPopup& SetWaitingMode();
  UIPopup& SetNoContentPopup();
  UIPopup& SetStageSummary(float timeBonus, int wrongProps);
  // Asks for a line of plain text: the title, the field holding `initial`, `note` under it, and
  // the buttons; the answer is read with TakeInputText.
  UIPopup& ShowQuestion(const std::string& title, const std::string& initial, const std::string& note,
                        PopupButton confirm, std::optional<PopupButton> cancel = std::nullopt);
  // The note line, shown with `text` until the next layout; empty hides it.
  UIPopup& SetNote(const std::string& text);
  // Asks for a room password; "Confirm" creates a room with a generated name and that password.
  UIPopup& SetGetPasswordPopup(Action onComplete);
  UIPopup& DisableAllElements();
  std::string GetInputText() const;
  // The typed text, read once and gone: the field is emptied and hidden.
  std::string TakeInputText();

  // Refused, with "Menu Is Visible", while the main menu is shown.
  void Show(Action onComplete = nullptr) override;

  void Start() override;

  // The general decimal form of a float: shortest, up to seven significant digits.
  static std::string FormatGeneral(float value);

 private:
  // A lone primary button sits in the middle; beside the secondary it keeps its own place.
  void LayOutButtons();
  float primaryPairedX_ = 0;
  bool primaryPlaceKnown_ = false;
  bool buttonsLaidOut_ = false;  // a setter has chosen which buttons show
};

}  // namespace game
