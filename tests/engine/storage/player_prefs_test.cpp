// Stored preferences: values survive a restart, damaged files are set aside, writes are atomic.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/player_prefs.h"
#include "tests/engine/storage/storage_test_dir.h"

namespace engine {
namespace {

using testing_support::TempDir;

// PlayerPrefs is static, while googletest builds a new fixture, and with it a new directory, for
// each test. Teardown clears the write failure switch even when an assertion ended the test early,
// so later tests can write again.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(dir.path())); }
  void TearDown() override {
    AtomicFile::SetFailWritesForTests(false);
    PlayerPrefs::Close();
  }
  // Closing and reopening the same directory stands in for a new process: what is read afterwards
  // has to come from the file. A failed ASSERT here returns from this helper only, and the calling
  // test runs on.
  void Restart() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
  }
  std::filesystem::path File() const { return dir.path() / PlayerPrefs::kFileName; }
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestart) {
  PlayerPrefs::SetString("username", "Ada \"the sorter\" \xC3\xA9");
  PlayerPrefs::SetInt("gameOpened", 3);
  PlayerPrefs::SetInt("hasRated", 0);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetInt("gone", 1);
  PlayerPrefs::DeleteKey("gone");
  // Save is not called first, so the values must reach the file through the setters or Close.
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("username"), "Ada \"the sorter\" \xC3\xA9");
  EXPECT_EQ(PlayerPrefs::GetInt("gameOpened"), 3);
  EXPECT_TRUE(PlayerPrefs::HasKey("hasRated"));
  // The default of 7 tells a stored 0 from a missing key, which would return 7.
  EXPECT_EQ(PlayerPrefs::GetInt("hasRated", 7), 0);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.json"});  // no temporaries left behind

  PlayerPrefs::DeleteAll();
  // The removal has to reach the file as well, or the username would come back on reopening.
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("username"));
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
  PlayerPrefs::SetString("name", "5");
  // The string "5" is not converted to a number: asking for the wrong type gives the caller's
  // default, here -1.
  EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("name", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("missing", "fallback"), "fallback");
  PlayerPrefs::SetInt("name", 5);  // a key holds one type: the last one set
  EXPECT_EQ(PlayerPrefs::GetInt("name"), 5);
  EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "none");
}

TEST_F(PlayerPrefsTest, NonFiniteFloatsAreRefused) {
  PlayerPrefs::SetFloat("speed", 2.0f);
  LogCapture log;
  PlayerPrefs::SetFloat("speed", std::nanf(""));
  PlayerPrefs::SetFloat("speed", INFINITY);
  // One message for each refused call, NaN and infinity. The earlier 2.0 stays both in use and on
  // disk, as the restart shows.
  EXPECT_EQ(log.Count("Stored preference \"speed\" not changed: the value is not a finite number"), 2);
  Restart();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("speed"), 2.0f);
}

TEST_F(PlayerPrefsTest, ADamagedFileIsSetAsideAndTheGameStartsWithDefaults) {
  // Besides broken JSON, the list has well-formed JSON of the wrong shape: an array at the top, a
  // bare 3 without its type, an unknown or absent format number, and 99999999999, which is above
  // the 32-bit maximum of 2147483647.
  const std::string damaged[] = {
      "",
      "{\"format\": 1, \"values\": {\"username\": {\"string\": \"Ada\"",  // cut off mid-write
      "not json at all \x01\x02",
      "[1, 2, 3]",
      "{\"format\": 1, \"values\": {\"gameOpened\": {\"int\": \"three\"}}}",
      "{\"format\": 1, \"values\": {\"gameOpened\": {\"int\": 99999999999}}}",
      "{\"format\": 1, \"values\": {\"gameOpened\": 3}}",
      "{\"format\": 1, \"values\": {\"speed\": {\"float\": 1e39}}}",  // beyond float's range
      "{\"format\": 1, \"values\": {\"speed\": {\"float\": -1e300}}}",
      "{\"format\": 1, \"values\": {\"speed\": {\"float\": 1e400}}}",  // beyond double's too
      "{\"format\": 7, \"values\": {}}",
      "{\"values\": {}}",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    PlayerPrefs::Close();
    // The copy from the previous round must go first. With that name taken, the next damaged file
    // would be stored as ".1.damaged" and the comparison below would read the old text.
    std::filesystem::remove(File().string() + ".damaged");
    TempDir::WriteFile(File(), text);
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    EXPECT_TRUE(log.ContainsSubstring("are damaged"));
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(TempDir::ReadFile(File().string() + ".damaged"), text);  // kept for whoever looks
    EXPECT_FALSE(PlayerPrefs::HasKey("gameOpened"));
    // Setting the damaged file aside must also leave the store usable: a new value is written and
    // read back after a restart.
    PlayerPrefs::SetInt("gameOpened", 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("gameOpened"), 1);
  }
}

// The first copy keeps its name, prefs.json.damaged, and the next becomes prefs.json.1.damaged, so
// evidence from an earlier failure is not overwritten.
TEST_F(PlayerPrefsTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
  for (const char* text : {"first", "second"}) {
    PlayerPrefs::Close();
    TempDir::WriteFile(File(), text);
    LogCapture log;
    PlayerPrefs::Open(dir.path());
  }
  EXPECT_EQ(TempDir::ReadFile(File().string() + ".damaged"), "first");
  EXPECT_EQ(TempDir::ReadFile(File().string() + ".1.damaged"), "second");
}

TEST_F(PlayerPrefsTest, AFailedWriteLeavesTheOldFileWholeAndNoPartialFile) {
  PlayerPrefs::SetString("username", "Ada");
  const std::string before = TempDir::ReadFile(File());
  AtomicFile::SetFailWritesForTests(true);
  {
    LogCapture log;
    // The new value is far longer than "Ada", so even a partly written file would differ from the
    // saved bytes. The message is checked before Save is called, which shows that the setter
    // itself tries to write.
    PlayerPrefs::SetString("username", std::string(10000, 'x'));
    EXPECT_TRUE(log.ContainsSubstring("Could not write"));
    EXPECT_FALSE(PlayerPrefs::Save());
  }
  EXPECT_EQ(TempDir::ReadFile(File()), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.json"});
  // The value is kept for the run, and the next good write stores it.
  EXPECT_EQ(PlayerPrefs::GetString("username").size(), 10000u);
  AtomicFile::SetFailWritesForTests(false);
  EXPECT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("username").size(), 10000u);
}

TEST_F(PlayerPrefsTest, WithoutOpenTheProfilesDataDirectoryIsUsed) {
  // Closes what SetUp opened, so that the SetInt below has to find its own directory. The override
  // must be in place before that call, or the path would come from the environment.
  PlayerPrefs::Close();
  TempDir base;
  DataDirectory::SetBaseOverride(base.path());
  PlayerPrefs::SetInt("gameOpened", 2);
  EXPECT_EQ(PlayerPrefs::FilePath(), base.path() / "default" / "prefs.json");
  EXPECT_TRUE(std::filesystem::exists(base.path() / "default" / "prefs.json"));
  // Close and reset happen here because this fixture's teardown does not touch the override, and
  // base is destroyed when the test body ends, before TearDown runs.
  PlayerPrefs::Close();
  DataDirectory::SetBaseOverride(std::nullopt);
}

TEST(AtomicFileTest, ReplacesWholeFilesAndReadsBytesAsTheyAre) {
  TempDir dir;
  std::filesystem::path file = dir.path() / "words.txt";
  ASSERT_TRUE(AtomicFile::Write(file, "old"));
  // The length of 7 counts a, CR, LF, b, NUL, c and LF. Reading back all seven shows that line
  // endings are not translated and that the NUL does not cut the content short.
  ASSERT_TRUE(AtomicFile::Write(file, std::string("a\r\nb\0c\n", 7)));
  EXPECT_EQ(AtomicFile::Read(file), std::string("a\r\nb\0c\n", 7));
  EXPECT_FALSE(AtomicFile::Read(dir.path() / "missing").has_value());
  // A directory exists but has no bytes to read, so it gives an empty result just as a missing
  // file does.
  EXPECT_FALSE(AtomicFile::Read(dir.path()).has_value());
  LogCapture log;
  // Write does not create a missing parent directory; it returns false and logs the failure.
  EXPECT_FALSE(AtomicFile::Write(dir.path() / "no-such-dir" / "f", "x"));
  EXPECT_TRUE(log.ContainsSubstring("Could not write"));
}

}  // namespace
}  // namespace engine
