#include "run/switches.h"

namespace run {

using text::CopyPiece;
using text::FindPiece;
using text::JoinText;
using text::UpperCaseChar;
using text::UpperCaseText;

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// 'P', 'S' or 'B' for a word whose first two characters, upper-cased, are that switch; else 0.
// Only the prefix counts: "/Pdir" is /P, and the rest of the word is ignored.
char SwitchLetter(const ShortString& word) {
  if (word.Length() < 2 || word.At(0) != '/') return 0;
  char letter = UpperCaseChar(word.At(1));
  return letter == 'P' || letter == 'S' || letter == 'B' ? letter : 0;
}

ShortString WithoutLeadingBlank(const ShortString& text) {
  if (text.Length() > 0 && text.At(0) == ' ') return CopyPiece(text, 2, ShortString::kCapacity);
  return text;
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

// One pass over the words. A switch acts only once the word after it is seen (a switch that is
// the last word does nothing); a /B or /S then gathers the run of words that follows it, which
// the next word beginning with "/" ends. Since that word ends every run, no word is gathered by
// two switches, and the pass never needs to look back or ahead.
void ParseSwitches(const CommandText& command, Settings& settings) {
  CommandText::Cursor at;
  ShortString word;
  char waiting = 0;  // the switch of the word before, if it was one
  ShortString* gathering = nullptr;
  while (command.NextWord(at, word)) {
    if (waiting == 'P') {
      // Whatever the word is, a switch included, which is still handled in its own turn.
      settings.DropDirectory = UpperCaseText(word);
      if (settings.DropDirectory.At(settings.DropDirectory.Length() - 1) != '\\') {
        settings.DropDirectory = JoinText(settings.DropDirectory, "\\");
      }
    } else if (waiting == 'S') {
      gathering = &settings.SysopFirstName;  // added to, not emptied: several /S add up
    } else if (waiting == 'B') {
      settings.BbsName.Clear();
      gathering = &settings.BbsName;
    }
    waiting = 0;
    if (word.At(0) == '/') {
      gathering = nullptr;
      waiting = SwitchLetter(word);
    } else if (gathering != nullptr && gathering->Length() + 1 < ShortString::kCapacity) {
      // Only with room for the blank and some of the word: a name never ends in a blank.
      gathering->Append(' ');
      gathering->Append(word.Bytes(), word.Length());
    }
  }

  settings.BbsName = WithoutLeadingBlank(settings.BbsName);
  settings.SysopFirstName = WithoutLeadingBlank(settings.SysopFirstName);

  std::uint16_t blank = FindPiece(" ", settings.SysopFirstName);
  if (blank > 0) {
    auto at_blank = static_cast<std::int16_t>(blank);
    settings.SysopLastName = CopyPiece(
        settings.SysopFirstName, static_cast<std::int16_t>(at_blank + 1), ShortString::kCapacity);
    settings.SysopFirstName =
        CopyPiece(settings.SysopFirstName, 1, static_cast<std::int16_t>(at_blank - 1));
  }
}

}  // namespace run
