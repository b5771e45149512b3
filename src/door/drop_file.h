#pragma once
// What the drop-file writers share: the facts every drop file is made of, and layouts that give
// a format's lines as literal text and named fields, compiled to a few bytes each when the
// program is built.

#include <cstddef>
#include <cstdint>

#include "door/door_file.h"
#include "host/host.h"
#include "text/text_file.h"

namespace door {

struct DropFacts {
  const BoardSettings& board;
  const Caller& caller;
  std::uint8_t node;    // 1 to 35
  host::LocalTime now;  // the run's; read only by the formats that carry it
};

// The codes of a compiled layout: bytes below 0x20, which no literal text uses, LF excepted,
// which ends a line. In a layout's source each is written in braces: "{name}".
enum class Field : std::uint8_t {
  kCut = 1,      // {N}, digits: the line is cut to N characters; the next byte is N
  kLocal,        // {local=text}: for a local caller, text in place of what follows it
  kEndLocal,     //   (ends the text of kLocal)
  kSysop,        // {sysop}: the first name, a blank and the last (the first alone without)
  kLastName,     // {last-name}: line 2 upper-cased, from its first blank
  kMinutesText,  // {minutes-text}: line 7, one or two characters right-aligned in three
  // Texts as they stand.
  kBoardName = 11,  // {board}: BbsName
  kSysopFirstName,  // {sysop-first}
  kSysopLastName,   // {sysop-last}
  kName,            // {name}: line 2 as read
  kFirstName,       // {first-name}: line 4 as read
  kSpeed,           // {speed}: line 5 as read
  kPort,            // {port}: line 6 as read
  // Numbers in decimal.
  kRate,        // {rate}: the line rate a door's libraries accept
  kMinutes,     // {minutes}: line 7's number held to 0..546
  kSeconds,     // {seconds}: those minutes times 60
  kLevel,       // {level}
  kNode,        // {node}
  kDaySeconds,  // {day-seconds}: the clock's seconds after midnight
  // Two digits each, from the clock.
  kMonth,   // {mm}
  kDay,     // {dd}
  kYear,    // {yy}
  kHour,    // {hh}: 24-hour
  kMinute,  // {min}
};

// 546 minutes are 32,760 seconds: doors read the seconds as signed 16-bit values.
inline constexpr std::int32_t kMostMinutes = 546;

// A common kit reads DOOR.SYS and CHAIN.TXT lines into 80-byte buffers and keeps the CR on
// Linux: a longer line would shift every line after it.
inline constexpr std::uint8_t kKitLineCut = 77;

// Writes the compiled layout's lines, each cut to cut characters (or its own {N}), a caller's
// LF written as a blank, CR LF after each. A local caller is one whose port reads 0. Tests
// nothing: a failed write stays pending.
void WriteLayout(text::TextFile& target, const char* layout, std::uint8_t cut,
                 const DropFacts& facts);

// A layout's source has every line end in "\n", fields and cuts in braces; it is compiled
// where it is defined, so that only the compiled bytes are in the program:
//   constexpr char kSource[] = "COM{port}\n";
//   constexpr auto kLayout = layout::Compile<layout::CompiledSize(kSource)>(kSource);
namespace layout {

struct FieldName {
  const char* name;
  Field field;
};
inline constexpr FieldName kFieldNames[] = {
    {"sysop", Field::kSysop},
    {"last-name", Field::kLastName},
    {"minutes-text", Field::kMinutesText},
    {"board", Field::kBoardName},
    {"sysop-first", Field::kSysopFirstName},
    {"sysop-last", Field::kSysopLastName},
    {"name", Field::kName},
    {"first-name", Field::kFirstName},
    {"speed", Field::kSpeed},
    {"port", Field::kPort},
    {"rate", Field::kRate},
    {"minutes", Field::kMinutes},
    {"seconds", Field::kSeconds},
    {"level", Field::kLevel},
    {"node", Field::kNode},
    {"day-seconds", Field::kDaySeconds},
    {"mm", Field::kMonth},
    {"dd", Field::kDay},
    {"yy", Field::kYear},
    {"hh", Field::kHour},
    {"min", Field::kMinute},
};

// Not constexpr: reaching it stops the compilation of a layout with a name it does not know.
void UnknownFieldName();

consteval bool IsName(const char* source, std::size_t from, std::size_t to, const char* name) {
  std::size_t i = 0;
  for (; from + i < to; ++i) {
    if (name[i] != source[from + i]) return false;
  }
  return name[i] == '\0';
}

inline constexpr std::size_t kLocalPrefix = 6;  // "local="

consteval bool IsLocal(const char* source, std::size_t from) {
  const char* prefix = "local=";
  for (std::size_t i = 0; i < kLocalPrefix; ++i) {
    if (source[from + i] != prefix[i]) return false;
  }
  return true;
}

template <std::size_t N>
struct Compiled {
  char bytes[N];
};

// The bytes a source compiles to, its NUL included.
template <std::size_t N>
consteval std::size_t CompiledSize(const char (&source)[N]) {
  std::size_t size = 1;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (source[i] != '{') {
      ++size;
      continue;
    }
    std::size_t from = i + 1;
    while (source[i] != '}') ++i;
    if (source[from] >= '0' && source[from] <= '9') {
      size += 2;
    } else if (IsLocal(source, from)) {
      size += i - from - kLocalPrefix + 2;  // its text between two codes
    } else {
      ++size;
    }
  }
  return size;
}

template <std::size_t Size, std::size_t N>
consteval Compiled<Size> Compile(const char (&source)[N]) {
  Compiled<Size> out{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (source[i] != '{') {
      out.bytes[at++] = source[i];
      continue;
    }
    std::size_t from = i + 1;
    std::size_t to = from;
    while (source[to] != '}') ++to;
    i = to;
    if (source[from] >= '0' && source[from] <= '9') {
      unsigned cut = 0;
      for (std::size_t d = from; d < to; ++d)
        cut = cut * 10 + static_cast<unsigned>(source[d] - '0');
      out.bytes[at++] = static_cast<char>(Field::kCut);
      out.bytes[at++] = static_cast<char>(cut);
      continue;
    }
    if (IsLocal(source, from)) {
      out.bytes[at++] = static_cast<char>(Field::kLocal);
      for (std::size_t c = from + kLocalPrefix; c < to; ++c) out.bytes[at++] = source[c];
      out.bytes[at++] = static_cast<char>(Field::kEndLocal);
      continue;
    }
    bool known = false;
    for (const FieldName& entry : kFieldNames) {
      if (IsName(source, from, to, entry.name)) {
        out.bytes[at++] = static_cast<char>(entry.field);
        known = true;
        break;
      }
    }
    if (!known) UnknownFieldName();
  }
  out.bytes[at] = '\0';
  return out;
}

}  // namespace layout

}  // namespace door
