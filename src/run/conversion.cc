#include "run/conversion.h"

#include <cstring>

#include "door/chain_txt.h"
#include "door/door_sys.h"
#include "door/dorinfo.h"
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
constinit door::Caller caller;
constinit text::TextFile source;
constinit text::TextFile target;

// Equality with one of the program's texts, without making a text of it first.
bool Is(const ShortString& text, const char* words) {
  return text.Length() == std::strlen(words) &&
         std::memcmp(text.Bytes(), words, text.Length()) == 0;
}

bool IsOneOf(const ShortString& word, const char* const* words) {
  for (; *words != nullptr; ++words) {
    if (Is(word, *words)) return true;
  }
  return false;
}

constexpr const char* kHelpWords[] = {"--help", "-h", "/?", nullptr};
constexpr const char* kVersionWords[] = {"--version", nullptr};

struct ConsoleLine {
  const char* text;
  ErrorSite site;
};

// Lines printed one after the other, each checked at its own site.
template <std::size_t N>
void PrintLines(const ConsoleLine (&lines)[N]) {
  for (const ConsoleLine& line : lines) PrintLine(line.text, line.site);
}

constexpr ConsoleLine kUsageHint[] = {{kUsageFirst, site::kUsageFirst},
                                      {kUsageSecond, site::kUsageSecond},
                                      {kUsageThird, site::kUsageThird}};
constexpr ConsoleLine kClosingLines[] = {
    {kFinished, site::kFinished}, {kCredit, site::kCredit}, {kAdvertisement, site::kAdvertisement}};

void AnswerHelpOrVersion(const CommandText& command) {
  CommandText::Cursor at;
  ShortString word, second;
  if (!command.NextWord(at, word)) return;
  bool help = IsOneOf(word, kHelpWords);
  if (!help && !IsOneOf(word, kVersionWords)) return;
  // Only as the whole command line; among other words it is just a word.
  if (command.NextWord(at, second)) return;
  if (!help) {
    PrintLine(kVersionLine, site::kHelp);
    EndRun(0);
  }
  for (const char* line : kHelpLines) PrintLine(line, site::kHelp);
  for (const char* const* line = host::kHelpHostLines; *line != nullptr; ++line) {
    PrintLine(*line, site::kHelp);
  }
  EndRun(0);
}

// Before the usage hint and before any file is opened, so that a command line that cannot be
// used touches nothing; its first bad word in command order is the one told.
void RefuseUnusableCommandLine() {
  const BadWord& bad = settings.Bad;
  if (bad.kind == BadWord::Kind::kNone) return;
  Failure failure = bad.kind == BadWord::Kind::kNode ? Failure::kBadNode : Failure::kBadFormat;
  FailRun(FatalError::kCommandLineUnusable, Reason{failure, &bad.word});
}

void PrintUsageHintIfCalledFor() {
  bool called_for = settings.SysopFirstName.Length() == 0 || settings.SysopLastName.Length() == 0 ||
                    settings.DropDirectory.Length() == 0 || Is(settings.BbsName, kDefaultBbsName);
  if (!called_for) return;
  PrintLines(kUsageHint);
}

// A refused open, creation or placing: what the host knows of it goes with the code.
Reason Refused(Failure failure, const text::TextFile& file, IoCode code) {
  return Reason{failure, &file.name, code, host::CurrentHost().LastRefusal()};
}

// Ends the run when the requests just made on file failed; refused tells that they were an
// open or a creation, whose refusal the host knows.
void FailOnIoError(FatalError error, Failure failure, const text::TextFile& file, bool refused) {
  IoCode code = TakeIoResult();
  if (code == host::kIoOk) return;
  FailRun(error, refused ? Refused(failure, file, code) : Reason{failure, &file.name, code});
}

// The drop files in the order they are made.
struct DropFormat {
  std::uint8_t bit;
  const char* name;  // upper case
  ErrorSite site;    // of its progress line
  void (*write)(text::TextFile& target, const door::DropFacts& facts);
};
constexpr DropFormat kDropFormats[] = {
    {kFormatDorinfo, kDorinfoName, site::kWriting, door::WriteDorinfo},
    {kFormatDoorSys, kDoorSysName, site::kWritingDoorSys, door::WriteDoorSys},
    {kFormatChainTxt, kChainTxtName, site::kWritingChainTxt, door::WriteChainTxt},
};

// The drop file's name, in lower case with /L but for DORINFO's node letter: a door kit's Linux
// search looks for dorinfoA.def.
ShortString DropFileName(const DropFormat& format, bool lower_case) {
  ShortString name(format.name, std::strlen(format.name));
  for (std::size_t i = 0; lower_case && i < name.Length(); ++i) {
    char c = name.At(i);
    if (c >= 'A' && c <= 'Z') name.Set(i, static_cast<char>(c - 'A' + 'a'));
  }
  if (format.bit == kFormatDorinfo) {
    std::uint8_t node = settings.Node;
    name.Set(kDorinfoNodeAt, static_cast<char>(node < 10 ? '0' + node : 'A' + node - 10));
  }
  return name;
}

void NameDropFile(const DropFormat& format) {
  text::NameTextFile(target, text::JoinText(settings.DropDirectory,
                                            DropFileName(format, settings.LowerCaseNames)));
}

// Each asked-for file is created, written and closed, held unfinished, before the next is
// created: one handle at a time, as FILES= allows. Only then do they all take their names, so
// that a run that fails before leaves every old file and no new one.
void WriteDropFiles(const host::LocalTime& now) {
  door::DropFacts facts{settings, caller, settings.Node, now};
  for (const DropFormat& format : kDropFormats) {
    if ((settings.Formats & format.bit) == 0) continue;
    NameDropFile(format);
    text::CreateForWriting(target);
    FailOnIoError(FatalError::kTargetNotWritten, Failure::kCreateTarget, target, true);
    PrintLine(text::JoinText(kWriting, DropFileName(format, false)), format.site);
    format.write(target, facts);
    CloseTextFile(target);
    FailOnIoError(FatalError::kTargetNotWritten, Failure::kWriteTarget, target, false);
  }
  std::size_t placed = 0;
  if (IoCode code = text::PlaceHeldFiles(placed); code != host::kIoOk) {
    // The reason names the file that failed: the one after those placed.
    for (const DropFormat& format : kDropFormats) {
      if ((settings.Formats & format.bit) == 0) continue;
      if (placed-- == 0) {
        NameDropFile(format);
        break;
      }
    }
    FailRun(FatalError::kTargetNotWritten, Refused(Failure::kWriteTarget, target, code));
  }
}

}  // namespace

void RunConversion(const CommandText& command) {
  text::OpenConsoleOutput();
  // Each time, not only at start, so that a harness may run the conversion again.
  StartReport();
  // Before anything is read: a cut command line could send the drop file to another door.
  if (command.MayBeCut()) {
    FailRun(FatalError::kCommandLineUnusable, Reason{Failure::kCommandLineCut});
  }
  AnswerHelpOrVersion(command);

  settings.BbsName = kDefaultBbsName;
  settings.SysopFirstName.Clear();
  settings.SysopLastName.Clear();
  settings.DropDirectory.Clear();
  settings.Node = 1;
  settings.Formats = kFormatDorinfo;
  settings.LowerCaseNames = false;
  settings.Bad.kind = BadWord::Kind::kNone;
  ParseSwitches(command, settings);
  RefuseUnusableCommandLine();
  PrintUsageHintIfCalledFor();

  text::NameTextFile(source, kSourceName);
  text::OpenForReading(source);
  FailOnIoError(FatalError::kSourceNotFound, Failure::kOpenSource, source, true);
  PrintLine(kReading, site::kReading);
  door::ReadOutcome read = door::ReadDoorFile(source, caller);
  if (read.end != door::ReadEnd::kComplete) {
    Failure failure = read.end == door::ReadEnd::kReadFailed        ? Failure::kReadSource
                      : read.end == door::ReadEnd::kLevelNotANumber ? Failure::kLevelNotANumber
                                                                    : Failure::kEndsBeforeLevel;
    // Of the name, only a failed read tells; of the code, a failed read and a malformed level.
    FailRun(FatalError::kSourceNotRead, Reason{failure, &source.name, read.code});
  }
  // DORINFO takes line 7 as text; the others need its number, and the clock.
  bool timed = (settings.Formats & (kFormatDoorSys | kFormatChainTxt)) != 0;
  std::int32_t minutes = 0;
  if (timed && !text::NumberOfLine(caller.MinutesLeft, minutes)) {
    FailRun(FatalError::kSourceNotRead, Reason{Failure::kMinutesNotANumber});
  }
  CloseTextFile(source);
  FailOnIoError(FatalError::kSourceNotClosed, Failure::kCloseSource, source, false);
  WriteDropFiles(timed ? host::CurrentHost().ReadClock() : host::LocalTime{});

  PrintLines(kClosingLines);
  EndRun(0);
}

void StartUp() {
  if (!host::CurrentHost().StartUp(EndOnInterrupt)) host::EndProcess(host::kGeneralFailure);
}

}  // namespace run
