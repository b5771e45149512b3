/*
 * Checks the short string type and its helpers against tables of inputs and expected results. Text
 * and Bytes convert with explicit lengths, so NUL and high bytes survive the comparison. The cases
 * gather at the limits: 255 bytes, empty texts, positions outside the text and bytes above 0x7f.
 */
#include "text/short_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace text {
namespace {

ShortString Text(const std::string& bytes) { return ShortString(bytes.data(), bytes.size()); }
std::string Bytes(const ShortString& text) { return std::string(text.Bytes(), text.Length()); }

TEST(ShortStringTest, KeepsAtMost255BytesOfAnyValue) {
  struct Case {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {1000, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string bytes(c.length, '\0');
    // Steps of 7 pass through all 256 byte values before repeating, so a misplaced or altered byte
    // shows.
    for (std::size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<char>(i * 7);
    EXPECT_EQ(Bytes(Text(bytes)), bytes.substr(0, c.kept));
  }
}

// Of 200 and 100 bytes, 55 of the second still fit; after a full first text none do.
TEST(ShortStringTest, JoinTextKeepsTheFirst255Bytes) {
  struct Case {
    std::string first, second, joined;
  } cases[] = {
      {"", "", ""},
      {"COM", "2", "COM2"},
      {std::string(200, 'a'), std::string(100, 'b'), std::string(200, 'a') + std::string(55, 'b')},
      {std::string(255, 'a'), "b", std::string(255, 'a')},
      {std::string(254, 'a'), "bc", std::string(254, 'a') + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.size());
    EXPECT_EQ(Bytes(JoinText(Text(c.first), Text(c.second))), c.joined);
  }
}

// A start below 1 counts as 1 without shortening the count, so {-5, 1} gives "a". The 16-bit
// extremes are there because start plus count would overflow that width: 1 + 32767 is 32768.
TEST(ShortStringTest, CopyPieceClampsStartAndCount) {
  struct Case {
    std::int16_t start, count;
    std::string piece;
  } cases[] = {
      {0, 2, "ab"}, {1, 2, "ab"}, {-5, 1, "a"}, {3, 5, "c"},       {2, 1, "b"},
      {4, 9, ""},   {2, -1, ""},  {1, 0, ""},   {1, 32767, "abc"}, {-32768, 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
    EXPECT_EQ(Bytes(CopyPiece("abc", c.start, c.count)), c.piece);
  }
  EXPECT_EQ(Bytes(CopyPiece("", 1, 1)), "");
}

// 0 means not found, while an empty pattern is found at 1 even in an empty text. "aab" in "aaab"
// matches two bytes at position 1, fails, and must be tried again from 2.
TEST(ShortStringTest, FindPieceGivesTheFirstOneBasedPosition) {
  struct Case {
    std::string pattern, text;
    std::uint16_t position;
  } cases[] = {
      {" ", "ab cd ef", 3},
      {" ", "abc", 0},
      {" ", "", 0},
      {"", "", 1},
      {"", "abc", 1},
      {"cd", "abcd", 3},
      {"abcd", "abc", 0},
      {"b", "aBb", 3},
      {"\x80", "a\x80", 2},
      {"aab", "aaab", 2},
      {" ", std::string(254, 'x') + " ", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + "|" + c.text);
    EXPECT_EQ(FindPiece(Text(c.pattern), Text(c.text)), c.position);
  }
}

// A text that begins another comes before it. With signed bytes the "\x80" case would turn round.
TEST(ShortStringTest, CompareTextsIsBytewiseUnsignedAndLengthAware) {
  struct Case {
    std::string first, second;
    TextOrder order;
  } cases[] = {
      {"abc", "abc", TextOrder::kEqual},     {"abc", "abc ", TextOrder::kLess},
      {"abc ", "abc", TextOrder::kGreater},  {"ABC", "abc", TextOrder::kLess},
      {"\x80", "\x7f", TextOrder::kGreater}, {"", "", TextOrder::kEqual},
      {"", "a", TextOrder::kLess},           {"b", "ab", TextOrder::kGreater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + "|" + c.second);
    EXPECT_EQ(CompareTexts(Text(c.first), Text(c.second)), c.order);
  }
}

TEST(ShortStringTest, UpperCaseChangesOnlyAToZ) {
  const char lower[] = "abcdefghijklmnopqrstuvwxyz";
  const char upper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    // Expected letters come from the two tables, so no locale can change what counts as a letter.
    const void* letter = std::memchr(lower, byte, 26);
    char expected = letter != nullptr ? upper[static_cast<const char*>(letter) - lower] : c;
    EXPECT_EQ(UpperCaseChar(c), expected) << byte;
  }
  ShortString original = Text("abz{}019\x80\xe9 AZ");
  EXPECT_EQ(Bytes(UpperCaseText(original)), "ABZ{}019\x80\xe9 AZ");
  EXPECT_EQ(Bytes(original), "abz{}019\x80\xe9 AZ");
}

}  // namespace
}  // namespace text
