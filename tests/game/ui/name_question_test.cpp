// The first multiplayer sign-in asks the player's name, prefilled with a suggestion and checked by
// the account service's user-name rules; "Back" leaves it for the menu, and a name kept is not
// asked again.
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/services/display_name.h"
#include "game/services/stored_credentials.h"
#include "ui_scene_fixture.h"

namespace game::testing {
namespace {

// Opens the name dialog from the menu, answers it as a player would, and reads the outcome from
// the popup, the menu and the stored name. SetUp raises askForName before the base fixture is set
// up, so the question is already switched on when the scene starts. Type fills the field and Tap
// answers; a refused name brings the same dialog back and stores nothing.
class NameQuestion : public UISceneTest {
 protected:
  void SetUp() override {
    askForName = true;
    UISceneTest::SetUp();
  }
  // A missing label and a hidden one both read as "", so a check on the text also proves the note
  // is on screen.
  std::string Note() const {
    return popup->Note && popup->Note->gameObject().activeInHierarchy() ? popup->Note->text : "";
  }
  void Type(const std::string& text) {
    popup->InputField->SetText(text);
    e.Step();
  }
};

TEST_F(NameQuestion, TheFirstSignInAsksForANameAndKeepsOnlyOneThatKeepsTheRules) {
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_EQ(PopupTitle(), "Your name");
  ASSERT_TRUE(popup->InputField->gameObject().activeInHierarchy());
  EXPECT_EQ(popup->InputField->contentType, engine::InputContentType::Standard) << "a name is shown as typed";
  EXPECT_EQ(DisplayName::Problem(popup->InputField->text()), "") << "the suggestion keeps the rules";
  EXPECT_NE(Note().find("3 to 20"), std::string::npos);

  // Two characters, one short of the note's minimum of 3; the store must still be empty
  // afterwards.
  Type("Al");
  Tap("Okay");
  EXPECT_EQ(PopupTitle(), "Your name") << "asked again";
  EXPECT_TRUE(Note().starts_with("Too short")) << Note();
  EXPECT_EQ(DisplayName::Stored(), "");

  Type("Alma_7");
  Tap("Okay");
  EXPECT_EQ(DisplayName::Stored(), "Alma_7");
  EXPECT_NE(PopupTitle(), "Your name") << "on to the sign-in";
}

TEST_F(NameQuestion, BackLeavesTheNameUnchosenForTheMenu) {
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_EQ(PopupTitle(), "Your name");
  Tap("Back");
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible());
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(DisplayName::Stored(), "");
}

TEST_F(NameQuestion, ANameKeptIsNotAskedAgain) {
  DisplayName::Store("Alma_7");
  TapMenu(UIManager::kMultiplayerButton);
  EXPECT_NE(PopupTitle(), "Your name");
}

TEST_F(NameQuestion, TheMenusNameButtonChangesTheNameAndANewNameIsANewAccount) {
  engine::Button* button = ui->MainMenuScreen->FindButton(UIManager::kNameButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->caption()->text, "Your name");
  DisplayName::Store("Alma_7");
  // Without saved credentials the last check would pass even if the rename left the old account in
  // place, since Username() would be "" anyway.
  StoredCredentials::Save("Alma_7", std::string(64, 'a'));  // the account the first sign-in made
  Tap(button);
  ASSERT_EQ(PopupTitle(), "Your name");
  EXPECT_EQ(popup->InputField->text(), "Alma_7") << "the name kept, to edit";
  Type("Bea.9");
  Tap("Okay");
  EXPECT_EQ(DisplayName::Stored(), "Bea.9");
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible()) << "back on the menu, not signing in";
  EXPECT_EQ(button->caption()->text, "Name: Bea.9");
  EXPECT_EQ(StoredCredentials::Username(), "") << "the next sign-in makes the new name's account";
}

}  // namespace
}  // namespace game::testing
