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

}  // namespace

ReadOutcome ReadDoorFile(text::TextFile& source, Caller& caller) {
  // Lines 1 to 10, each into its field or, for a line nobody uses, skipped: skipping a line
  // consumes exactly what reading it would, and fails alike.
  ShortString* const lines[] = {
      nullptr,      &caller.FullName,    nullptr, &caller.FirstName, &caller.Speed,
      &caller.Port, &caller.MinutesLeft, nullptr, nullptr,           nullptr};
  ReadOutcome outcome;
  for (ShortString* line : lines) {
    if (line != nullptr) {
      *line = ReadTextLine(source);
    } else {
      text::SkipLine(source);
    }
    if (!Taken(outcome)) return outcome;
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
