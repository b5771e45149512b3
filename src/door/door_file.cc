#include "door/door_file.h"

#include <cstring>

namespace door {

using text::CopyPiece;
using text::FindPiece;
using text::JoinText;
using text::ReadNumberLine;
using text::ReadTextLine;
using text::TakeIoResult;
using text::UpperCaseText;

namespace {

// The code of a failed read is kept in outcome for the caller's report.
bool Taken(ReadOutcome& outcome) {
  outcome.code = TakeIoResult();
  if (outcome.code == host::kIoOk) return true;
  outcome.end = ReadEnd::kReadFailed;
  return false;
}

bool ReadLine(text::TextFile& source, ShortString& line, ReadOutcome& outcome) {
  line = ReadTextLine(source);
  return Taken(outcome);
}

// A line nobody uses: skipping it consumes exactly what reading it would, and fails alike.
bool PassLine(text::TextFile& source, ReadOutcome& outcome) {
  text::SkipLine(source);
  return Taken(outcome);
}

// Doors that end lines at LF alone would otherwise let a caller's name start a line of its own,
// and so choose what the door reads as the security level.
void WriteLine(text::TextFile& target, const ShortString& line) {
  if (std::memchr(line.Bytes(), '\n', line.Length()) == nullptr) {
    text::WriteTextLine(target, line);
    return;
  }
  ShortString safe = line;
  for (std::size_t i = 0; i < safe.Length(); ++i) {
    if (safe.At(i) == '\n') safe.Set(i, ' ');
  }
  text::WriteTextLine(target, safe);
}

}  // namespace

ReadOutcome ReadDoorFile(text::TextFile& source, DoorFields& fields) {
  ReadOutcome outcome;
  if (!PassLine(source, outcome)) return outcome;

  if (!ReadLine(source, fields.UserLastName, outcome)) return outcome;
  fields.UserLastName = UpperCaseText(fields.UserLastName);
  std::uint16_t blank = FindPiece(" ", fields.UserLastName);
  if (blank > 0) {
    fields.UserLastName = CopyPiece(fields.UserLastName, static_cast<std::int16_t>(blank),
                                    static_cast<std::int16_t>(fields.UserLastName.Length()));
  }

  if (!PassLine(source, outcome)) return outcome;
  if (!ReadLine(source, fields.UserFirstName, outcome)) return outcome;

  if (!ReadLine(source, fields.SpeedLine, outcome)) return outcome;
  fields.SpeedLine = JoinText(fields.SpeedLine, " BAUD,N,8,1");

  if (!ReadLine(source, fields.PortLine, outcome)) return outcome;
  fields.PortLine = JoinText("COM", fields.PortLine);

  if (!ReadLine(source, fields.MinutesLeft, outcome)) return outcome;
  if (fields.MinutesLeft.Length() == 1) fields.MinutesLeft = JoinText("  ", fields.MinutesLeft);
  if (fields.MinutesLeft.Length() == 2) fields.MinutesLeft = JoinText(" ", fields.MinutesLeft);

  for (int line = 8; line <= 10; ++line) {
    if (!PassLine(source, outcome)) return outcome;
  }

  bool found = false;
  std::int32_t level = ReadNumberLine(source, found);
  if (!Taken(outcome)) {
    if (outcome.code == host::kInvalidNumericFormat) outcome.end = ReadEnd::kLevelNotANumber;
    return outcome;
  }
  // Everything up to here reads as empty at the end of the file; only the number can tell that
  // the file was cut off.
  if (!found) {
    outcome.end = ReadEnd::kEndsBeforeLevel;
    return outcome;
  }
  // Low 16 bits as two's complement, with no range test: 65535 is -1.
  fields.SecurityLevel = static_cast<std::int16_t>(static_cast<std::uint16_t>(level));
  return outcome;
}

void WriteDoorInfo(text::TextFile& target, const BoardSettings& settings,
                   const DoorFields& fields) {
  WriteLine(target, settings.BbsName);
  WriteLine(target, settings.SysopFirstName);
  WriteLine(target, settings.SysopLastName);
  WriteLine(target, fields.PortLine);
  WriteLine(target, fields.SpeedLine);
  WriteLine(target, " 0");
  WriteLine(target, fields.UserFirstName);
  WriteLine(target, fields.UserLastName);
  WriteLine(target, "");
  WriteLine(target, " 1");
  text::WriteNumber(target, fields.SecurityLevel);
  text::WriteLineEnd(target);
  WriteLine(target, fields.MinutesLeft);
}

}  // namespace door
