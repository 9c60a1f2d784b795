// Room names from the shipped word lists, and the word-list format's line rules.
#include "game/multiplayer/room_name_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/text_resources.h"

namespace game {
namespace {

// Follows a word list from text to room name: the text is split at line feeds, the words land in
// the static VerbList and NounList, and a name is one word of each joined without a separator. The
// lists outlive a test, so each test that draws names sets or reloads them first. The last two
// tests load from a temporary directory named by an environment variable.
TEST(RoomNameGenerator, SplitsAtLineFeedsOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  // Each line feed starts another word, even an empty one: two feeds give three words, and an
  // empty text gives one empty word.
  const Case cases[] = {
      {"Smash\nSort", {"Smash", "Sort"}},
      {"Smash\nSort\n", {"Smash", "Sort", ""}},
      {"Smash\r\nSort\r\n", {"Smash\r", "Sort\r", ""}},
      {"Smash\r\nSort", {"Smash\r", "Sort"}},
      {"", {""}},
      {"\n\n", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::TextResources::SplitLines(c.text), c.words) << c.text;
}

TEST(RoomNameGenerator, ShippedListsGiveAVerbThenANoun) {
  RoomNameGenerator::VerbList.clear();
  RoomNameGenerator::NounList.clear();
  RoomNameGenerator::GetWordLists();
  const auto& verbs = RoomNameGenerator::VerbList;
  const auto& nouns = RoomNameGenerator::NounList;
  ASSERT_GE(verbs.size(), 10u);
  ASSERT_GE(nouns.size(), 10u);
  for (const auto* list : {&verbs, &nouns})
    for (const std::string& w : *list) {
      EXPECT_FALSE(w.empty());  // our files end without a line feed, so no empty word
      EXPECT_EQ(w.find_first_of("\r \t"), std::string::npos) << w;
    }

  engine::Random::InitState(5);
  std::set<std::string> firstWords;
  for (int i = 0; i < 2000; ++i) {
    std::string name = RoomNameGenerator::GenerateRoomName();
    bool split = false;
    // Nothing marks where the verb ends, so each verb is tried as a prefix and the rest must be a
    // whole noun.
    for (const std::string& v : verbs)
      if (name.rfind(v, 0) == 0 &&
          std::find(nouns.begin(), nouns.end(), name.substr(v.size())) != nouns.end()) {
        split = true;
        firstWords.insert(v);
      }
    ASSERT_TRUE(split) << name;
  }
  // The set holds a word once, so a verb listed twice would fail this too.
  EXPECT_EQ(firstWords.size(), verbs.size());  // every verb, the last one included, gets drawn
}

TEST(RoomNameGenerator, AnEmptyWordGivesAVerbOrANounAlone) {
  RoomNameGenerator::VerbList = engine::TextResources::SplitLines("Smash\n");
  RoomNameGenerator::NounList = engine::TextResources::SplitLines("Can\n");
  engine::Random::InitState(11);
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) names.insert(RoomNameGenerator::GenerateRoomName());
  // Two words in each list, one of them empty, make 2 x 2 = 4 names, the empty name among them.
  EXPECT_EQ(names, (std::set<std::string>{"SmashCan", "Smash", "Can", ""}));
}

class WordListDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sortsmash-words-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    setenv("SORTSMASH_ASSETS_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // The variable belongs to the whole process; left set, it would send later tests to a deleted
    // directory.
    unsetenv("SORTSMASH_ASSETS_DIR");
    std::filesystem::remove_all(dir_);
  }
  void Write(const char* name, const std::string& text) {
    // Binary mode keeps the line endings exactly as the test wrote them on every platform.
    std::ofstream(dir_ / (std::string(name) + ".txt"), std::ios::binary) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(WordListDirectory, CarriageReturnsStayInTheRoomName) {
  Write("VerbWords", "Toss\r\nToss\r\n");
  Write("NounWords", "Jar\r\nJar");
  RoomNameGenerator::GetWordLists();
  EXPECT_EQ(RoomNameGenerator::VerbList, (std::vector<std::string>{"Toss\r", "Toss\r", ""}));
  engine::Random::InitState(3);
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) names.insert(RoomNameGenerator::GenerateRoomName());
  // The nouns split into "Jar\r" and "Jar", so a name may end either way.
  EXPECT_TRUE(names.count("Toss\rJar\r"));
  EXPECT_TRUE(names.count("Toss\rJar"));
}

TEST_F(WordListDirectory, MissingListsLeaveThemEmptyAndNamesEmpty) {
  engine::LogCapture log;
  // Nothing was written to the directory, and words left by an earlier test must go as well.
  RoomNameGenerator::GetWordLists();
  EXPECT_TRUE(RoomNameGenerator::VerbList.empty());
  EXPECT_TRUE(RoomNameGenerator::NounList.empty());
  EXPECT_EQ(RoomNameGenerator::GenerateRoomName(), "");
  EXPECT_TRUE(log.ContainsSubstring("Text resource \"VerbWords\" not found"));
}

}  // namespace
}  // namespace game
