// Text resources load whole from the assets directory, and names cannot reach other files.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/text_resources.h"
#include "tests/engine/storage/storage_test_dir.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// Points the assets directory at temporary folders through an environment variable and checks what
// loading a text by name returns. The text comes back byte for byte, and an empty file gives an
// empty string, while a missing or refused name gives no value and a logged warning. Without the
// variable the build's own assets directory is used.
TEST(TextResourcesTest, LoadsTheWholeTextWithLineEndingsKept) {
  TempDir assets;
  TempDir::WriteFile(assets.path() / "VerbWords.txt", "Smash\r\nCrush\n");
  TempDir::WriteFile(assets.path() / "recycling-oneliners.txt", "");
  ScopedEnv env("SORTSMASH_ASSETS_DIR", assets.path().c_str());
  EXPECT_EQ(TextResources::AssetsDirectory(), assets.path());
  EXPECT_EQ(TextResources::Load("VerbWords"), "Smash\r\nCrush\n");
  EXPECT_EQ(TextResources::Load("recycling-oneliners"), "");
  LogCapture log;
  EXPECT_FALSE(TextResources::Load("NounWords").has_value());
  EXPECT_TRUE(log.ContainsSubstring("Text resource \"NounWords\" not found"));
}

TEST(TextResourcesTest, NamesWithSeparatorsOrDotsAreRefused) {
  TempDir root;
  // The assets folder is nested so that "../secret" and "a.b" name files that do exist; they must
  // fail because of the name, not because nothing is there.
  std::filesystem::create_directory(root.path() / "assets");
  TempDir::WriteFile(root.path() / "secret.txt", "do not read");
  TempDir::WriteFile(root.path() / "assets" / "a.b.txt", "dotted");
  ScopedEnv env("SORTSMASH_ASSETS_DIR", (root.path() / "assets").c_str());
  // The explicit length 8 keeps the embedded null and the "x" after it, which a plain C string
  // would cut off.
  const std::string refused[] = {"../secret", "..",  "",  "sub/name", "/etc/passwd",
                                 "a\\b",      "a.b", ".", "name\n",   std::string("secret\0x", 8)};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_FALSE(TextResources::Load(name).has_value());
    EXPECT_TRUE(log.ContainsSubstring("Text resource name refused"));
  }
}

TEST(TextResourcesTest, DefaultsToTheBuildsAssetsDirectory) {
  // A null value unsets the variable for this scope, which brings out the built-in fallback.
  ScopedEnv env("SORTSMASH_ASSETS_DIR", nullptr);
  EXPECT_EQ(TextResources::AssetsDirectory(), std::filesystem::path(SORTSMASH_ASSETS_DIR));
  EXPECT_TRUE(std::filesystem::exists(TextResources::AssetsDirectory() / "settings.json"));
}

}  // namespace
}  // namespace engine
