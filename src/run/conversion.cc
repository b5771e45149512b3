#include "run/conversion.h"

#include <cstring>

#include "door/door_file.h"
#include "host/host.h"
#include "run/version.h"
#include "text/text_file.h"

namespace run {

using text::CloseTextFile;
using text::ConsoleOutput;
using text::ErrorSite;
using text::ShortString;
using text::TakeIoResult;

namespace {

constexpr int kInterruptStatus = 255;
constexpr char kDefaultBbsName[] = "VORTALUX Bulletin Board System";

// The run's program-wide state.
Settings settings;
door::DoorFields door_fields;
text::TextFile source;
text::TextFile target;

void PrintLine(const ShortString& line, ErrorSite site) {
  text::WriteTextLine(ConsoleOutput, line);
  text::StopOnIoError(site);
}

void WriteThreeDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 100 % 10);
  at[1] = static_cast<char>('0' + value / 10 % 10);
  at[2] = static_cast<char>('0' + value % 10);
}

void WriteFourHex(char* at, std::uint16_t value) {
  for (int i = 0; i < 4; ++i) at[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
}

// Straight to the host: the console's own path is the one that failed.
void PrintRunTimeErrorReport(text::IoCode code, ErrorSite where) {
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  WriteThreeDigits(report + 14, code);
  WriteFourHex(report + 21, where.segment);
  WriteFourHex(report + 26, where.offset);
  host::Host& os = host::CurrentHost();
  os.WriteBlock(os.StandardOutput(), reinterpret_cast<const std::uint8_t*>(report),
                sizeof report - 1);
}

// How the run ends; each way is one call of EndRun.
enum class Ending : std::uint8_t {
  kStatus,        // the closing lines or a fatal error: the status as given
  kRunTimeError,  // a failed console write: its report, and its code as the status
};

// The one end of every run but an interrupt (which only a signal-safe part of this may do): no
// drop file left unfinished, the console written out, interrupts held back, the run-time error
// report when a console write failed, the status. A drop file still being written is not
// finished, so it never takes its name.
[[noreturn]] void EndRun(Ending ending, int status, ErrorSite where = site::kEndOfProcess) {
  text::RemoveUnfinishedFiles();
  // A failed console write is what is reported; what the console still holds goes out before
  // the report, and a second failure of it goes unheard.
  if (ending == Ending::kRunTimeError) TakeIoResult();
  CloseTextFile(ConsoleOutput);
  text::IoCode code = TakeIoResult();
  // A console on a disk file gets its last lines only now; losing them is a failed console write.
  if (ending == Ending::kStatus && code != host::kIoOk) {
    ending = Ending::kRunTimeError;
    status = code;
    where = site::kEndOfProcess;
  }
  host::CurrentHost().BlockInterrupts();
  if (ending == Ending::kRunTimeError) {
    PrintRunTimeErrorReport(static_cast<text::IoCode>(status), where);
  }
  host::EndProcess(status);
}

void StopHook(text::IoCode code, ErrorSite where) { EndRun(Ending::kRunTimeError, code, where); }

// Equality with a literal, without making a text of it first.
template <std::size_t N>
bool Is(const ShortString& word, const char (&literal)[N]) {
  return word.Length() == N - 1 && std::memcmp(word.Bytes(), literal, N - 1) == 0;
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
    PrintLine(text::JoinText("vxdorcnv ", ShortString(kVersion, sizeof kVersion - 1)), site::kHelp);
    EndRun(Ending::kStatus, 0);
  }
  static const char* const kHelpLines[] = {
      "Usage: vxdorcnv /P directory /B board name /S sysop name",
      "Reads VXDOORS.DAT in the current directory and writes DORINFO1.DEF into the directory.",
      "  /P directory    where DORINFO1.DEF goes (default: the current directory)",
      "  /B board name   the board's name, up to the next switch",
      "  /S sysop name   the sysop's first and last name, up to the next switch",
      "A DOS drive X: in the directory stands for $VXDORCNV_DRIVE_X, e.g.",
      "  VXDORCNV_DRIVE_C=/srv/dos vxdorcnv /P C:\\DOORS\\DOOR1 /B My BBS /S Jo Sysop",
      "Exit status 0 on success, 1 to 4 for a fatal error. See vxdorcnv(1).",
  };
  for (const char* line : kHelpLines) PrintLine(ShortString(line, std::strlen(line)), site::kHelp);
  EndRun(Ending::kStatus, 0);
}

void PrintUsageHintIfCalledFor() {
  bool called_for = settings.SysopFirstName.Length() == 0 || settings.SysopLastName.Length() == 0 ||
                    settings.DropDirectory.Length() == 0 || Is(settings.BbsName, kDefaultBbsName);
  if (!called_for) return;
  PrintLine("Useage example:", site::kUsageFirst);
  PrintLine("VXDORCNV /P C:\\VX\\DOOR1 /B Quillan Marsh's BBS /S Rolf Anvik", site::kUsageSecond);
  PrintLine("         {Write where}  {Your BBS Name}        {Sysop Name}", site::kUsageThird);
}

}  // namespace

void RunConversion(const CommandText& command) {
  text::OpenConsoleOutput();
  text::SetRunTimeErrorStop(StopHook);
  AnswerHelpOrVersion(command);

  // Set each time, not only at start, so that a harness may run the conversion again.
  settings.BbsName = kDefaultBbsName;
  settings.SysopFirstName.Clear();
  settings.SysopLastName.Clear();
  settings.DropDirectory.Clear();
  ParseSwitches(command, settings);
  PrintUsageHintIfCalledFor();

  text::NameTextFile(source, "VXDOORS.DAT");
  text::NameTextFile(target, text::JoinText(settings.DropDirectory, "DORINFO1.DEF"));

  text::OpenForReading(source);
  if (TakeIoResult() != host::kIoOk) FailRun(FatalError::kSourceNotFound);
  PrintLine("Reading VXDOORS.DAT", site::kReading);
  if (!door::ReadDoorFile(source, door_fields)) FailRun(FatalError::kSourceNotRead);
  CloseTextFile(source);
  if (TakeIoResult() != host::kIoOk) FailRun(FatalError::kSourceNotClosed);

  text::CreateForWriting(target);
  if (TakeIoResult() != host::kIoOk) FailRun(FatalError::kTargetNotWritten);
  PrintLine("Writing DORINFO1.DEF", site::kWriting);
  door::WriteDoorInfo(target, settings, door_fields);
  CloseTextFile(target);
  if (TakeIoResult() != host::kIoOk) FailRun(FatalError::kTargetNotWritten);

  PrintLine("Finished!", site::kFinished);
  PrintLine("Converted by vxdorcnv, from the vxdorcnv project.", site::kCredit);
  PrintLine("Call the vxdorcnv support BBS at (555) 555-0142, 2400 to 33600 bps.",
            site::kAdvertisement);
  EndRun(Ending::kStatus, 0);
}

void FailRun(FatalError error) {
  switch (error) {
    case FatalError::kSourceNotFound:
      PrintLine("VXDOORS.DAT not found!", site::kFatalMessage);
      break;
    case FatalError::kSourceNotClosed:
      PrintLine("Unable to read VXDOORS.DAT!", site::kFatalMessage);
      break;
    case FatalError::kTargetNotWritten:
      PrintLine("Unable to create DORINFO.DEF!", site::kFatalMessage);
      break;
    case FatalError::kSourceNotRead:
      PrintLine("An error occurred reading VXDOORS.DAT!", site::kFatalMessage);
      break;
  }
  text::WriteText(ConsoleOutput, "Halting!");
  text::WriteChar(ConsoleOutput, '\a');
  text::WriteLineEnd(ConsoleOutput);
  text::StopOnIoError(site::kHalting);
  // The door files stay as they are; the system releases whatever is still open.
  EndRun(Ending::kStatus, static_cast<int>(error));
}

void EndOnInterrupt() {
  text::AbandonFilesOnInterrupt();
  host::EndProcess(kInterruptStatus);
}

}  // namespace run
