#include <gtest/gtest.h>

#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The coverage of one row of a strike glyph, `depth` of the way down its ink (between the arch of
// an "n" and its foot, below the bar of an "H", above the bowl of a "u").
std::vector<int> RowInk(const FontAtlas& atlas, const StrikeGlyph& g, float depth) {
  const int size = FontAtlas::kStrikeAtlasSize;
  const int x0 = static_cast<int>(std::lround(g.u0 * size)), x1 = static_cast<int>(std::lround(g.u1 * size));
  const int y0 = static_cast<int>(std::lround(g.v0 * size)), y1 = static_cast<int>(std::lround(g.v1 * size));
  auto at = [&](int x, int y) { return static_cast<int>(atlas.strikePixels()[(y * size + x) * 2]); };
  int top = y1, bottom = y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (at(x, y) >= 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  const int row = top + static_cast<int>((bottom - top) * depth);
  std::vector<int> ink;
  for (int x = x0; x < x1; ++x) ink.push_back(at(x, row));
  return ink;
}

// Stems: runs of pixels inked at least half way, with a lighter gap between them.
int Stems(const std::vector<int>& ink) {
  int stems = 0;
  bool in = false;
  for (int v : ink) {
    if (v >= 128 && !in) ++stems;
    in = v >= 128 ? true : v < 96 ? false : in;
  }
  return stems;
}

// At every size the layouts ask for below the strike limit (from 9 pixels, their smallest text at
// 640x360; bold from 11, their smallest bold), each letter keeps its strokes: the "u" of "be sure"
// its two stems, the "m" its three. From the distance atlas, a 10-pixel "u" lost one. (A bold "m"
// of 10 pixels has counters narrower than a pixel: no rendering keeps them apart.)
TEST_F(FontTest, SmallTextKeepsEveryStrokeAtEverySize) {
  struct Letter {
    uint32_t codepoint;
    int stems;
    float depth;  // the row looked at, as a share of the ink's height from its top
  };
  const Letter letters[] = {{'u', 2, 0.45f}, {'n', 2, 0.65f}, {'h', 2, 0.75f}, {'m', 3, 0.65f},
                            {'l', 1, 0.5f},  {'i', 1, 0.75f}, {'H', 2, 0.85f}};
  for (int size = 9; size < FontAtlas::kStrikeBelow; ++size)
    for (bool bold : {false, true})
      for (int quarter = 0; quarter < 4 && (!bold || size >= 11); ++quarter)
        for (const Letter& l : letters) {
          const StrikeGlyph& g = atlas_->Strike(bold, size, l.codepoint, quarter);
          ASSERT_TRUE(g.baked);
          EXPECT_EQ(Stems(RowInk(*atlas_, g, l.depth)), l.stems)
              << static_cast<char>(l.codepoint) << " at " << size << " px" << (bold ? " bold" : "")
              << ", shifted " << quarter << "/4";
        }
  EXPECT_TRUE(FontAtlas::UsesStrike(27.4f));
  EXPECT_EQ(FontAtlas::StrikeSize(9.6f), 10);
  EXPECT_FALSE(FontAtlas::UsesStrike(FontAtlas::kStrikeBelow)) << "large text stays on the distance atlas";
}

TEST_F(FontTest, AStrikeOutlineSurroundsItsGlyphAndRunsOfChangedRowsAreReported) {
  atlas_->TakeChangedStrikeRows();
  const StrikeGlyph& g = atlas_->Strike(false, 13, 0x00E9);  // é, first asked for here
  auto [first, last] = atlas_->TakeChangedStrikeRows();
  EXPECT_LT(first, last);
  EXPECT_EQ(atlas_->TakeChangedStrikeRows(), std::make_pair(0, 0));
  const int size = FontAtlas::kStrikeAtlasSize;
  int inked = 0, outlinedOnly = 0;
  for (int y = static_cast<int>(g.v0 * size); y < static_cast<int>(g.v1 * size); ++y)
    for (int x = static_cast<int>(g.u0 * size); x < static_cast<int>(g.u1 * size); ++x) {
      const uint8_t fill = atlas_->strikePixels()[(y * size + x) * 2];
      const uint8_t edge = atlas_->strikePixels()[(y * size + x) * 2 + 1];
      EXPECT_GE(edge, fill) << "the outline lies under all of the glyph";
      inked += fill > 0;
      outlinedOnly += fill == 0 && edge > 0;
    }
  EXPECT_GT(inked, 10);
  EXPECT_GT(outlinedOnly, 10);
  EXPECT_EQ(&atlas_->Strike(false, 13, 0x00E9), &g) << "baked once";
  EXPECT_TRUE(atlas_->Strike(false, 13, ' ').baked);
}

TEST(FontStrikes, AFullStrikeAtlasFallsBackAndIsEmptiedBetweenFrames) {
  FontAtlas atlas;
  std::string error;
  if (!atlas.Load(SORTSMASH_TEST_FONT_DIR, error)) GTEST_SKIP() << error;
  int baked = 0;
  bool full = false;
  for (int size = 27; size >= 8 && !full; --size)
    for (int quarter = 0; quarter < 4 && !full; ++quarter)
      for (bool bold : {false, true})
        for (uint32_t c = 33; c < 256 && !full; ++c) {
          if (c >= 127 && c < 161) continue;
          if (atlas.Strike(bold, size, c, quarter).baked) {
            ++baked;
          } else {
            full = true;
          }
        }
  ASSERT_TRUE(full) << "the atlas never filled after " << baked << " glyphs";
  EXPECT_FALSE(atlas.Strike(false, 12, 'q', 1).baked) << "no room until the renderer makes some";
  atlas.MakeRoomForStrikes();
  EXPECT_EQ(atlas.TakeChangedStrikeRows(), std::make_pair(0, FontAtlas::kStrikeAtlasSize));
  EXPECT_TRUE(atlas.Strike(false, 12, 'q', 1).baked);
}

}  // namespace
}  // namespace engine
