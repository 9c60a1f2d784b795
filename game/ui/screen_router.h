// Which of the game's full screens is up. One at a time, or none while the belt and the game's
// dialogs have the screen to themselves; the dim backdrop behind the menus is switched with it.
// Show is the one way to change it: it hides what was up, shows the new screen and logs the change
// at debug level. The popup is not one of these screens: it lies over whichever is up.
#pragma once

#include <functional>

namespace game {

class UIBaseScreen;

enum class Screen {
  None,
  MainMenu,
  Login,
  CreateAccount,
  SelectRegion,
  Lobby,
  JoinRoom,
  CreateRoom,
  Room,
  HUD,
  EndGame,
};
inline constexpr Screen kAllScreens[] = {
    Screen::MainMenu, Screen::Login,      Screen::CreateAccount, Screen::SelectRegion, Screen::Lobby,
    Screen::JoinRoom, Screen::CreateRoom, Screen::Room,          Screen::HUD,          Screen::EndGame};

const char* ToText(Screen screen);

// The backdrop: left as it is, or switched on or off with the screen.
enum class Backdrop { Keep, On, Off };

class ScreenRouter {
 public:
  // Where the screens' objects are found when a change needs them; nullptr for an absent one
  // (Screen::None gives the backdrop panel).
  using Views = std::function<UIBaseScreen*(Screen)>;

  void SetViews(Views views) { views_ = std::move(views); }

  // An absent screen shows nothing, but what was up goes all the same.
  void Show(Screen next, Backdrop backdrop = Backdrop::Keep);
  // Leaves `screen` for none when it is the one up; any other screen stays.
  void Leave(Screen screen);

  Screen Current() const { return current_; }
  bool IsUp(Screen screen) const { return current_ == screen; }
  bool BackdropOn() const { return backdropOn_; }

 private:
  UIBaseScreen* View(Screen screen) const { return views_ ? views_(screen) : nullptr; }

  Views views_;
  Screen current_ = Screen::None;
  bool backdropOn_ = true;  // the backdrop panel is built shown
};

}  // namespace game
