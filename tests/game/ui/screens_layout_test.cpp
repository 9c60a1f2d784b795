// Where the menu, room, end-of-game and leaderboard cards lie against the AR buttons, and the
// room card's own lines against each other, at the window sizes the game is played at: nothing
// that can show at once covers anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/multiplayer/player_names_panel.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/menu_screens_builder.h"
#include "game/services/leaderboard_view.h"
#include "game/session/sound_manager.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"

namespace game {
namespace {

using engine::GameObject;
using engine::ScreenRect;
using engine::Vector2;

const Vector2 kWindows[] = {{640, 360}, {1280, 720}, {3840, 2160}};

ScreenRect Box(const GameObject& object) {
  return object.GetComponent<engine::RectTransform>()->GetCanvasRect();
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

std::string Size(Vector2 window) {
  return std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y));
}

class ScreensLayout : public ::testing::Test {
 protected:
  ScreensLayout() {
    SoundManager::AddTo(GameObject::Create("Sounds"));
    canvas = &engine::UIBuilder::CreateCanvas("Canvas");
    engine::Transform& t = canvas->transform();
    room = &scenes::BuildInRoomScreen(t);
    // Each where showing it puts it (a hidden screen waits out of sight).
    for (UIBaseScreen* screen : std::vector<UIBaseScreen*>{
             &scenes::BuildLobby(t), &scenes::BuildJoinRoomScreen(t), &scenes::BuildCreateRoomScreen(t), room,
             &scenes::BuildEndGameScreen(t), &scenes::BuildPopup(t)}) {
      screen->Show();
      cards.push_back(&screen->gameObject());
    }
    // The leaderboard's own panel: its holder fills the screen only to catch the taps around it.
    LeaderboardView& leaderboard = scenes::BuildLeaderboardPanel(t);
    for (engine::Transform* child : leaderboard.transform().children())
      if (child->gameObject().name == "LeaderboardPanel") cards.push_back(&child->gameObject());
    ar = scenes::BuildARButtons(t);
  }

  engine::Engine e;
  engine::Canvas* canvas = nullptr;
  UIRoom* room = nullptr;
  std::vector<GameObject*> cards;
  scenes::ARButtons ar;
};

TEST_F(ScreensLayout, TheARButtonsLeaveEveryCardClearAtEverySize) {
  ASSERT_EQ(cards.size(), 7u) << "the leaderboard's panel is found";
  for (Vector2 window : kWindows) {
    e.SetScreenSize(window);
    for (GameObject* card : cards)
      for (engine::Button* button : {ar.reposition, ar.disableAR})
        EXPECT_FALSE(Overlap(Box(*card), Box(button->gameObject())))
            << button->gameObject().name << " covers " << card->name << " at " << Size(window);
  }
}

TEST_F(ScreensLayout, TheRoomCardsLinesNeverCoverEachOther) {
  auto* names = room->GetComponent<PlayerNamesPanel>();
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->Marks.size(), static_cast<size_t>(UIRoom::kMaxPlayers)) << "a mark beside every line";
  ASSERT_TRUE(room->Waiting);
  std::vector<GameObject*> lines{&room->Owner->gameObject(), &room->NumberOfPlayers->gameObject(),
                                 &room->Leave->gameObject()};
  for (const auto& line : room->Players) lines.push_back(&line->gameObject());
  for (const auto& mark : names->Marks) lines.push_back(&mark->gameObject());
  // The master sees Play; everyone else the waiting line in its place.
  for (GameObject* either : {&room->Play->gameObject(), &room->Waiting->gameObject()}) {
    std::vector<GameObject*> shown = lines;
    shown.push_back(either);
    for (Vector2 window : kWindows) {
      e.SetScreenSize(window);
      const ScreenRect card = Box(room->gameObject());
      for (size_t i = 0; i < shown.size(); ++i) {
        const ScreenRect a = Box(*shown[i]);
        EXPECT_TRUE(a.x >= card.x && a.xMax() <= card.xMax() && a.y >= card.y && a.yMax() <= card.yMax())
            << shown[i]->name << " leaves the card at " << Size(window);
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(a, Box(*shown[j])))
              << shown[i]->name << " and " << shown[j]->name << " at " << Size(window);
      }
    }
  }
}

}  // namespace
}  // namespace game
