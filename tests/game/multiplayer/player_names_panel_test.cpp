// The room screen's name lines: as many names as lines, the rest cleared.
#include "game/multiplayer/player_names_panel.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"

namespace game {
namespace {

// Checks a panel component that writes a list of strings into its text lines, one per line from
// the top. The fixture builds the panel on a bare canvas and hangs the lines on it by hand, and
// Lines() reads them back for comparison. The marks test needs an engine only halfway through, so
// it builds its own panel.
class PlayerNamesPanelTest : public ::testing::Test {
 protected:
  PlayerNamesPanelTest() {
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Canvas");
    engine::GameObject& object = engine::GameObject::Create("PlayerNames", &canvas.transform());
    panel_ = &object.AddComponent<PlayerNamesPanel>();
    // The lines start as "old", so one that Populate never touches can't pass for a cleared one.
    for (int i = 0; i < 4; ++i)
      panel_->UITexts.push_back(
          &engine::UIBuilder::CreateText(object.transform(), "Name" + std::to_string(i), "old",
                                         engine::UILayout::Centered({0, -40.0f * i}, {300, 40})));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& t : panel_->UITexts) out.push_back(t->text);
    return out;
  }

  // Must stay a member: it is built before the constructor's body, which already creates objects.
  engine::Engine e_;
  PlayerNamesPanel* panel_ = nullptr;
};

TEST_F(PlayerNamesPanelTest, ShowsNamesUpToItsLines) {
  using Names = std::vector<std::string>;
  struct Case {
    Names names;
    Names lines;
  };
  const Case cases[] = {
      {{"Ann", "Bob", "Cid", "Dee", "Eve"}, {"Ann", "Bob", "Cid", "Dee"}},  // a full room on four lines
      {{"Ann", "Bob"}, {"Ann", "Bob", "", ""}},
      {{}, {"", "", "", ""}},
  };
  // All cases share one panel, so the second must also wipe the "Cid" and "Dee" left by the first.
  for (const Case& c : cases) {
    panel_->Populate(c.names);
    EXPECT_EQ(Lines(), c.lines);
  }
}

TEST_F(PlayerNamesPanelTest, InstanceLivesWithTheComponent) {
  EXPECT_EQ(PlayerNamesPanel::Instance, panel_);
  engine::Destroy(&panel_->gameObject());
  e_.Step();
  EXPECT_EQ(PlayerNamesPanel::Instance, nullptr);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(PlayerMarks, YouAndTheMasterAreMarkedBesideTheirLines) {
  struct Case {
    bool isLocal, isMaster;
    const char* mark;
  };
  for (Case c : {Case{true, true, "you, master"}, Case{true, false, "you"}, Case{false, true, "master"},
                 Case{false, false, ""}})
    EXPECT_EQ(PlayerNamesPanel::MarkOf(c.isLocal, c.isMaster), c.mark);

  // MarkOf above is static and takes plain flags; from here on objects are created, which needs an
  // engine.
  engine::Engine e;
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("Canvas");
  auto& panel =
      engine::GameObject::Create("PlayerNames", &canvas.transform()).AddComponent<PlayerNamesPanel>();
  for (int i = 0; i < 3; ++i)
    panel.Marks.push_back(
        &engine::UIBuilder::CreateText(canvas.transform(), "Mark" + std::to_string(i), "old",
                                       engine::UILayout::Centered({0, -40.0f * i}, {300, 40})));
  // Two marks for three lines: the third must turn from "old" to empty.
  panel.SetMarks({"master", "you"});
  EXPECT_EQ(panel.Marks[0]->text, "master");
  EXPECT_EQ(panel.Marks[1]->text, "you");
  EXPECT_EQ(panel.Marks[2]->text, "") << "a line with nobody on it has no mark";
}

}  // namespace
}  // namespace game
