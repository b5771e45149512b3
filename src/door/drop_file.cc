#include "door/drop_file.h"

#include <cstring>

namespace door {

using text::NumberOfLine;

namespace {

// The rates a common door kit's libraries accept; any other is refused by them.
constexpr std::int32_t kRates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::int32_t kUnknownRate = 38400;

constexpr auto kFirstText = static_cast<std::uint8_t>(Field::kBoardName);
constexpr auto kFirstCallerText = static_cast<std::uint8_t>(Field::kName);
// The texts as they stand, by code from the first of the board's and from the first of the
// caller's.
constexpr ShortString BoardSettings::*kBoardTexts[] = {
    &BoardSettings::BbsName, &BoardSettings::SysopFirstName, &BoardSettings::SysopLastName};
constexpr ShortString Caller::*kCallerTexts[] = {&Caller::FullName, &Caller::FirstName,
                                                 &Caller::Speed, &Caller::Port};
constexpr auto kFirstNumber = static_cast<std::uint8_t>(Field::kRate);
constexpr auto kFirstKnownNumber = static_cast<std::uint8_t>(Field::kLevel);
constexpr auto kFirstTwoDigits = static_cast<std::uint8_t>(Field::kMonth);

// 0 stays 0, a local caller's; a speed between two rates gets the next above it.
std::int32_t Rate(const Caller& caller) {
  std::int32_t speed = 0;
  if (!NumberOfLine(caller.Speed, speed) || speed > kRates[8]) return kUnknownRate;
  if (speed == 0) return 0;
  const std::int32_t* rate = kRates;
  while (speed > *rate) ++rate;
  return *rate;
}

std::int32_t Minutes(const Caller& caller) {
  // None reads as 0; the run refuses that before a format that needs the number is written.
  std::int32_t minutes = 0;
  NumberOfLine(caller.MinutesLeft, minutes);
  if (minutes < 0) return 0;
  return minutes > kMostMinutes ? kMostMinutes : minutes;
}

void Append(ShortString& line, const ShortString& text) {
  line.Append(text.Bytes(), text.Length());
}

}  // namespace

// Doors that end lines at LF alone would otherwise let a caller's name start a line of its own,
// and so choose what the door reads as the security level.
void WriteLayout(text::TextFile& target, const char* layout, std::uint8_t cut,
                 const DropFacts& facts) {
  const Caller& caller = facts.caller;
  const BoardSettings& board = facts.board;
  const host::LocalTime& now = facts.now;
  // By code from the level; the clock's fields get two digits. The rate and the minutes are
  // worked out only where a field names them: DORINFO names neither, and converting lines 5
  // and 7 would be a good part of its cost.
  const std::int32_t numbers[] = {
      caller.SecurityLevel,                            // {level}
      facts.node,                                      // {node}
      (now.hour * 60 + now.minute) * 60 + now.second,  // {day-seconds}
      now.month,                                       // {mm}
      now.day,                                         // {dd}
      now.year % 100,                                  // {yy}
      now.hour,                                        // {hh}
      now.minute,                                      // {min}
  };
  std::int32_t port = 0;
  bool local = NumberOfLine(caller.Port, port) && port == 0;

  ShortString line;
  std::uint8_t line_cut = cut;
  for (const char* at = layout; *at != '\0'; ++at) {
    auto code = static_cast<std::uint8_t>(*at);
    if (code >= 0x20) {
      // A run of literal text appended at once, not a byte at a time with a test of room each.
      const char* run = at;
      while (static_cast<std::uint8_t>(at[1]) >= 0x20) ++at;
      line.Append(run, static_cast<std::size_t>(at - run) + 1);
    } else if (code >= kFirstNumber) {
      std::int32_t value;
      if (code == static_cast<std::uint8_t>(Field::kRate)) {
        value = Rate(caller);
      } else if (code < kFirstKnownNumber) {
        value = Minutes(caller);
        if (code == static_cast<std::uint8_t>(Field::kSeconds)) value *= 60;
      } else {
        value = numbers[code - kFirstKnownNumber];
      }
      if (code >= kFirstTwoDigits && value < 10) line.Append('0');
      text::AppendNumber(line, value);
    } else if (code >= kFirstCallerText) {
      Append(line, caller.*kCallerTexts[code - kFirstCallerText]);
    } else if (code >= kFirstText) {
      Append(line, board.*kBoardTexts[code - kFirstText]);
    } else if (code == static_cast<std::uint8_t>(Field::kCut)) {
      line_cut = static_cast<std::uint8_t>(*++at);
    } else if (code == static_cast<std::uint8_t>(Field::kLocal)) {
      // For a local caller its text stands in place of what follows it.
      while (*++at != static_cast<char>(Field::kEndLocal)) {
        if (local) line.Append(*at);
      }
      if (local) ++at;
    } else if (code == static_cast<std::uint8_t>(Field::kSysop)) {
      Append(line, board.SysopFirstName);
      if (board.SysopLastName.Length() > 0) {
        line.Append(' ');
        Append(line, board.SysopLastName);
      }
    } else if (code == static_cast<std::uint8_t>(Field::kLastName)) {
      // From the first blank, that blank included; the whole name when it has none.
      const ShortString& name = caller.FullName;
      std::size_t from = 0;
      while (from < name.Length() && name.At(from) != ' ') ++from;
      if (from == name.Length()) from = 0;
      for (; from < name.Length(); ++from) line.Append(text::UpperCaseChar(name.At(from)));
    } else if (code == static_cast<std::uint8_t>(Field::kMinutesText)) {
      for (std::size_t length = caller.MinutesLeft.Length(); length == 1 || length == 2; ++length) {
        line.Append(' ');
      }
      Append(line, caller.MinutesLeft);
    } else if (code == '\n') {
      line.Cut(line_cut);
      // An LF is rare: looked for in one sweep rather than byte by byte.
      while (const void* found = std::memchr(line.Bytes(), '\n', line.Length())) {
        line.Set(static_cast<std::size_t>(static_cast<const char*>(found) - line.Bytes()), ' ');
      }
      text::WriteTextLine(target, line);
      line.Clear();
      line_cut = cut;
    }
  }
}

}  // namespace door
