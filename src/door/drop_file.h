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
  std::uint8_t node;     // 1 to 35
  host::LocalTime now;   // the run's; read only by the formats that carry it
};

// The fields of a layout, each written in braces in its source: "{name}". In a compiled layout
// a field is its code, a byte below 0x20 that no literal text uses; LF ends a line.
enum class Field : std::uint8_t {
  kBoardName = 1,    // {board}: BbsName
  kSysopFirstName,   // {sysop-first}
  kSysopLastName,    // {sysop-last}
  kSysop,            // {sysop}: the first name, a blank and the last (the first alone without)
  kName,             // {name}: line 2 as read
  kLastName,         // {last-name}: line 2 upper-cased, from its first blank
  kFirstName,        // {first-name}: line 4 as read
  kSpeed,            // {speed}: line 5 as read
  kPort,             // {port}: line 6 as read
  kPortOr0 = 11,     // {port-or-0}: "0" for a local caller, else the port
  kRate,             // {rate}: the line rate a door's libraries accept
  kRateOrKb,         // {rate-or-KB}: "KB" for a local caller, else the rate
  kRemote,           // {remote}: "0" for a local caller, else "1"
  kMinutesText,      // {minutes-text}: line 7, one or two characters right-aligned in three
  kMinutes,          // {minutes}: line 7's number held to 0..546
  kSeconds,          // {seconds}: those minutes times 60
  kLevel,            // {level}
  kNode,             // {node}
  kDate,             // {date}: mm/dd/yy
  kTime,             // {time}: HH:MM, 24-hour
  kDaySeconds,       // {day-seconds}: seconds after midnight
  kCut,              // {N}, digits: the line is cut to N characters; the next byte is N
};

// 546 minutes are 32,760 seconds: doors read the seconds as signed 16-bit values.
inline constexpr std::int32_t kMostMinutes = 546;

// Appends the text that field gives for facts to line, as much as fits. kCut gives nothing.
void AppendField(ShortString& line, Field field, const DropFacts& facts);

// Writes the compiled layout's lines, each cut to cut characters (or its own {N}), a caller's
// LF written as a blank, CR LF after each. Tests nothing: a failed write stays pending.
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
    {"board", Field::kBoardName},      {"sysop-first", Field::kSysopFirstName},
    {"sysop-last", Field::kSysopLastName}, {"sysop", Field::kSysop},
    {"name", Field::kName},            {"last-name", Field::kLastName},
    {"first-name", Field::kFirstName}, {"speed", Field::kSpeed},
    {"port", Field::kPort},            {"port-or-0", Field::kPortOr0},
    {"rate", Field::kRate},            {"rate-or-KB", Field::kRateOrKb},
    {"remote", Field::kRemote},        {"minutes-text", Field::kMinutesText},
    {"minutes", Field::kMinutes},      {"seconds", Field::kSeconds},
    {"level", Field::kLevel},          {"node", Field::kNode},
    {"date", Field::kDate},            {"time", Field::kTime},
    {"day-seconds", Field::kDaySeconds},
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

template <std::size_t N>
struct Compiled {
  char bytes[N];
};

// The bytes a source compiles to, its NUL included.
template <std::size_t N>
consteval std::size_t CompiledSize(const char (&source)[N]) {
  std::size_t size = 1;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (source[i] == '{') {
      bool cut = source[i + 1] >= '0' && source[i + 1] <= '9';
      while (source[i] != '}') ++i;
      size += cut ? 2 : 1;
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
      for (std::size_t d = from; d < to; ++d) cut = cut * 10 + static_cast<unsigned>(source[d] - '0');
      out.bytes[at++] = static_cast<char>(Field::kCut);
      out.bytes[at++] = static_cast<char>(cut);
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
