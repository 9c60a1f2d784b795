// The data directory follows XDG, and profile names can never lead outside it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"
#include "tests/engine/storage/storage_test_dir.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// The base override and the current profile are static state that outlives a test, so teardown
// resets both. Otherwise a test that ends on profile "bob" would leave the next one with paths
// ending in bob instead of default.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DataDirectory::SetBaseOverride(std::nullopt);
    DataDirectory::SetProfile(DataDirectory::kDefaultProfile);
  }
};

TEST_F(DataDirectoryTest, FollowsXdgDataHomeThenHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(DataDirectory::BaseDirectory(), "/srv/data/sortsmash");
    EXPECT_EQ(DataDirectory::Path(), "/srv/data/sortsmash/default");
  }
  ScopedEnv home("HOME", "/home/ada");
  // An empty or relative value counts as unset, so the path falls back to HOME plus .local/share.
  for (const char* ignored : {"", "relative/dir"}) {
    SCOPED_TRACE(ignored);
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(DataDirectory::BaseDirectory(), "/home/ada/.local/share/sortsmash");
  }
  ScopedEnv unset("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(DataDirectory::ForProfile("player2"), "/home/ada/.local/share/sortsmash/player2");
}

TEST_F(DataDirectoryTest, ProfileNamesThatCouldEscapeAreRefused) {
  for (const char* good : {"default", "Player_2", "a-b", "X"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(DataDirectory::IsValidProfileName(good));
  }
  // The NUL case gives its length, 3, because a plain literal would end at the NUL and become "a",
  // an acceptable name. The last entry uses only an accepted letter, so its 65 characters are what
  // gets it refused.
  const std::string refused[] = {"",
                                 "..",
                                 ".",
                                 "../escape",
                                 "a/b",
                                 "/etc",
                                 "a\\b",
                                 "a b",
                                 ".hidden",
                                 "a.b",
                                 "~",
                                 "name\n",
                                 std::string("a\0b", 3),
                                 "\xC3\xA9",
                                 std::string(65, 'a')};
  ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    // A new capture for each name, so a message logged for an earlier name cannot satisfy the
    // check.
    LogCapture log;
    EXPECT_FALSE(DataDirectory::IsValidProfileName(name));
    EXPECT_FALSE(DataDirectory::ForProfile(name).has_value());
    EXPECT_FALSE(DataDirectory::SetProfile(name));
    EXPECT_TRUE(log.ContainsSubstring("Profile name refused"));
    // A refused SetProfile must leave the current selection alone.
    EXPECT_EQ(DataDirectory::profile(), "default");
  }
}

TEST_F(DataDirectoryTest, TwoProfilesAreTwoDirectories) {
  TempDir base;
  DataDirectory::SetBaseOverride(base.path());
  ASSERT_TRUE(DataDirectory::SetProfile("alice"));
  auto alice = DataDirectory::Ensure();
  ASSERT_TRUE(DataDirectory::SetProfile("bob"));
  auto bob = DataDirectory::Ensure();
  // Both results are optionals and are dereferenced below, so the test has to stop here if either
  // is empty.
  ASSERT_TRUE(alice && bob);
  EXPECT_NE(*alice, *bob);
  EXPECT_TRUE(std::filesystem::is_directory(base.path() / "alice"));
  EXPECT_TRUE(std::filesystem::is_directory(base.path() / "bob"));
  // Compared for equality, so a single group or other permission bit fails the test.
  EXPECT_EQ(std::filesystem::status(*bob).permissions(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace engine
