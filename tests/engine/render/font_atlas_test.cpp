#include <gtest/gtest.h>

#include "engine/render/font_atlas.h"

#ifndef SORTSMASH_TEST_FONT_DIR
#define SORTSMASH_TEST_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine {
namespace {

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(DecodeUtf8("A\u2022\xC3\xA9"), (std::vector<uint32_t>{'A', 0x2022, 0xE9}));
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "b"),
            (std::vector<uint32_t>{0xFFFD, 'b'}));
  EXPECT_EQ(DecodeUtf8("a\xE2\x80"), (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD}));  // cut short
  EXPECT_EQ(DecodeUtf8("\xC3(").size(), 2u);
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    atlas_ = new FontAtlas();
    std::string error;
    loaded_ = atlas_->Load(SORTSMASH_TEST_FONT_DIR, error);
    error_ = error;
  }
  static void TearDownTestSuite() { delete atlas_; }
  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << error_;
  }
  static FontAtlas* atlas_;
  static bool loaded_;
  static std::string error_;
};
FontAtlas* FontTest::atlas_ = nullptr;
bool FontTest::loaded_ = false;
std::string FontTest::error_;

TEST_F(FontTest, MeasuresInProportionToSizeAndBoldIsWider) {
  float w32 = atlas_->MeasureLine("Score 120", 32, false);
  EXPECT_GT(w32, 100);
  EXPECT_NEAR(atlas_->MeasureLine("Score 120", 64, false), 2 * w32, 0.5f);
  EXPECT_GT(atlas_->MeasureLine("Score 120", 32, true), w32);
  EXPECT_GT(atlas_->MeasureLine("\u2022\u2022\u2022", 32, false), 0);  // password dots have a glyph
}

TEST_F(FontTest, WrapsBetweenWordsAndKeepsEveryLineInsideTheWidth) {
  const std::string text = "Oops! Let that one pass, it belongs to this stage";
  const float width = 300;
  std::vector<std::string> lines = atlas_->Wrap(text, 32, false, width);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(atlas_->MeasureLine(l, 32, false), width) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(FontTest, BreaksAWordLongerThanTheLineAndKeepsNewlines) {
  std::vector<std::string> lines = atlas_->Wrap("Supercalifragilistic\nHi", 40, false, 120);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "Hi");
  std::string word;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(atlas_->MeasureLine(lines[i], 40, false), 120) << lines[i];
    word += lines[i];
  }
  EXPECT_EQ(word, "Supercalifragilistic");
  EXPECT_EQ(atlas_->Wrap("", 40, false, 100), std::vector<std::string>{""});
}

}  // namespace
}  // namespace engine
