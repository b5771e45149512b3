#include "run/switches.h"

#include <cstring>

namespace run {

using text::UpperCaseChar;

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// The switch's letter for a word whose first two characters, upper-cased, are a switch; else 0.
// Only the prefix counts: "/Pdir" and "/NODE" are /P and /N, the rest of the word ignored.
char SwitchLetter(const ShortString& word) {
  if (word.Length() < 2 || word.At(0) != '/') return 0;
  char letter = UpperCaseChar(word.At(1));
  return std::memchr("PSBNFL", letter, 6) != nullptr ? letter : 0;
}

// 1 to 35 from one or two decimal digits ("01" too); 0 for any other word.
std::uint8_t NodeNumber(const ShortString& word) {
  unsigned number = 0;
  if (word.Length() > 2) return 0;
  for (std::size_t i = 0; i < word.Length(); ++i) {
    char c = word.At(i);
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number <= 35 ? static_cast<std::uint8_t>(number) : 0;
}

// The format's bit for its name in any letter case; 0 for any other word.
std::uint8_t FormatBit(const ShortString& word) {
  // In the order of the bits: 1 << n is the bit of name n.
  static constexpr char kNames[][10] = {"DORINFO", "DOOR.SYS", "CHAIN.TXT"};
  for (std::size_t n = 0; n < 3; ++n) {
    // A word holds no NUL, so the name's own ends the comparison.
    std::size_t i = 0;
    while (i < word.Length() && UpperCaseChar(word.At(i)) == kNames[n][i]) ++i;
    if (i == word.Length() && kNames[n][i] == '\0') return static_cast<std::uint8_t>(1u << n);
  }
  return 0;
}

// Each gathered word came with a blank before it.
void DropLeadingBlank(ShortString& text) {
  if (text.Length() > 0 && text.At(0) == ' ') {
    text = ShortString(text.Bytes() + 1, text.Length() - 1);
  }
}

}  // namespace

bool CommandText::NextWord(Cursor& at, ShortString& word) const {
  // Locals, not the cursor's fields: bytes may alias anything, which would keep every step of
  // the scans in memory.
  std::size_t offset = at.offset;
  if (single_ != nullptr) {
    while (offset < single_count_ && IsSeparator(single_[offset])) ++offset;
    std::size_t start = offset;
    while (offset < single_count_ && !IsSeparator(single_[offset])) ++offset;
    at.offset = offset;
    if (offset == start) return false;
    word.Assign(single_ + start, offset - start);
    return true;
  }
  for (; at.part < argument_count_; ++at.part, offset = 0) {
    // An argument ends at its NUL, which is a separator too and so ends its last word.
    const char* bytes = arguments_[at.part];
    while (bytes[offset] != '\0' && IsSeparator(bytes[offset])) ++offset;
    if (bytes[offset] == '\0') continue;
    // Two arguments never join into one word: the blank between them separates.
    std::size_t start = offset;
    while (!IsSeparator(bytes[offset])) ++offset;
    at.offset = offset;
    word.Assign(bytes + start, offset - start);
    return true;
  }
  at.offset = 0;
  return false;
}

// One pass over the words. A switch acts only once the word after it is seen (a /P, /B or /S that
// is the last word does nothing; a /N or /F that is, is bad); a /B, /S or /F then gathers the run
// of words that follows it, which the next word beginning with "/" ends. Since that word ends
// every run, no word is gathered by two switches, and the pass never needs to look back or ahead;
// so a bad word is found in command order, too.
void ParseSwitches(const CommandText& command, Settings& settings) {
  CommandText::Cursor at;
  ShortString word;
  char waiting = 0;  // the switch of the word before, if it was one
  ShortString* gathering = nullptr;
  bool gathering_formats = false;
  std::uint8_t formats = 0;  // what every /F named, in place of the default once one did
  for (bool more = true; more;) {
    more = command.NextWord(at, word);
    // What this word, or the end of the text, makes bad; only the first such word is kept.
    BadWord::Kind bad = BadWord::Kind::kNone;
    bool bad_has_word = true;
    if (!more) {
      if (waiting == 'N') bad = BadWord::Kind::kNode;
      if (waiting == 'F') bad = BadWord::Kind::kFormat;
      bad_has_word = false;
    } else if (waiting == 'P') {
      // Whatever the word is, a switch included, which is still handled in its own turn.
      ShortString& directory = settings.DropDirectory;
      directory = word;
      for (std::size_t i = 0; i < directory.Length(); ++i) {
        directory.Set(i, UpperCaseChar(directory.At(i)));
      }
      if (directory.At(directory.Length() - 1) != '\\') directory.Append('\\');
    } else if (waiting == 'N') {
      // Like /P, whatever the word is.
      std::uint8_t node = NodeNumber(word);
      if (node != 0) {
        settings.Node = node;
      } else {
        bad = BadWord::Kind::kNode;
      }
    } else if (waiting == 'F') {
      if (word.At(0) == '/') {
        bad = BadWord::Kind::kFormat;
        bad_has_word = false;
      }
      gathering_formats = true;
    } else if (waiting == 'S') {
      gathering = &settings.SysopFirstName;  // added to, not emptied: several /S add up
    } else if (waiting == 'B') {
      settings.BbsName.Clear();
      gathering = &settings.BbsName;
    }
    waiting = 0;
    if (!more) {
      // The text is used up.
    } else if (word.At(0) == '/') {
      gathering = nullptr;
      gathering_formats = false;
      waiting = SwitchLetter(word);
      if (waiting == 'L') settings.LowerCaseNames = true;
    } else if (gathering_formats) {
      std::uint8_t bit = FormatBit(word);
      if (bit == 0) bad = BadWord::Kind::kFormat;
      formats |= bit;
    } else if (gathering != nullptr && gathering->Length() + 1 < ShortString::kCapacity) {
      // Only with room for the blank and some of the word: a name never ends in a blank.
      gathering->Append(' ');
      gathering->Append(word.Bytes(), word.Length());
    }
    if (bad != BadWord::Kind::kNone && settings.Bad.kind == BadWord::Kind::kNone) {
      settings.Bad.kind = bad;
      settings.Bad.word.Assign(word.Bytes(), bad_has_word ? word.Length() : 0);
    }
  }
  if (formats != 0) settings.Formats = formats;

  DropLeadingBlank(settings.BbsName);
  DropLeadingBlank(settings.SysopFirstName);

  // The first name ends at the first blank; the last name is all after it.
  ShortString& first = settings.SysopFirstName;
  std::size_t blank = 0;
  while (blank < first.Length() && first.At(blank) != ' ') ++blank;
  if (blank < first.Length()) {
    settings.SysopLastName.Assign(first.Bytes() + blank + 1, first.Length() - blank - 1);
    first.Cut(blank);
  }
}

}  // namespace run
