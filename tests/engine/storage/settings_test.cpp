// Settings layer defaults, the player's file and overrides, and read typed values.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/settings.h"
#include "engine/storage/text_resources.h"
#include "tests/engine/storage/storage_test_dir.h"

namespace engine {
namespace {

using testing_support::TempDir;

// Loads settings from small JSON files, overrides and command lines, then checks the values and
// warnings that come out. A value set by code or on the command line beats the user file, which
// beats the defaults file, and the caller's fallback applies when none of them has a usable value.
// The tests share one Settings singleton, so the fixture resets it both before and after a test;
// otherwise overrides, which survive a reload, would leak into the next one.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings::Instance().Reset(); }
  void TearDown() override { Settings::Instance().Reset(); }
  Settings& s = Settings::Instance();
  TempDir dir;
};

TEST_F(SettingsTest, ShippedDefaultsLoad) {
  LogCapture log;
  // The directory here is the compile-time macro, not the environment variable, so the shipped
  // file itself is read; nullopt means no user layer.
  s.LoadFrom(std::filesystem::path(SORTSMASH_ASSETS_DIR) / "settings.json", std::nullopt);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(s.GetString("titleId"), "SORTSMASH");
  EXPECT_EQ(s.GetString("rooms.host"), "127.0.0.1");
  EXPECT_EQ(s.GetInt("rooms.port"), 5055);
  EXPECT_EQ(s.GetInt("http.port"), 8080);
}

TEST_F(SettingsTest, LaterLayersWin) {
  // The keys are spread so that a different layer decides them: "a" stays with the defaults, "b"
  // and "d" come from the user file, and "c" is overridden by code below.
  TempDir::WriteFile(dir.path() / "defaults.json",
                     R"({"a": 1, "b": "from defaults", "c": true, "d": 0.5, "nested": {"x": 1}})");
  TempDir::WriteFile(dir.path() / "user.json", R"({"b": "from user", "d": 2})");
  {
    LogCapture log;
    s.LoadFrom(dir.path() / "defaults.json", dir.path() / "user.json");
    EXPECT_TRUE(log.ContainsSubstring("ignoring \"nested\""));
  }
  s.Set("c", "false");
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_EQ(s.GetString("b"), "from user");
  // The fallback is the opposite of the expected value, so a false result proves the override was
  // read.
  EXPECT_FALSE(s.GetBool("c", true));
  EXPECT_FLOAT_EQ(s.GetFloat("d"), 2.0f);
  EXPECT_FALSE(s.Has("nested"));
  EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
  // Reloading the files keeps the overrides.
  s.LoadFrom(dir.path() / "defaults.json", std::nullopt);
  // With nullopt the earlier user layer is dropped, so "b" returns to its default while the
  // override of "c" stays.
  EXPECT_EQ(s.GetString("b"), "from defaults");
  EXPECT_FALSE(s.GetBool("c", true));
}

TEST_F(SettingsTest, DamagedOrMissingFilesAreIgnoredWithAWarning) {
  TempDir::WriteFile(dir.path() / "defaults.json", R"({"rooms.port": 5055})");
  // The trailing comma and missing brace spoil the whole file, so its 6000 is not picked up and
  // the default 5055 stands.
  TempDir::WriteFile(dir.path() / "user.json", R"({"rooms.port": 6000,)");
  LogCapture log;
  s.LoadFrom(dir.path() / "defaults.json", dir.path() / "user.json");
  EXPECT_TRUE(log.ContainsSubstring("is not a JSON object; ignoring it"));
  EXPECT_EQ(s.GetInt("rooms.port"), 5055);
  // Loading a missing file also clears the defaults read before: the port is no longer 5055 and
  // the read yields its fallback 1.
  s.LoadFrom(dir.path() / "none.json", std::nullopt);
  EXPECT_TRUE(log.ContainsSubstring("not found; using built-in defaults"));
  EXPECT_EQ(s.GetInt("rooms.port", 1), 1);
}

TEST_F(SettingsTest, TypedReadsConvertPlainValuesAndRefuseOthers) {
  s.Set("port", "5055");
  s.Set("ratio", " 0.75 ");
  s.Set("flag", "Yes");
  s.Set("word", "abc");
  // Eleven digits do not fit in a 32-bit int, so the read must give the fallback rather than a
  // wrapped number.
  s.Set("big", "99999999999");
  EXPECT_EQ(s.GetInt("port"), 5055);
  EXPECT_FLOAT_EQ(s.GetFloat("ratio"), 0.75f);
  EXPECT_TRUE(s.GetBool("flag"));
  TempDir::WriteFile(dir.path() / "d.json", R"({"n": 42, "t": true, "f": 1.5})");
  s.LoadFrom(dir.path() / "d.json", std::nullopt);
  EXPECT_EQ(s.GetString("n"), "42");
  EXPECT_EQ(s.GetString("t"), "true");
  // Read before the log capture starts, so a warning from this line is not among the four counted
  // below.
  EXPECT_EQ(s.GetInt("f", -1), -1);  // 1.5 is not a whole number
  LogCapture log;
  EXPECT_EQ(s.GetInt("word", 7), 7);
  EXPECT_EQ(s.GetInt("big", 7), 7);
  EXPECT_FLOAT_EQ(s.GetFloat("word", 2.5f), 2.5f);
  EXPECT_TRUE(s.GetBool("word", true));
  EXPECT_EQ(log.Count("Setting \"word\" is not a whole number: \"abc\"; using the default"), 1);
  // One warning for each of the four refused reads above: "word" as int, float and bool, and "big"
  // as int.
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(SettingsTest, OverridesParseOrSayWhatIsWrong) {
  struct Case {
    const char* text;
    bool ok;
    const char* key;
    const char* value;
  };
  // The text splits at the first "=", so a value may be empty or hold further "=" signs, while an
  // empty key or one with a space or slash is refused.
  const Case cases[] = {
      {"rooms.host=10.0.0.2", true, "rooms.host", "10.0.0.2"},
      {"join.timer=", true, "join.timer", ""},
      {"store.url=https://x/?a=b", true, "store.url", "https://x/?a=b"},
      {"novalue", false, nullptr, nullptr},
      {"=5", false, nullptr, nullptr},
      {"bad key=1", false, nullptr, nullptr},
      {"a/b=1", false, nullptr, nullptr},
      {"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty optional means the override was stored; otherwise it holds the message to show.
    auto error = s.ParseOverride(c.text);
    EXPECT_EQ(!error.has_value(), c.ok);
    if (c.ok)
      EXPECT_EQ(s.GetString(c.key), c.value);
    else
      EXPECT_TRUE(error->starts_with("Malformed setting"));
  }
}

TEST_F(SettingsTest, CommandLineSetFlags) {
  // Covers both spellings of the flag, an unrelated flag that is passed over, a malformed pair and
  // a final --set with nothing after it. Errors are gathered in order and do not stop the valid
  // pairs from applying.
  const char* argv[] = {"sortsmash", "--headless", "--set", "rooms.port=6000", "--set=http.port=9090",
                        "--set",     "oops",       "--set"};
  auto errors = s.ApplyCommandLine(8, argv);
  EXPECT_EQ(s.GetInt("rooms.port"), 6000);
  EXPECT_EQ(s.GetInt("http.port"), 9090);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Malformed setting \"oops\": expected key=value");
  EXPECT_EQ(errors[1], "--set needs key=value");
}

TEST_F(SettingsTest, LoadReadsTheAssetsThenTheProfilesFile) {
  TempDir assets;
  TempDir::WriteFile(assets.path() / "settings.json",
                     R"({"rooms.host": "127.0.0.1", "titleId": "SORTSMASH"})");
  std::filesystem::create_directories(dir.path() / "default");
  TempDir::WriteFile(dir.path() / "default" / "settings.json", R"({"rooms.host": "192.168.1.20"})");
  testing_support::ScopedEnv env("SORTSMASH_ASSETS_DIR", assets.path().c_str());
  // The user file is looked up in the "default" folder below this base. The override is static, so
  // it is cleared right after loading, before the temporary directory is removed.
  DataDirectory::SetBaseOverride(dir.path());
  s.Load();
  DataDirectory::SetBaseOverride(std::nullopt);
  EXPECT_EQ(s.GetString("rooms.host"), "192.168.1.20");
  EXPECT_EQ(s.GetString("titleId"), "SORTSMASH");
}

}  // namespace
}  // namespace engine
