#include "run/switches.h"

#include <cstring>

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

// A /B or /S takes the words after it up to the next word that begins with "/".
void GatherWords(const CommandText& command, CommandText::Cursor at, ShortString& target) {
  ShortString word;
  while (command.NextWord(at, word)) {
    if (word.At(0) == '/') return;
    target.Append(' ');
    target.Append(word.Bytes(), word.Length());
  }
}

ShortString WithoutLeadingBlank(const ShortString& text) {
  if (text.Length() > 0 && text.At(0) == ' ') return CopyPiece(text, 2, ShortString::kCapacity);
  return text;
}

}  // namespace

const char* CommandText::PartBytes(std::size_t part) const {
  return single_ != nullptr ? single_ : arguments_[part];
}

std::size_t CommandText::PartLength(std::size_t part) const {
  return single_ != nullptr ? single_count_ : std::strlen(arguments_[part]);
}

bool CommandText::NextWord(Cursor& at, ShortString& word) const {
  for (; at.part < argument_count_; ++at.part, at.offset = 0, at.length = kUnmeasured) {
    const char* bytes = PartBytes(at.part);
    if (at.length == kUnmeasured) at.length = PartLength(at.part);
    // Locals, not the cursor's fields: bytes may alias anything, which would keep every step
    // of the scan in memory.
    std::size_t offset = at.offset;
    const std::size_t length = at.length;
    while (offset < length && IsSeparator(bytes[offset])) ++offset;
    at.offset = offset;
    if (offset == length) continue;
    // Two arguments never join into one word: the blank between them separates.
    std::size_t start = offset;
    while (offset < length && !IsSeparator(bytes[offset])) ++offset;
    at.offset = offset;
    word.Assign(bytes + start, offset - start);
    return true;
  }
  return false;
}

std::size_t CommandText::ArgumentCount() const {
  Cursor at;
  ShortString word;
  std::size_t count = 0;
  while (NextWord(at, word)) ++count;
  return count;
}

ShortString CommandText::Argument(std::size_t n) const {
  Cursor at;
  ShortString word;
  for (std::size_t i = 1; NextWord(at, word); ++i) {
    if (i == n) return word;
  }
  return ShortString();
}

void ParseSwitches(const CommandText& command, Settings& settings) {
  CommandText::Cursor at;
  ShortString word;
  while (command.NextWord(at, word)) {
    char letter = SwitchLetter(word);
    CommandText::Cursor after = at;
    ShortString next;
    // A switch that is the last word does nothing.
    if (letter == 0 || !command.NextWord(after, next)) continue;
    if (letter == 'P') {
      settings.DropDirectory = UpperCaseText(next);
      if (settings.DropDirectory.At(settings.DropDirectory.Length() - 1) != '\\') {
        settings.DropDirectory = JoinText(settings.DropDirectory, "\\");
      }
    } else if (letter == 'S') {
      GatherWords(command, at, settings.SysopFirstName);
    } else {
      settings.BbsName.Clear();
      GatherWords(command, at, settings.BbsName);
    }
  }

  settings.BbsName = WithoutLeadingBlank(settings.BbsName);
  settings.SysopFirstName = WithoutLeadingBlank(settings.SysopFirstName);

  std::uint16_t blank = FindPiece(" ", settings.SysopFirstName);
  if (blank > 0) {
    auto at_blank = static_cast<std::int16_t>(blank);
    settings.SysopLastName =
        CopyPiece(settings.SysopFirstName, static_cast<std::int16_t>(at_blank + 1),
                  ShortString::kCapacity);
    settings.SysopFirstName =
        CopyPiece(settings.SysopFirstName, 1, static_cast<std::int16_t>(at_blank - 1));
  }
}

}  // namespace run
