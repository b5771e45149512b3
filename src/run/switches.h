#pragma once
// The command line: the command text, its words, and the switches /P, /B, /S, /N, /F and /L that
// fill the settings of the run.

#include <cstddef>
#include <cstdint>

#include "door/door_file.h"
#include "text/short_string.h"

namespace run {

using text::ShortString;

// The drop-file formats, as bits of Settings::Formats.
inline constexpr std::uint8_t kFormatDorinfo = 1;
inline constexpr std::uint8_t kFormatDoorSys = 2;
inline constexpr std::uint8_t kFormatChainTxt = 4;

// A word of the command line that makes it unusable; the first in command order is kept.
struct BadWord {
  enum class Kind : std::uint8_t { kNone, kNode, kFormat };
  Kind kind = Kind::kNone;
  ShortString word;  // as written; empty when the switch had no word
};

struct Settings : door::BoardSettings {
  // Empty for the current directory; otherwise ends in "\", unless the word after /P filled all
  // 255 bytes (a name that long is refused when the drop file is created).
  ShortString DropDirectory;
  std::uint8_t Node = 1;                  // /N: 1 to 35
  std::uint8_t Formats = kFormatDorinfo;  // /F: bits of kFormat*; DORINFO alone without /F
  bool LowerCaseNames = false;            // /L
  BadWord Bad;                            // kNone unless /N or /F was given a bad word
};

// The text behind the program's name: the arguments as if joined by single blanks. Words are runs
// of bytes above 32; every byte from 0 to 32 separates them, and nothing quotes.
class CommandText {
 public:
  // The arguments after the program's name; they must outlive the CommandText.
  CommandText(int count, const char* const* arguments)
      : arguments_(arguments), argument_count_(count > 0 ? static_cast<std::size_t>(count) : 0) {}
  // One text of count bytes, which may hold any byte. may_be_cut: the host cannot tell whether
  // the text is whole (a shell may have cut its end), so it must not be used.
  CommandText(const char* bytes, std::size_t count, bool may_be_cut = false)
      : single_(bytes), single_count_(count), may_be_cut_(may_be_cut) {}

  bool MayBeCut() const { return may_be_cut_; }

  // Where the next word is looked for; a fresh Cursor stands before the first word.
  struct Cursor {
    std::size_t part = 0;
    std::size_t offset = 0;
  };
  // The word after at, cut to 255 bytes; false when the text is used up.
  bool NextWord(Cursor& at, ShortString& word) const;

 private:
  const char* const* arguments_ = nullptr;
  const char* single_ = nullptr;
  std::size_t single_count_ = 0;
  std::size_t argument_count_ = 0;
  bool may_be_cut_ = false;
};

// Overwrites the settings from the switches of command; expects the defaults in place. Reports
// nothing: a bad /N or /F word is left in Bad for the run to refuse.
void ParseSwitches(const CommandText& command, Settings& settings);

}  // namespace run
