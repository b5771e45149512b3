#include "door/drop_file.h"

namespace door {

using text::NumberOfLine;
using text::NumberText;

namespace {

// The rates a common door kit's libraries accept; any other is refused by them.
constexpr std::int32_t kRates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::int32_t kUnknownRate = 38400;

// A port that reads 0 is the board's own keyboard and screen.
bool IsLocal(const Caller& caller) {
  std::int32_t port = 0;
  return NumberOfLine(caller.Port, port) && port == 0;
}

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

void Append(ShortString& line, const ShortString& text) { line.Append(text.Bytes(), text.Length()); }

// With a zero before a single digit.
void AppendTwoDigits(ShortString& line, unsigned value) {
  line.Append(static_cast<char>('0' + value / 10 % 10));
  line.Append(static_cast<char>('0' + value % 10));
}

}  // namespace

void AppendField(ShortString& line, Field field, const DropFacts& facts) {
  const Caller& caller = facts.caller;
  const BoardSettings& board = facts.board;
  const host::LocalTime& now = facts.now;
  bool local = IsLocal(caller);
  std::int32_t number = 0;
  switch (field) {
    case Field::kBoardName:
      return Append(line, board.BbsName);
    case Field::kSysopFirstName:
      return Append(line, board.SysopFirstName);
    case Field::kSysopLastName:
      return Append(line, board.SysopLastName);
    case Field::kSysop:
      Append(line, board.SysopFirstName);
      if (board.SysopLastName.Length() == 0) return;
      line.Append(' ');
      return Append(line, board.SysopLastName);
    case Field::kName:
      return Append(line, caller.FullName);
    case Field::kLastName: {
      // From the first blank, that blank included; the whole name when it has none.
      const ShortString& name = caller.FullName;
      std::size_t from = 0;
      while (from < name.Length() && name.At(from) != ' ') ++from;
      if (from == name.Length()) from = 0;
      for (; from < name.Length(); ++from) line.Append(text::UpperCaseChar(name.At(from)));
      return;
    }
    case Field::kFirstName:
      return Append(line, caller.FirstName);
    case Field::kSpeed:
      return Append(line, caller.Speed);
    case Field::kPortOr0:
      if (local) return line.Append('0');
      [[fallthrough]];
    case Field::kPort:
      return Append(line, caller.Port);
    case Field::kRemote:
      return line.Append(local ? '0' : '1');
    case Field::kRateOrKb:
      if (local) return line.Append("KB", 2);
      [[fallthrough]];
    case Field::kRate:
      number = Rate(caller);
      break;
    case Field::kMinutesText: {
      const ShortString& minutes = caller.MinutesLeft;
      for (std::size_t length = minutes.Length(); length == 1 || length == 2; ++length) {
        line.Append(' ');
      }
      return Append(line, minutes);
    }
    case Field::kMinutes:
      number = Minutes(caller);
      break;
    case Field::kSeconds:
      number = Minutes(caller) * 60;
      break;
    case Field::kLevel:
      number = caller.SecurityLevel;
      break;
    case Field::kNode:
      number = facts.node;
      break;
    case Field::kDate:
      AppendTwoDigits(line, now.month);
      line.Append('/');
      AppendTwoDigits(line, now.day);
      line.Append('/');
      return AppendTwoDigits(line, now.year % 100u);
    case Field::kTime:
      AppendTwoDigits(line, now.hour);
      line.Append(':');
      return AppendTwoDigits(line, now.minute);
    case Field::kDaySeconds:
      number = (now.hour * 60 + now.minute) * 60 + now.second;
      break;
    case Field::kCut:
      return;
  }
  Append(line, NumberText(number));
}

// Doors that end lines at LF alone would otherwise let a caller's name start a line of its own,
// and so choose what the door reads as the security level.
void WriteLayout(text::TextFile& target, const char* layout, std::uint8_t cut,
                 const DropFacts& facts) {
  ShortString line;
  std::uint8_t line_cut = cut;
  for (const char* at = layout; *at != '\0'; ++at) {
    auto code = static_cast<std::uint8_t>(*at);
    if (code == '\n') {
      if (line.Length() > line_cut) line = ShortString(line.Bytes(), line_cut);
      for (std::size_t i = 0; i < line.Length(); ++i) {
        if (line.At(i) == '\n') line.Set(i, ' ');
      }
      text::WriteTextLine(target, line);
      line.Clear();
      line_cut = cut;
    } else if (code == static_cast<std::uint8_t>(Field::kCut)) {
      line_cut = static_cast<std::uint8_t>(*++at);
    } else if (code < 0x20) {
      AppendField(line, static_cast<Field>(code), facts);
    } else {
      line.Append(*at);
    }
  }
}

}  // namespace door
