#include "run/switches.h"

#include <cstring>

namespace run {

using text::CompareTexts;
using text::CopyPiece;
using text::FindPiece;
using text::JoinText;
using text::TextOrder;
using text::UpperCaseText;

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

bool Equal(const ShortString& a, const ShortString& b) {
  return CompareTexts(a, b) == TextOrder::kEqual;
}

// A /B or /S takes the words after it up to the next word that begins with "/".
void GatherWords(const CommandText& command, CommandText::Cursor at, ShortString& target) {
  ShortString word;
  while (command.NextWord(at, word)) {
    if (word.At(0) == '/') return;
    target = JoinText(JoinText(target, " "), word);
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
  word = ShortString();
  for (; at.part < argument_count_; ++at.part, at.offset = 0) {
    const char* bytes = PartBytes(at.part);
    std::size_t length = PartLength(at.part);
    while (at.offset < length && IsSeparator(bytes[at.offset])) ++at.offset;
    if (at.offset == length) continue;
    // Two arguments never join into one word: the blank between them separates.
    while (at.offset < length && !IsSeparator(bytes[at.offset])) word.Append(bytes[at.offset++]);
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
    CommandText::Cursor after = at;
    ShortString next;
    // A switch that is the last word does nothing.
    if (!command.NextWord(after, next)) break;
    ShortString prefix = CopyPiece(UpperCaseText(word), 1, 2);
    if (Equal(prefix, "/P")) {
      settings.DropDirectory = UpperCaseText(next);
      if (settings.DropDirectory.At(settings.DropDirectory.Length() - 1) != '\\') {
        settings.DropDirectory = JoinText(settings.DropDirectory, "\\");
      }
    } else if (Equal(prefix, "/S")) {
      GatherWords(command, at, settings.SysopFirstName);
    } else if (Equal(prefix, "/B")) {
      settings.BbsName = ShortString();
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
