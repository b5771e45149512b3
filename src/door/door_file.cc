#include "door/door_file.h"

namespace door {

using text::ReadNumberLine;
using text::ReadTextLine;
using text::TakeIoResult;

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

}  // namespace

ReadOutcome ReadDoorFile(text::TextFile& source, Caller& caller) {
  ReadOutcome outcome;
  if (!PassLine(source, outcome)) return outcome;
  if (!ReadLine(source, caller.FullName, outcome)) return outcome;
  if (!PassLine(source, outcome)) return outcome;
  if (!ReadLine(source, caller.FirstName, outcome)) return outcome;
  if (!ReadLine(source, caller.Speed, outcome)) return outcome;
  if (!ReadLine(source, caller.Port, outcome)) return outcome;
  if (!ReadLine(source, caller.MinutesLeft, outcome)) return outcome;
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
  caller.SecurityLevel = static_cast<std::int16_t>(static_cast<std::uint16_t>(level));
  return outcome;
}

}  // namespace door
