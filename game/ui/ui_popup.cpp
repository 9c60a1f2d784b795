/*
 * Drives one shared popup by switching its scene elements on and off and swapping the actions
 * behind its two buttons. Start() adds the click listeners once, and they read OnPrimary and
 * OnSecondary at each click, so a new dialog needs no new listener. ShowMessage(), ShowWaiting()
 * and ShowQuestion() lay out and show in one call; the other setters leave showing to the caller.
 * Elements keep their state between dialogs, so a layout has to turn off what an earlier one
 * turned on.
 */
#include "game/ui/ui_popup.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/multiplayer/room_name_generator.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"

namespace game {

namespace {

template <class T>
void SetOn(const engine::Handle<T>& element, bool on) {
  if (auto* e = element.get()) e->gameObject().SetActive(on);
}

// A GameObject is switched directly, with no owner to ask. This non-template overload wins over
// the template above for such handles, so callers write SetOn() alike for both kinds.
void SetOn(const engine::Handle<engine::GameObject>& element, bool on) {
  if (auto* e = element.get()) e->SetActive(on);
}

void SetCaption(const engine::Handle<engine::Button>& button, const std::string& text) {
  if (auto* b = button.get())
    if (auto* caption = b->caption()) caption->text = text;
}

void PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->PlayButtonClickSound();
}

}  // namespace

// Seven significant digits with trailing zeros dropped: 12.5 gives "12.5", and 12345678 gives
// "1.234568e+07". The longest result is well below 32 characters.
std::string UIPopup::FormatGeneral(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

void UIPopup::Start() {
  // The first frame's default look; a dialog laid out before that frame keeps its own buttons.
  if (!buttonsLaidOut_) {
    SetOn(WaitingSpinner, true);
    SetOn(ButtonSecondary, false);
  }
  // The buttons may outlive the popup in a scene being torn down, so they hold a handle.
  engine::Handle<UIPopup> self(this);
  if (auto* b = ButtonPrimary.get())
    b->onClick.AddListener([self] {
      if (!self) return;
      if (Action action = self->OnPrimary) action();  // a copy: the action may replace itself
      // Uses nothing of the popup, so it can still run after an action that destroyed it. A button
      // without an action makes the sound too.
      PlayClick();
    });
  if (auto* b = ButtonSecondary.get())
    b->onClick.AddListener([self] {
      if (!self) return;
      if (Action action = self->OnSecondary) action();
      PlayClick();
    });
}

UIPopup& UIPopup::ShowMessage(const std::string& title, const std::string& text,
                              std::optional<PopupButton> primary, std::optional<PopupButton> secondary) {
  Hide();
  SetNormalPopup();
  SetMessage(title, text);
  if (primary) SetPrimary(primary->caption, std::move(primary->onClick));
  if (secondary) SetSecondary(secondary->caption, std::move(secondary->onClick));
  // Moving onClick out leaves the optionals engaged, so they still tell which buttons were asked
  // for. This comes after SetSecondary(), which switches its button on: a secondary without a
  // primary ends up hidden by SetNoButton().
  if (primary)
    SetSingleOption(!secondary);
  else
    SetNoButton();
  Show();
  return *this;
}

UIPopup& UIPopup::ShowWaiting(const std::string& title) {
  SetMessage(title, "").SetWaitingMode().SetNoContentPopup();
  SetOn(Note, false);
  SetOn(InputField, false);  // a wait asks nothing
  Show();
  return *this;
}

UIPopup& UIPopup::ShowQuestion(const std::string& title, const std::string& initial, const std::string& note,
                               PopupButton confirm, std::optional<PopupButton> cancel) {
  // ShowMessage() resets to the normal layout, which hides the field and shows the content, so the
  // switches below have to come after it.
  ShowMessage(title, "", std::move(confirm), std::move(cancel));
  SetOn(ContentLabel, false);
  SetOn(ContentPanel, false);
  if (engine::InputField* field = InputField.get()) {
    // The password layout leaves this same field set to Password, so each question sets the type
    // back.
    field->contentType = engine::InputContentType::Standard;  // a name, not a secret
    field->SetText(initial);
  }
  SetOn(InputField, true);
  return SetNote(note);
}

UIPopup& UIPopup::SetNote(const std::string& text) {
  if (engine::Text* note = Note.get()) note->text = text;
  SetOn(Note, !text.empty());
  return *this;
}

// Undoes the note, stage-summary and input layouts. Buttons and spinner stay as they are;
// SetSingleOption() or SetNoButton() decides those.
UIPopup& UIPopup::SetNormalPopup() {
  SetOn(Note, false);
  SetOn(TitleLabel, true);
  SetOn(ContentLabel, true);
  SetOn(ContentPanel, true);
  SetOn(StageSummaryTextPanel, false);
  SetOn(BonusPanel, false);
  SetOn(InputField, false);
  return *this;
}

UIPopup& UIPopup::SetMessage(const std::string& title, const std::string& text) {
  if (auto* t = TitleLabel.get()) t->text = title;
  if (auto* c = ContentLabel.get()) c->text = text;
  return *this;
}

UIPopup& UIPopup::SetTitle(const std::string& titleText) {
  if (auto* t = TitleLabel.get()) t->text = titleText;
  SetOn(TitleLabel, true);
  return *this;
}

UIPopup& UIPopup::SetPrimary(const std::string& text, Action onClick) {
  OnPrimary = std::move(onClick);
  SetCaption(ButtonPrimary, text);
  PlayClick();
  return *this;
}

// Switches the secondary button on before laying out, because LayOutButtons() reads its active
// flag to place the primary. The primary itself isn't switched on here.
UIPopup& UIPopup::SetSecondary(const std::string& text, Action onClick) {
  buttonsLaidOut_ = true;
  OnSecondary = std::move(onClick);
  SetCaption(ButtonSecondary, text);
  SetOn(ButtonSecondary, true);
  LayOutButtons();
  PlayClick();
  return *this;
}

UIPopup& UIPopup::SetSingleOption(bool singleOption) {
  buttonsLaidOut_ = true;
  SetOn(ButtonPrimary, true);
  SetOn(ButtonSecondary, !singleOption);
  SetOn(WaitingSpinner, false);
  LayOutButtons();
  return *this;
}

UIPopup& UIPopup::SetWaitingSingleOption() {
  buttonsLaidOut_ = true;
  SetOn(ButtonPrimary, true);
  SetOn(ButtonSecondary, false);
  SetOn(WaitingSpinner, true);
  LayOutButtons();
  return *this;
}

UIPopup& UIPopup::SetNoButton() {
  buttonsLaidOut_ = true;
  SetOn(ButtonPrimary, false);
  SetOn(ButtonSecondary, false);
  SetOn(WaitingSpinner, false);
  return *this;
}

UIPopup& UIPopup::SetWaitingMode() {
  buttonsLaidOut_ = true;
  engine::Log::Warning("SetWaitingMode");
  SetOn(WaitingSpinner, true);
  SetOn(ButtonPrimary, false);
  SetOn(ButtonSecondary, false);
  return *this;
}

UIPopup& UIPopup::SetNoContentPopup() {
  SetOn(ContentPanel, false);
  return *this;
}

// Replaces title and content with the two value texts, so (12.5, 3) reads "12.5" and "3". It
// neither picks buttons nor shows the popup.
UIPopup& UIPopup::SetStageSummary(float timeBonus, int wrongProps) {
  SetOn(Note, false);
  SetOn(TitleLabel, false);
  SetOn(ContentLabel, false);
  SetOn(ContentPanel, false);
  SetOn(StageSummaryTextPanel, true);
  SetOn(BonusPanel, true);
  if (auto* t = TimeBonusValueText.get()) t->text = FormatGeneral(timeBonus);
  if (auto* t = WrongItemsCollectedValueText.get()) t->text = std::to_string(wrongProps);
  return *this;
}

UIPopup& UIPopup::SetGetPasswordPopup(Action onComplete) {
  SetOn(Note, false);
  SetOn(TitleLabel, true);
  if (engine::InputField* field = InputField.get()) field->contentType = engine::InputContentType::Password;
  SetOn(InputField, true);
  SetOn(ContentLabel, false);
  SetOn(ContentPanel, false);
  SetOn(StageSummaryTextPanel, false);
  SetOn(BonusPanel, false);
  SetSingleOption(true);
  engine::Handle<UIPopup> self(this);
  return SetPrimary("Confirm", [self, onComplete = std::move(onComplete)] {
    if (!self) return;
    // The typed password leaves the field as soon as it is read; only the server keeps it.
    const std::string password = self->TakeInputText();
    // The room is requested before onComplete runs, and onComplete runs even when there is no UI
    // manager or DoCreateRoom to ask.
    if (UIManager* ui = UIManager::Instance; ui && ui->DoCreateRoom)
      ui->DoCreateRoom(RoomNameGenerator::GenerateRoomName(), password);
    if (onComplete) onComplete();
  });
}

// Marking the buttons as laid out keeps a later Start() from turning the spinner back on.
UIPopup& UIPopup::DisableAllElements() {
  buttonsLaidOut_ = true;
  SetOn(ButtonPrimary, false);
  SetOn(ButtonSecondary, false);
  SetOn(ContentLabel, false);
  SetOn(TitleLabel, false);
  SetOn(WaitingSpinner, false);
  SetOn(InputField, false);
  SetOn(StageSummaryTextPanel, false);
  SetOn(BonusPanel, false);
  SetOn(TimeBonusValueText, false);
  SetOn(WrongItemsCollectedValueText, false);
  SetOn(Note, false);
  return *this;
}

// The first call records the primary's x as the scene placed it, before it is moved here;
// recording again after a move to 0 would lose that place. With a scene x of -120, a lone button
// goes to 0 and returns to -120 once the secondary is on. Callers switch the secondary first,
// since its active flag picks the case.
void UIPopup::LayOutButtons() {
  engine::Button* primary = ButtonPrimary.get();
  auto* rect = primary ? primary->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  if (!primaryPlaceKnown_) {
    primaryPairedX_ = rect->anchoredPosition.x;
    primaryPlaceKnown_ = true;
  }
  engine::Button* secondary = ButtonSecondary.get();
  const bool paired = secondary && secondary->gameObject().activeSelf();
  rect->anchoredPosition.x = paired ? primaryPairedX_ : 0;
}

// Copies the text before the field is emptied. A missing field gives an empty string, the same as
// one left blank.
std::string UIPopup::TakeInputText() {
  std::string text = GetInputText();
  if (auto* field = InputField.get()) field->SetText("");
  SetOn(InputField, false);
  return text;
}

std::string UIPopup::GetInputText() const {
  auto* field = InputField.get();
  return field ? field->text() : std::string();
}

// A refused call drops onComplete without running it, while texts, buttons and actions set
// beforehand stay in place.
void UIPopup::Show(Action onComplete) {
  UIManager* manager = UIManager::Instance;
  if (manager && manager->MainMenuScreen && manager->MainMenuScreen->IsVisible()) {
    engine::Log::Info("Menu Is Visible");
    return;
  }
  UIBaseScreen::Show(std::move(onComplete));
}

}  // namespace game
