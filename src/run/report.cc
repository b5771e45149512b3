#include "run/report.h"

#include <cstring>
#include <iterator>

#include "host/host.h"
#include "host/host_texts.h"
#include "run/texts.h"
#include "text/text_file.h"

namespace run {

using text::CloseTextFile;
using text::ConsoleOutput;
using text::ErrorSite;
using text::IoCode;
using text::ShortString;
using text::TakeIoResult;

namespace {

constexpr int kInterruptStatus = 255;

// What the line on standard error tells at the end of the run; a later failure replaces it.
enum class Told : std::uint8_t { kNothing, kFatalError, kConsole };
Told told = Told::kNothing;
Reason fatal_reason{Failure::kOpenSource};
IoCode console_code = host::kIoOk;

void WriteThreeDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 100 % 10);
  at[1] = static_cast<char>('0' + value / 10 % 10);
  at[2] = static_cast<char>('0' + value % 10);
}

void WriteFourHex(char* at, std::uint16_t value) {
  for (int i = 0; i < 4; ++i) at[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
}

// Straight to the host: the console's own path is the one that failed.
void PrintRunTimeErrorReport(IoCode code, ErrorSite where) {
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  WriteThreeDigits(report + 14, code);
  WriteFourHex(report + 21, where.segment);
  WriteFourHex(report + 26, where.offset);
  host::Host& os = host::CurrentHost();
  os.WriteBlock(os.StandardOutput(), reinterpret_cast<const std::uint8_t*>(report),
                sizeof report - 1);
}

// The line on standard error, built in place: nothing here may allocate. What does not fit is
// dropped; there is room for the longest drop file name and a long host path.
class ErrorLine {
 public:
  void Add(const char* text, std::size_t count) {
    if (count > sizeof bytes_ - length_) count = sizeof bytes_ - length_;
    std::memcpy(bytes_ + length_, text, count);
    length_ += count;
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  void Add(const ShortString& text) { Add(text.Bytes(), text.Length()); }
  void Add(char c) { Add(&c, 1); }
  // " in " and the current directory, where VXDOORS.DAT was looked for, written by the host
  // straight into the free room; nothing when the host cannot tell it.
  void AddCurrentDirectory() {
    std::size_t at = length_ + sizeof kInDirectory - 1;
    std::size_t length = host::CurrentHost().CurrentDirectory(bytes_ + at, sizeof bytes_ - at);
    if (length == 0) return;
    std::memcpy(bytes_ + length_, kInDirectory, sizeof kInDirectory - 1);
    length_ = at + length;
  }
  // " (I/O code N)"
  void AddCode(IoCode code) {
    Add(kCodeBefore);
    Add(text::NumberText(code));
    Add(kCodeAfter);
  }

  void Clear() { length_ = 0; }
  const char* Bytes() const { return bytes_; }
  std::size_t Length() const { return length_; }

 private:
  char bytes_[1024] = {};
  std::size_t length_ = 0;
};

// A failure added without its texts would print another's.
static_assert(std::size(kFailureTexts) == static_cast<std::size_t>(Failure::kCommandLineCut) + 1);

const char* CodeWords(IoCode code) {
  for (const Cause& cause : kCauses) {
    if (cause.code == code) return cause.words;
  }
  if (code >= host::kDeviceErrorBase && code <= host::DeviceError(0x1F)) return kOtherDeviceError;
  return kOtherError;
}

// ": <cause> (I/O code N)", the cause as precise as the run and the host know it; name is the
// file the failed request named.
void AddCause(ErrorLine& line, IoCode code, host::Refusal refusal, const ShortString& name) {
  line.Add(": ");
  char words[128];
  if (code == host::kPathNotFound && name.Length() > text::kMaxFileName) {
    line.Add(kNameTooLong);  // the text layer refused it before the host was asked
  } else if (std::size_t count =
                 host::WordRefusal(refusal, name.Bytes(), name.Length(), words, sizeof words);
             count > 0) {
    line.Add(words, count);  // a refusal that only the host knows, in its own words
  } else if (refusal == host::Refusal::kNotRegularFile) {
    line.Add(kNotRegularFile);
  } else if (refusal == host::Refusal::kReadOnly) {
    line.Add(kReadOnly);
  } else {
    line.Add(CodeWords(code));
  }
  line.AddCode(code);
}

// The drop file as the program holds it, then the host's own name for it where that differs.
void AddTargetName(ErrorLine& line, const ShortString& name) {
  line.Add(name);
  char path[512];
  std::size_t length = 0;
  if (host::CurrentHost().HostName(name.Bytes(), name.Length(), path, sizeof path, length)) {
    line.Add(" (");
    line.Add(path, length);
    line.Add(')');
  }
}

void TellReason() {
  if (told == Told::kNothing) return;
  // Static rather than on the stack, where its kilobyte would put every other local of the
  // function beyond the reach of a byte's offset in VXDORCNV.COM's code; built by the compiler,
  // so that no guard of a first call is needed.
  static constinit ErrorLine line;
  line.Clear();
  line.Add(kReasonPrefix);
  // A failed console write is told as a failure with no file and nothing the host refused.
  Reason reason{Failure::kWriteTarget, nullptr, console_code};
  const char* words = kCannotWriteConsole;
  ReasonTail tail = ReasonTail::kCause;
  if (told == Told::kFatalError) {
    reason = fatal_reason;
    const FailureText& failure = kFailureTexts[static_cast<std::uint8_t>(reason.failure)];
    words = failure.words;
    tail = failure.tail;
  }
  ShortString no_name;
  const ShortString& name = reason.name != nullptr ? *reason.name : no_name;
  line.Add(words);
  switch (tail) {
    case ReasonTail::kNone:
      break;
    case ReasonTail::kWord:
      if (name.Length() == 0) {
        line.Add(kNoWord);
      } else {
        line.Add(kWordBefore);
        line.Add(name.Bytes(), name.Length() < kWordShown ? name.Length() : kWordShown);
        line.Add(kWordAfter);
      }
      break;
    case ReasonTail::kCode:
      line.AddCode(reason.code);
      break;
    case ReasonTail::kTargetCause:
      AddTargetName(line, name);
      AddCause(line, reason.code, reason.refusal, name);
      break;
    case ReasonTail::kDirectoryCause:
      line.AddCurrentDirectory();
      [[fallthrough]];
    case ReasonTail::kCause:
      AddCause(line, reason.code, reason.refusal, name);
      break;
  }
  host::CurrentHost().WriteErrorLine(line.Bytes(), line.Length());
}

// How the run ends; each way is one call of EndRun.
enum class Ending : std::uint8_t {
  kStatus,        // the closing lines or a fatal error: the status as given
  kRunTimeError,  // a failed console write: its report, and its code as the status
};

// The one end of every run but an interrupt (which only a signal-safe part of this may do): no
// drop file left unfinished, the console written out, interrupts held back, the run-time error
// report when a console write failed, the reason of a failure on standard error, the status. A
// drop file still being written is not finished, so it never takes its name.
[[noreturn]] void EndRun(Ending ending, int status, ErrorSite where) {
  text::RemoveUnfinishedFiles();
  // A failed console write is what is reported; what the console still holds goes out before
  // the report, and a second failure of it goes unheard.
  if (ending == Ending::kRunTimeError) TakeIoResult();
  CloseTextFile(ConsoleOutput);
  IoCode code = TakeIoResult();
  // A console on a disk file gets its last lines only now; losing them is a failed console write.
  if (ending == Ending::kStatus && code != host::kIoOk) {
    ending = Ending::kRunTimeError;
    status = code;
    where = site::kEndOfProcess;
  }
  host::CurrentHost().BlockInterrupts();
  if (ending == Ending::kRunTimeError) {
    PrintRunTimeErrorReport(static_cast<IoCode>(status), where);
    // The last failure is the one told, even when it stopped the report of an earlier one.
    told = Told::kConsole;
    console_code = static_cast<IoCode>(status);
  }
  // Last of all, so that with both streams on one terminal it follows what standard output got.
  TellReason();
  host::EndProcess(status);
}

void StopHook(IoCode code, ErrorSite where) { EndRun(Ending::kRunTimeError, code, where); }

}  // namespace

void StartReport() {
  told = Told::kNothing;
  text::SetRunTimeErrorStop(StopHook);
}

void PrintLine(const ShortString& line, ErrorSite site) {
  text::WriteTextLine(ConsoleOutput, line);
  text::StopOnIoError(site);
}

// Written from where it stands, cut to a text's length as a text of it would be.
void PrintLine(const char* line, ErrorSite site) {
  std::size_t length = std::strlen(line);
  text::WriteTextLine(ConsoleOutput, line,
                      length < ShortString::kCapacity ? length : ShortString::kCapacity);
  text::StopOnIoError(site);
}

void EndRun(int status) { EndRun(Ending::kStatus, status, site::kEndOfProcess); }

void FailRun(FatalError error, const Reason& reason) {
  told = Told::kFatalError;
  fatal_reason = reason;
  const FailureText& failure = kFailureTexts[static_cast<std::uint8_t>(reason.failure)];
  PrintLine(failure.message, failure.site);
  PrintLine(kHalting, site::kHalting);
  // The door files stay as they are; the system releases whatever is still open.
  EndRun(static_cast<int>(error));
}

void EndOnInterrupt() {
  text::AbandonFilesOnInterrupt();
  host::EndProcess(kInterruptStatus);
}

}  // namespace run
