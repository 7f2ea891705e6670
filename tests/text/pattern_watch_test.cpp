#include "text/pattern_watch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.h"

namespace nubivex {
namespace {

// The watch must answer exactly as the plain search does, including its character-boundary rule: the pieces
// mix ASCII, CJK, lone continuation bytes and cut sequences, so matches can start inside a character, and
// patterns overlap, nest and repeat.
TEST(PatternWatch, AnswersAsTextContainsDoes) {
  const std::vector<std::string> pieces = {"a",  "b", "ab", "暴雨", "雨",       "黄色", "预警",
                                           " ",  "",  "\x80", "\xE6\x9A", "\xB4", "\xE9\x9B\xA8"};
  std::mt19937 random(20261212);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  const auto randomText = [&](std::size_t most) {
    std::string s;
    for (std::size_t k = 0, n = pick(random) % (most + 1); k < n; ++k) s += pieces[pick(random)];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> patterns;
    for (int i = 0; i < 8; ++i) patterns.push_back(randomText(3));
    std::string plain = randomText(4);
    PatternWatch watch(patterns, plain);
    for (int step = 0; step < 12; ++step) {
      for (std::size_t i = 0; i < patterns.size(); ++i) {
        ASSERT_EQ(watch.Seen(i), TextContains(plain, patterns[i]))
            << "round " << round << " pattern " << testing::PrintToString(patterns[i]) << " in "
            << testing::PrintToString(plain);
      }
      const std::string piece = randomText(2);
      watch.Append(piece);
      plain += piece;
      ASSERT_EQ(watch.text(), plain);
    }
  }
}

TEST(PatternWatch, NestedPatternsAndOutOfRange) {
  PatternWatch watch({"大风蓝色", "风", "蓝", ""});
  EXPECT_FALSE(watch.Seen(3));  // an empty pattern is in a text only when the text is not empty
  watch.Append("大风");
  EXPECT_TRUE(watch.Seen(1));
  EXPECT_FALSE(watch.Seen(0));
  EXPECT_FALSE(watch.Seen(2));
  EXPECT_TRUE(watch.Seen(3));
  watch.Append("蓝色预警");
  EXPECT_TRUE(watch.Seen(0));
  EXPECT_TRUE(watch.Seen(2));
  EXPECT_FALSE(watch.Seen(4));
}

}  // namespace
}  // namespace nubivex
