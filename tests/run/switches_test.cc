/*
 * Checks how a command line turns into Settings, both through fixed tables and against a second
 * parser. The table tests pair a command text with the fields expected from it, and further tests
 * pin the 255-byte limits and the splitting into words. ParseByTheRules computes the same Settings
 * slowly, by indexing words, and CheckAgainstTheRules feeds generated command lines to both
 * parsers and compares the results field by field. Both sides start from the same preset BbsName,
 * so a command without a usable /B must leave that name in place.
 */
#include "run/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_words.h"

namespace run {
namespace {

using support::Argument;
using support::ArgumentCount;

// Builds the string from pointer and length, so a zero byte inside the text does not cut the
// comparison short.
std::string Bytes(const ShortString& text) { return std::string(text.Bytes(), text.Length()); }

const char kDefault[] = "VORTALUX Bulletin Board System";

// BbsName is set before the call because ParseSwitches fills Settings in place: a /B that is the
// last word, or no /B, must leave this value standing.
Settings Parse(const CommandText& command) {
  Settings settings;
  settings.BbsName = kDefault;
  ParseSwitches(command, settings);
  return settings;
}

Settings Parse(const std::string& text) { return Parse(CommandText(text.data(), text.size())); }

TEST(ParseSwitchesTest, FillsTheSettingsFromTheSwitches) {
  // Two texts give an explicit length because they contain a zero byte, at which a plain literal
  // would end. The longer one is also split into adjacent literals, since a hex escape swallows
  // the hex digits after it: "\x01" followed directly by "c" would read as one escape.
  struct Case {
    const char* label;
    std::string text;
    std::string directory, board, first, last;
  } cases[] = {
      {"empty", "", "", kDefault, "", ""},
      {"separators only", std::string(" \t\r\n\0\x1f ", 7), "", kDefault, "", ""},
      {"worked example", "/P C:\\VX\\DOOR1 /B Quillan Marsh's BBS /S Rolf Anvik", "C:\\VX\\DOOR1\\",
       "Quillan Marsh's BBS", "Rolf", "Anvik"},
      {"every control byte separates",
       std::string("\t/p\x01"
                   "c:\\x\x0b/b\x1f  My\x7f\x1a"
                   "Board\r\n/s a\0b ",
                   32),
       "C:\\X\\", "My\x7f Board", "a", "b"},
      {"lower-case switches", "/p dir /b name /s first last", "DIR\\", "name", "first", "last"},
      {"glued switch values are not used", "/Pdir other /Bxyz name /Sabc q r", "OTHER\\", "name",
       "q", "r"},
      {"/P last", "/B x /S a b /P", "", "x", "a", "b"},
      {"directory ending in a backslash", "/P c:\\", "C:\\", kDefault, "", ""},
      {"directory ending in a slash", "/P dir/", "DIR/\\", kDefault, "", ""},
      {"directory ending in a colon", "/P c:", "C:\\", kDefault, "", ""},
      {"directory upper-cased, high bytes kept", "/P d\xe9ir", "D\xe9IR\\", kDefault, "", ""},
      {"/P takes a switch word", "/P /S Rolf Anvik", "/S\\", kDefault, "Rolf", "Anvik"},
      {"/B before a slash word is empty", "/B /x name", "", "", "", ""},
      {"/B last keeps the default", "/B", "", kDefault, "", ""},
      {"/B last keeps an earlier name", "/B First /B", "", "First", "", ""},
      {"later /B wins", "/B one /B two words", "", "two words", "", ""},
      {"later /B on a slash word empties", "/B one /B /S a b", "", "", "a", "b"},
      {"/S before a slash word adds nothing", "/S /x /S Rolf Anvik", "", kDefault, "Rolf", "Anvik"},
      {"two /S add up", "/S Rolf /S Anvik", "", kDefault, "Rolf", "Anvik"},
      {"one-word sysop", "/S Rolf", "", kDefault, "Rolf", ""},
      {"three-word sysop", "/S Mary Ann Lee", "", kDefault, "Mary", "Ann Lee"},
      {"names keep their case", "/s rolf anvik /b my board", "", "my board", "rolf", "anvik"},
      {"slash inside a word", "/S Rolf A/B", "", kDefault, "Rolf", "A/B"},
      {"lone slash ends a name", "/S Rolf / Anvik more", "", kDefault, "Rolf", ""},
      {"unknown switch ends a name", "/B Board /X trailing words", "", "Board", "", ""},
      {"quotes are characters", "/B \"Harbor Light\" /S x y", "", "\"Harbor Light\"", "x", "y"},
      {"runs of separators", "/B   a    b   ", "", "a b", "", ""},
      {"words nobody takes", "hello /Q /P x there", "X\\", kDefault, "", ""},
      {"last switch runs to the end", "/P d /S a b c d", "D\\", kDefault, "a", "b c d"},
  };
  // The checks are EXPECT and not ASSERT, so one failing row does not hide the rows after it; the
  // trace label tells which row failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings settings = Parse(c.text);
    EXPECT_EQ(Bytes(settings.DropDirectory), c.directory);
    EXPECT_EQ(Bytes(settings.BbsName), c.board);
    EXPECT_EQ(Bytes(settings.SysopFirstName), c.first);
    EXPECT_EQ(Bytes(settings.SysopLastName), c.last);
  }
}

TEST(ParseSwitchesTest, TakesTheNodeTheFormatsAndLowerCase) {
  using Kind = BadWord::Kind;
  // These are constexpr so that a row can hold several joined by |. The result is an int, and
  // brace initialization accepts it for a std::uint8_t only because it is a constant that fits.
  constexpr std::uint8_t kDorinfo = kFormatDorinfo, kDoorSys = kFormatDoorSys,
                         kChain = kFormatChainTxt;
  // Rows without a bad word leave out the last two members. A kind other than kNone with an empty
  // bad_word means that the switch had nothing to take, as in "/N" at the end or "/F" before a
  // slash word. A rejected value leaves the setting as it was: "/N 5 /N" still gives node 5.
  struct Case {
    const char* label;
    std::string text;
    int node;
    std::uint8_t formats;
    bool lower;
    Kind bad = Kind::kNone;
    std::string bad_word = "";
  } cases[] = {
      {"none of them", "/P d /B b /S x y", 1, kDorinfo, false},
      {"node 1 to 9", "/N 7", 7, kDorinfo, false},
      {"a leading zero", "/N 09", 9, kDorinfo, false},
      {"node 10", "/N 10", 10, kDorinfo, false},
      {"node 35", "/n 35", 35, kDorinfo, false},
      {"long spellings", "/NODE 12 /Format door.sys /Lower", 12, kDoorSys, true},
      {"a later /N replaces an earlier one", "/N 3 /N 4", 4, kDorinfo, false},
      {"node 36", "/N 36", 1, kDorinfo, false, Kind::kNode, "36"},
      {"node 0", "/N 0", 1, kDorinfo, false, Kind::kNode, "0"},
      {"node 00", "/N 00", 1, kDorinfo, false, Kind::kNode, "00"},
      {"three digits", "/N 001", 1, kDorinfo, false, Kind::kNode, "001"},
      {"a sign", "/N +5", 1, kDorinfo, false, Kind::kNode, "+5"},
      {"a letter", "/N A", 1, kDorinfo, false, Kind::kNode, "A"},
      {"a digit and more", "/N 5x", 1, kDorinfo, false, Kind::kNode, "5x"},
      {"the node glued to the switch is not used", "/N5", 1, kDorinfo, false, Kind::kNode, ""},
      {"/N last", "/N", 1, kDorinfo, false, Kind::kNode, ""},
      {"/N last after a good /N", "/N 5 /N", 5, kDorinfo, false, Kind::kNode, ""},
      {"/N takes a switch word, which acts in its own turn", "/N /P x", 1, kDorinfo, false,
       Kind::kNode, "/P"},
      {"/N takes /L, which still acts", "/N /L", 1, kDorinfo, true, Kind::kNode, "/L"},
      {"one format", "/F CHAIN.TXT", 1, kChain, false},
      {"any letter case", "/F Door.Sys chain.txt dorinfo", 1, kDorinfo | kDoorSys | kChain, false},
      {"several /F add up", "/F door.sys /N 2 /F chain.txt", 2, kDoorSys | kChain, false},
      {"a format named twice", "/F DORINFO DORINFO /F dorinfo", 1, kDorinfo, false},
      {"without DORINFO", "/F DOOR.SYS", 1, kDoorSys, false},
      {"/F ends a name", "/B My BBS /F door.sys /S a b", 1, kDoorSys, false},
      {"an unknown format", "/F DOOR.SYS DORINFO1.DEF CHAIN", 1, kDoorSys, false, Kind::kFormat,
       "DORINFO1.DEF"},
      {"/F last", "/F", 1, kDorinfo, false, Kind::kFormat, ""},
      {"/F before a switch", "/F /L", 1, kDorinfo, true, Kind::kFormat, ""},
      {"/F before a slash word", "/F / door.sys", 1, kDorinfo, false, Kind::kFormat, ""},
      {"the first bad word is kept", "/F x /N 99 /F y", 1, kDorinfo, false, Kind::kFormat, "x"},
      {"command order, not switch", "/N 99 /F x", 1, kDorinfo, false, Kind::kNode, "99"},
      {"an empty /F before a bad node", "/F /N 99", 1, kDorinfo, false, Kind::kFormat, ""},
      {"/L anywhere", "/B My /L BBS", 1, kDorinfo, true},
      {"/L as the last word", "/P d /L", 1, kDorinfo, true},
      {"/P takes /L as its directory, and /L still acts", "/P /L", 1, kDorinfo, true},
      {"/L glued", "/Lx", 1, kDorinfo, true},
      {"/B takes nothing after /L", "/B /L name", 1, kDorinfo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings settings = Parse(c.text);
    EXPECT_EQ(settings.Node, c.node);
    EXPECT_EQ(settings.Formats, c.formats);
    EXPECT_EQ(settings.LowerCaseNames, c.lower);
    EXPECT_EQ(settings.Bad.kind, c.bad);
    EXPECT_EQ(Bytes(settings.Bad.word), c.bad_word);
  }
  // The switches act alongside the others, which take their words as before.
  Settings settings = Parse("/N 12 /P door1 /F door.sys /B My BBS /L /S Rolf Anvik");
  EXPECT_EQ(Bytes(settings.DropDirectory), "DOOR1\\");
  EXPECT_EQ(Bytes(settings.BbsName), "My BBS");
  EXPECT_EQ(Bytes(settings.SysopFirstName), "Rolf");
  EXPECT_EQ(Bytes(settings.SysopLastName), "Anvik");
  // A bad word of 255 bytes is kept whole; the run cuts what it shows.
  EXPECT_EQ(Bytes(Parse("/N " + std::string(300, '9')).Bad.word), std::string(255, '9'));
}

TEST(ParseSwitchesTest, ANameFilledUpNeverEndsInABlank) {
  // 126 + 1 + 126 bytes gathered with their leading blank fill 254: room for a blank, no more.
  std::string a(126, 'a'), b(126, 'b');
  // The sysop text gathers as " Dana Reyes", 11 bytes; a blank and the 126 bytes of a make 138,
  // another blank 139, which leaves room for 116 bytes of b. The board name stops at 254 bytes, so
  // "next" is dropped whole, and without its leading blank it is 253 bytes long.
  Settings settings =
      Parse("/P d /S Dana Reyes /B " + a + " " + b + " next /S " + a + " " + b + " x");
  EXPECT_EQ(Bytes(settings.BbsName), a + " " + b);
  EXPECT_EQ(Bytes(settings.SysopLastName), "Reyes " + a + " " + b.substr(0, 116));
  // A directory word of 255 bytes or more fills the string, so the expected value has no closing
  // backslash.
  std::string directory(300, 'd');
  EXPECT_EQ(Bytes(Parse("/P " + directory).DropDirectory), std::string(255, 'D'));
}

TEST(ParseSwitchesTest, CutsLongNamesTo255Bytes) {
  std::string words;
  for (int i = 0; i < 100; ++i) words += " word";
  // Each " word" is 5 bytes, so 51 of them fill the board name exactly and 254 bytes remain
  // without the leading blank. For the sysop, " Rolf" uses 5 of the 255 bytes; taking off the
  // blank that splits the names leaves 249 for the last name.
  Settings settings = Parse("/B" + words + " /S Rolf" + words);
  // Gathering stops at 255 bytes, leading blank included, which goes afterwards.
  EXPECT_EQ(Bytes(settings.BbsName), words.substr(1, 254));
  EXPECT_EQ(Bytes(settings.SysopFirstName), "Rolf");
  EXPECT_EQ(Bytes(settings.SysopLastName), words.substr(1, 249));
}

TEST(CommandTextTest, SplitsIntoWords) {
  std::string text = "  a\tbb  /c\x01 ";
  CommandText command(text.data(), text.size());
  ASSERT_EQ(ArgumentCount(command), 3u);
  std::vector<std::string> words;
  // Words are numbered from 1. Index 0 and the index past the last word both give an empty string,
  // which ParseByTheRules relies on when it looks for the word after a final /N.
  for (std::size_t n = 0; n <= 4; ++n) words.push_back(Bytes(Argument(command, n)));
  EXPECT_EQ(words, (std::vector<std::string>{"", "a", "bb", "/c", ""}));
  CommandText empty("", 0);
  EXPECT_EQ(ArgumentCount(empty), 0u);
  EXPECT_EQ(Bytes(Argument(empty, 1)), "");
}

TEST(CommandTextTest, ArgumentsActAsIfJoinedByBlanks) {
  // The count comes out as 7 again only by balance: "Harbor Light" splits into two words and the
  // empty argument yields none.
  const char* arguments[] = {"/B", "Harbor Light", "", "BBS", "/S", "Dana", "Reyes"};
  CommandText command(7, arguments);
  EXPECT_EQ(ArgumentCount(command), 7u);
  EXPECT_EQ(Bytes(Argument(command, 2)), "Harbor");
  EXPECT_EQ(Bytes(Argument(command, 4)), "BBS");
  Settings settings = Parse(command);
  EXPECT_EQ(Bytes(settings.BbsName), "Harbor Light BBS");
  EXPECT_EQ(Bytes(settings.SysopFirstName), "Dana");
  EXPECT_EQ(Bytes(settings.SysopLastName), "Reyes");
  // With a count of 0 the array must not matter, even though it holds words.
  EXPECT_EQ(ArgumentCount(CommandText(0, arguments)), 0u);
}

TEST(CommandTextTest, HasNoCapOnWordsOrLength) {
  // More than 255 words and far more than 255 bytes: the last words still count.
  std::vector<std::string> storage(600, "w");
  storage.push_back("/P");
  storage.push_back("last");
  std::vector<const char*> arguments;
  // The pointers are collected only after the last push_back, because growing the vector may move
  // the strings and leave earlier c_str() results dangling.
  for (const std::string& word : storage) arguments.push_back(word.c_str());
  CommandText command(static_cast<int>(arguments.size()), arguments.data());
  EXPECT_EQ(ArgumentCount(command), 602u);
  EXPECT_EQ(Bytes(Parse(command).DropDirectory), "LAST\\");
}

}  // namespace
}  // namespace run

namespace run {
namespace {

// The switch rules as written down, word by word through ArgumentCount and Argument, with no
// regard for cost: the one-pass parser must agree with it on every command text.
Settings ParseByTheRules(const CommandText& command) {
  Settings settings;
  settings.BbsName = kDefault;
  std::size_t count = ArgumentCount(command);
  // Appends a blank and a word at a time until a word starts with a slash, leaving that word to
  // act in its own turn. The target keeps its leading blank until the end of the parse, which lets
  // a second /S simply append: "/S Rolf /S Anvik" gathers " Rolf Anvik". At 253 bytes a blank and
  // one byte of the word still fit; at 254 nothing is added.
  auto gather = [&](std::size_t i, ShortString& target) {
    for (std::size_t k = i + 1; k <= count; ++k) {
      ShortString w = Argument(command, k);
      if (w.At(0) == '/') return;
      // With no room for the blank and a byte of the word, the name would end in a blank.
      if (target.Length() + 1 < 255) target = text::JoinText(text::JoinText(target, " "), w);
    }
  };
  for (std::size_t i = 1; i <= count; ++i) {
    // Only the first two characters select the switch, in either letter case, so "/Pdir" acts as
    // /P and its "dir" is ignored. CopyPiece counts from 1, while At counts from 0.
    ShortString prefix = text::CopyPiece(text::UpperCaseText(Argument(command, i)), 1, 2);
    auto is = [&](const char* s) {
      return text::CompareTexts(prefix, ShortString(s, 2)) == text::TextOrder::kEqual;
    };
    // The directory word is not skipped afterwards. In "/P /S Rolf Anvik" the directory becomes
    // "/S\" and /S still gathers the sysop's name on the next turn.
    if (is("/P") && i < count) {
      settings.DropDirectory = text::UpperCaseText(Argument(command, i + 1));
      if (settings.DropDirectory.At(settings.DropDirectory.Length() - 1) != '\\') {
        settings.DropDirectory = text::JoinText(settings.DropDirectory, "\\");
      }
    }
    if (is("/S") && i < count) gather(i, settings.SysopFirstName);
    if (is("/B") && i < count) {
      // Clearing first makes a later /B replace an earlier one, and leaves the name empty when a
      // slash word follows at once. /S has no such step, so its words add up.
      settings.BbsName = ShortString();
      gather(i, settings.BbsName);
    }
  }
  // Keeps the first complaint only; later ones are dropped.
  auto bad = [&](BadWord::Kind kind, const ShortString& word) {
    if (settings.Bad.kind != BadWord::Kind::kNone) return;
    settings.Bad.kind = kind;
    settings.Bad.word = word;
  };
  std::uint8_t formats = 0;
  // /N and /F share one pass so that the bad word kept is the first in command order, whichever
  // switch it belongs to: "/N 99 /F x" reports "99". A separate pass for these switches is
  // harmless, as they write none of the fields set above.
  for (std::size_t i = 1; i <= count; ++i) {
    ShortString prefix = text::CopyPiece(text::UpperCaseText(Argument(command, i)), 1, 2);
    std::string switch_name = Bytes(prefix);
    if (switch_name == "/N") {
      // Past the last word this is empty, fails the digit test and is reported as a bad node, so a
      // final /N is not ignored the way a final /P is.
      std::string w = Bytes(Argument(command, i + 1));
      bool digits =
          !w.empty() && w.size() <= 2 && w.find_first_not_of("0123456789") == std::string::npos;
      // The two-digit limit means std::stoi sees only short digit strings and cannot throw. "09"
      // gives 9, while "00" gives 0 and falls to the range check below, as does every non-number.
      int node = digits ? std::stoi(w) : 0;
      if (node >= 1 && node <= 35) {
        settings.Node = static_cast<std::uint8_t>(node);
      } else {
        bad(BadWord::Kind::kNode, Argument(command, i + 1));
      }
    }
    if (switch_name == "/F") {
      std::size_t k = i + 1;
      for (; k <= count && Argument(command, k).At(0) != '/'; ++k) {
        std::string w = Bytes(text::UpperCaseText(Argument(command, k)));
        std::uint8_t bit = w == "DORINFO"     ? kFormatDorinfo
                           : w == "DOOR.SYS"  ? kFormatDoorSys
                           : w == "CHAIN.TXT" ? kFormatChainTxt
                                              : 0;
        // An unknown name is reported but does not end the list, so formats named after it still
        // count.
        if (bit == 0) bad(BadWord::Kind::kFormat, Argument(command, k));
        formats |= bit;
      }
      // k has not moved, so no word followed the switch: it was the last word or stood before a
      // slash word.
      if (k == i + 1) bad(BadWord::Kind::kFormat, ShortString());
    }
    if (switch_name == "/L") settings.LowerCaseNames = true;
  }
  // Formats are gathered apart from the preset, which is replaced only if a known one was named.
  // "/F door.sys" therefore drops DORINFO, and "/F x" keeps it.
  if (formats != 0) settings.Formats = formats;
  // The leading blank has to go before the split below, which would otherwise find it at position
  // 1 and leave the first name empty.
  for (ShortString* name : {&settings.BbsName, &settings.SysopFirstName}) {
    if (name->Length() > 0 && name->At(0) == ' ') *name = text::CopyPiece(*name, 2, 255);
  }
  // Positions count from 1, and 0 means no blank, so a single word stays the first name. For "Mary
  // Ann Lee" p is 5: the last name is copied from position 6, "Ann Lee", and the first name is the
  // 4 bytes before the blank. The last name must be taken first, because the next step shortens
  // the string it comes from.
  std::uint16_t p = text::FindPiece(" ", settings.SysopFirstName);
  if (p > 0) {
    settings.SysopLastName =
        text::CopyPiece(settings.SysopFirstName, static_cast<std::int16_t>(p + 1), 255);
    settings.SysopFirstName =
        text::CopyPiece(settings.SysopFirstName, 1, static_cast<std::int16_t>(p - 1));
  }
  return settings;
}

// Random command lines of up to max_words words from pieces, each parsed both ways.
template <std::size_t N>
void CheckAgainstTheRules(const char* const (&pieces)[N], std::uint32_t state, int max_words) {
  // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. A fixed seed
  // repeats the same command lines on every run, and the upper 16 bits are used because the low
  // bits of such a generator repeat after short cycles.
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // The draw runs from 0 to max_words - 1, so empty commands occur too. Pieces made only of
    // separators add no word.
    int words = static_cast<int>(next() % static_cast<std::uint32_t>(max_words));
    for (int w = 0; w < words; ++w) {
      text += pieces[next() % N];
      text += ' ';
    }
    // On a mismatch the trace shows the command line that caused it, and the ASSERT checks stop at
    // that first one instead of reporting thousands.
    SCOPED_TRACE(text);
    CommandText command(text.data(), text.size());
    Settings fast = Parse(command);
    Settings rules = ParseByTheRules(command);
    ASSERT_EQ(Bytes(fast.DropDirectory), Bytes(rules.DropDirectory));
    ASSERT_EQ(Bytes(fast.BbsName), Bytes(rules.BbsName));
    ASSERT_EQ(Bytes(fast.SysopFirstName), Bytes(rules.SysopFirstName));
    ASSERT_EQ(Bytes(fast.SysopLastName), Bytes(rules.SysopLastName));
    ASSERT_EQ(fast.Node, rules.Node);
    ASSERT_EQ(fast.Formats, rules.Formats);
    ASSERT_EQ(fast.LowerCaseNames, rules.LowerCaseNames);
    ASSERT_EQ(fast.Bad.kind, rules.Bad.kind);
    ASSERT_EQ(Bytes(fast.Bad.word), Bytes(rules.Bad.word));
  }
}

TEST(ParseSwitchesTest, AgreesWithTheRulesOnGeneratedCommandLines) {
  // The pieces mix switches in both cases, a glued and an unknown switch, a lone slash, words with
  // a slash, backslash, quote or colon in them, and bare separators. A small set makes switches
  // often meet each other or the end of the line.
  const char* const pieces[] = {"/P", "/p",  "/B",  "/b",  "/S", "/s", "/Pdir", "/X", "/",   "a",
                                "Bb", "c\\", "d/e", "\"q", "x:", " ",  "\t",    "  ", "\x01"};
  CheckAgainstTheRules(pieces, 12345, 12);
}

TEST(ParseSwitchesTest, AgreesWithTheRulesOnTheNodeAndTheFormats) {
  // The numbers sit on both sides of the node limits, 0 and 1, 35 and 36, and include the
  // three-digit "100". Format names come in both cases, next to "chain", which is not one.
  const char* const pieces[] = {"/P",      "/B",       "/S",        "/N",    "/n",     "/NODE",
                                "/F",      "/f",       "/Format",   "/L",    "/lower", "/X",
                                "/",       "a",        "0",         "1",     "01",     "9",
                                "10",      "35",       "36",        "99",    "100",    "DORINFO",
                                "dorinfo", "door.sys", "CHAIN.TXT", "chain", " ",      "\t"};
  CheckAgainstTheRules(pieces, 54321, 10);
}

}  // namespace
}  // namespace run
