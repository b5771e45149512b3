#include "run/conversion.h"

#include <cstring>

#include "door/door_file.h"
#include "host/host.h"
#include "host/host_texts.h"
#include "run/report.h"
#include "run/texts.h"
#include "run/version.h"
#include "text/text_file.h"

namespace run {

using text::CloseTextFile;
using text::ConsoleOutput;
using text::ErrorSite;
using text::IoCode;
using text::ShortString;
using text::TakeIoResult;

namespace {

// The run's program-wide state.
Settings settings;
door::DoorFields door_fields;
text::TextFile source;
text::TextFile target;

// Equality with a literal, without making a text of it first.
template <std::size_t N>
bool Is(const ShortString& word, const char (&literal)[N]) {
  return word.Length() == N - 1 && std::memcmp(word.Bytes(), literal, N - 1) == 0;
}

void PrintHelpLine(const char* line) {
  PrintLine(ShortString(line, std::strlen(line)), site::kHelp);
}

void AnswerHelpOrVersion(const CommandText& command) {
  CommandText::Cursor at;
  ShortString word, second;
  if (!command.NextWord(at, word)) return;
  bool help = Is(word, "--help") || Is(word, "-h") || Is(word, "/?");
  if (!help && !Is(word, "--version")) return;
  // Only as the whole command line; among other words it is just a word.
  if (command.NextWord(at, second)) return;
  if (!help) {
    PrintLine(text::JoinText(kVersionPrefix, ShortString(kVersion, sizeof kVersion - 1)),
              site::kHelp);
    EndRun(0);
  }
  for (const char* line : kHelpLines) PrintHelpLine(line);
  for (const char* const* line = host::kHelpHostLines; *line != nullptr; ++line) {
    PrintHelpLine(*line);
  }
  EndRun(0);
}

void PrintUsageHintIfCalledFor() {
  bool called_for =
      settings.SysopFirstName.Length() == 0 || settings.SysopLastName.Length() == 0 ||
      settings.DropDirectory.Length() == 0 ||
      text::CompareTexts(settings.BbsName, kDefaultBbsName) == text::TextOrder::kEqual;
  if (!called_for) return;
  PrintLine(kUsageFirst, site::kUsageFirst);
  PrintLine(kUsageSecond, site::kUsageSecond);
  PrintLine(kUsageThird, site::kUsageThird);
}

// A refused open or creation: what the host knows of it goes with the code.
Reason Refused(Failure failure, const text::TextFile& file, IoCode code) {
  return Reason{failure, &file.name, code, host::CurrentHost().LastRefusal()};
}

}  // namespace

void RunConversion(const CommandText& command) {
  text::OpenConsoleOutput();
  // Each time, not only at start, so that a harness may run the conversion again.
  StartReport();
  AnswerHelpOrVersion(command);

  settings.BbsName = kDefaultBbsName;
  settings.SysopFirstName.Clear();
  settings.SysopLastName.Clear();
  settings.DropDirectory.Clear();
  ParseSwitches(command, settings);
  PrintUsageHintIfCalledFor();

  text::NameTextFile(source, kSourceName);
  text::NameTextFile(target, text::JoinText(settings.DropDirectory, kTargetName));

  text::OpenForReading(source);
  if (IoCode code = TakeIoResult(); code != host::kIoOk) {
    FailRun(FatalError::kSourceNotFound, Refused(Failure::kOpenSource, source, code));
  }
  PrintLine(kReading, site::kReading);
  door::ReadOutcome read = door::ReadDoorFile(source, door_fields);
  switch (read.end) {
    case door::ReadEnd::kComplete:
      break;
    case door::ReadEnd::kReadFailed:
      FailRun(FatalError::kSourceNotRead, Reason{Failure::kReadSource, &source.name, read.code});
    case door::ReadEnd::kLevelNotANumber:
      FailRun(FatalError::kSourceNotRead, Reason{Failure::kLevelNotANumber, nullptr, read.code});
    case door::ReadEnd::kEndsBeforeLevel:
      FailRun(FatalError::kSourceNotRead, Reason{Failure::kEndsBeforeLevel});
  }
  CloseTextFile(source);
  if (IoCode code = TakeIoResult(); code != host::kIoOk) {
    FailRun(FatalError::kSourceNotClosed, Reason{Failure::kCloseSource, &source.name, code});
  }

  text::CreateForWriting(target);
  if (IoCode code = TakeIoResult(); code != host::kIoOk) {
    FailRun(FatalError::kTargetNotWritten, Refused(Failure::kCreateTarget, target, code));
  }
  PrintLine(kWriting, site::kWriting);
  door::WriteDoorInfo(target, settings, door_fields);
  CloseTextFile(target);
  if (IoCode code = TakeIoResult(); code != host::kIoOk) {
    FailRun(FatalError::kTargetNotWritten, Reason{Failure::kWriteTarget, &target.name, code});
  }
  std::size_t placed = 0;
  if (IoCode code = text::PlaceHeldFiles(placed); code != host::kIoOk) {
    FailRun(FatalError::kTargetNotWritten, Refused(Failure::kWriteTarget, target, code));
  }

  PrintLine(kFinished, site::kFinished);
  PrintLine(kCredit, site::kCredit);
  PrintLine(kAdvertisement, site::kAdvertisement);
  EndRun(0);
}

}  // namespace run
