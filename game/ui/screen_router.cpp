/*
 * Switches the game between its full screens and keeps the record of which one is up. Views are
 * looked up through the installed function at each change, so an absent one is simply skipped.
 * Leave goes through Show when the record names the screen, and otherwise hides the stray view
 * without touching the record.
 */
#include "game/ui/screen_router.h"

#include <string>

#include "engine/core/log.h"
#include "game/ui/ui_base_screen.h"

namespace game {

const char* ToText(Screen screen) {
  switch (screen) {
    case Screen::None:
      return "None";
    case Screen::MainMenu:
      return "MainMenu";
    case Screen::Login:
      return "Login";
    case Screen::CreateAccount:
      return "CreateAccount";
    case Screen::SelectRegion:
      return "SelectRegion";
    case Screen::Lobby:
      return "Lobby";
    case Screen::JoinRoom:
      return "JoinRoom";
    case Screen::CreateRoom:
      return "CreateRoom";
    case Screen::Room:
      return "Room";
    case Screen::HUD:
      return "HUD";
    case Screen::EndGame:
      return "EndGame";
  }
  return "?";
}

void ScreenRouter::Show(Screen next, Backdrop backdrop) {
  UIBaseScreen* view = next == Screen::None ? nullptr : View(next);
  // Keep resolves to the present state here, so showing the same screen again logs nothing, though
  // its view still gets Show.
  const bool backdropOn = backdrop == Backdrop::Keep ? backdropOn_ : backdrop == Backdrop::On;
  if (next != current_ || backdropOn != backdropOn_)
    engine::Log::Debug(std::string("Screen ") + ToText(current_) + " -> " + ToText(next) +
                       (backdropOn ? " (backdrop)" : ""));
  // The record changes before the views do, so code run by a view's Hide or Show already reads the
  // new screen from Current().
  current_ = next;
  backdropOn_ = backdropOn;
  // Whatever else is up goes first: the popup refuses to come over a visible main menu.
  for (Screen s : kAllScreens)
    if (UIBaseScreen* other = View(s); s != next && other && other->IsVisible()) other->Hide();
  if (view) view->Show();
  if (backdrop != Backdrop::Keep)
    if (UIBaseScreen* panel = View(Screen::None)) backdropOn ? panel->Show() : panel->Hide();
}

void ScreenRouter::Leave(Screen screen) {
  if (current_ == screen) {
    Show(Screen::None);
  } else if (UIBaseScreen* view = View(screen); view && view->IsVisible()) {
    // Up without the router knowing (a scene built it shown): it goes all the same.
    view->Hide();
  }
}

}  // namespace game
