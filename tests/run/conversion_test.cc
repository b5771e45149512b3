#include "run/conversion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "run/report.h"
#include "support/console_lines.h"
#include "support/fake_host.h"
#include "text/text_file.h"

namespace run {
namespace {

using support::FakeHost;
using support::Fault;
using support::kClosing;
using support::kHalting;
using support::kHint;
using support::kReading;
using support::kWriting;
using support::Request;

const std::string kDoorFile =
    "1\r\nJohn Smith\r\n3\r\nJohn\r\n2400\r\n1\r\n45\r\n8\r\n9\r\n10\r\n10\r\n";
const std::string kWorkedExample =
    "VORTALUX Bulletin Board System\r\nRolf\r\nAnvik\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n"
    " SMITH\r\n\r\n 1\r\n10\r\n 45\r\n";
const std::string kOldFile = "old drop file\r\n";

struct Outcome {
  int status;
  std::string console;
  std::string errors;  // standard error
};

Outcome Convert(FakeHost& fake, const std::vector<std::string>& arguments) {
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  text::TakeIoResult();
  fake.CatchInterrupts([] { EndOnInterrupt(); });
  int status = fake.RunUntilEnd(
      [&] { RunConversion(CommandText(static_cast<int>(words.size()), words.data())); });
  return {status, fake.console, fake.error_output};
}

FakeHost Board() {
  FakeHost fake;
  fake.files["VXDOORS.DAT"] = kDoorFile;
  return fake;
}

TEST(ConversionTest, RunsTheWholeConversion) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string console;
    std::string target, bytes;
  } cases[] = {
      {"empty command line",
       {},
       kHint + kReading + kWriting + kClosing,
       "DORINFO1.DEF",
       "VORTALUX Bulletin Board System\r\n\r\n\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n"
       " SMITH\r\n\r\n 1\r\n10\r\n 45\r\n"},
      {"worked example",
       {"/P", "c:\\vx\\door1", "/B", "VORTALUX", "Bulletin", "Board", "System", "/S", "Rolf",
        "Anvik"},
       kHint + kReading + kWriting + kClosing,
       "C:\\VX\\DOOR1\\DORINFO1.DEF",
       kWorkedExample},
      {"every setting given",
       {"/P", "door1", "/B", "Harbor Light BBS", "/S", "Dana", "Reyes"},
       kReading + kWriting + kClosing,
       "DOOR1\\DORINFO1.DEF",
       "Harbor Light BBS\r\nDana\r\nReyes\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n SMITH\r\n"
       "\r\n 1\r\n10\r\n 45\r\n"},
      {"one-word sysop",
       {"/P", "d", "/B", "B", "/S", "Dana"},
       kHint + kReading + kWriting + kClosing,
       "D\\DORINFO1.DEF",
       "B\r\nDana\r\n\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n SMITH\r\n\r\n 1\r\n10\r\n "
       "45\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeHost fake = Board();
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, c.console);
    ASSERT_EQ(fake.files.count(c.target), 1u);
    EXPECT_EQ(fake.files.at(c.target), c.bytes);
    EXPECT_EQ(fake.files.size(), 2u);
    EXPECT_EQ(fake.OpenHandles(), 0u);
    EXPECT_TRUE(fake.interrupts_blocked);
    EXPECT_EQ(outcome.errors, "");
  }
}

TEST(ConversionTest, PrintsTheHintOnlyWhenASettingIsMissingOrDefault) {
  struct Case {
    std::vector<std::string> arguments;
    bool hint;
  } cases[] = {
      {{"/P", "d", "/B", "My", "BBS", "/S", "A", "B"}, false},
      {{"/P", "d", "/S", "A", "B"}, true},
      {{"/B", "My", "/S", "A", "B"}, true},
      {{"/P", "d", "/B", "My"}, true},
      {{"/P", "d", "/B", "VORTALUX", "Bulletin", "Board", "System", "/S", "A", "B"}, true},
      {{"/P", "d", "/B", "VORTALUX", "BULLETIN", "Board", "System", "/S", "A", "B"}, false},
      {{"/P", "d", "/B", "/S", "A", "B"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    FakeHost fake = Board();
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.console, (c.hint ? kHint : "") + kReading + kWriting + kClosing);
  }
}

TEST(ConversionTest, FatalErrorsPrintTheirMessageAndEndWithTheirCode) {
  std::vector<std::string> full = {"/P", "d", "/B", "My", "/S", "A", "B"};
  const std::string level_no_number =
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n12abc\r\n";
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;
    std::vector<std::string> arguments;
    std::vector<Fault> faults;
    std::string console;
    int status;
    std::string errors;
    host::Refusal refusal = host::Refusal::kNone;
    std::map<std::string, std::string> host_names = {};
  } cases[] = {
      {"VXDOORS.DAT missing, though in the drop directory",
       {{"D\\VXDOORS.DAT", kDoorFile}},
       full,
       {},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       1,
       "vxdorcnv: cannot open VXDOORS.DAT: file not found (I/O code 2)\n"},
      {"VXDOORS.DAT not a regular file",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kOpen, 1, host::kAccessDenied}},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       1,
       "vxdorcnv: cannot open VXDOORS.DAT: not a regular file (I/O code 5)\n",
       host::Refusal::kNotRegularFile},
      {"drop directory missing",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kCreate, 1, host::kPathNotFound}},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot create D\\DORINFO1.DEF: path not found (I/O code 3)\n"},
      {"drop file read-only, under another name on the host",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kCreate, 1, host::kAccessDenied}},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot create D\\DORINFO1.DEF (/srv/bbs/d/DORINFO1.DEF): read-only (I/O code "
       "5)\n",
       host::Refusal::kReadOnly,
       {{"D\\DORINFO1.DEF", "/srv/bbs/d/DORINFO1.DEF"}}},
      {"more spellings of the drop file than are served",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kCreate, 1, host::kAccessDenied}},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot create D\\DORINFO1.DEF: more than 7 other spellings (I/O code 5)\n",
       host::Refusal::kTooManySpellings},
      {"a drive without its variable",
       {{"VXDOORS.DAT", kDoorFile}},
       {"/P", "c:\\doors", "/B", "My", "/S", "A", "B"},
       {{Request::kCreate, 1, host::kPathNotFound}},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot create C:\\DOORS\\DORINFO1.DEF: drive C: has no VXDORCNV_DRIVE_C "
       "(I/O code 3)\n",
       host::Refusal::kNoDriveVariable},
      {"disk full while writing",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kWrite, 1, host::kIoOk, 5}},
       kReading + kWriting + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot write D\\DORINFO1.DEF: disk full (I/O code 101)\n"},
      {"security level no number",
       {{"VXDOORS.DAT", level_no_number}},
       full,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       4,
       "vxdorcnv: VXDOORS.DAT line 11, the security level, is not a number (I/O code 106)\n"},
      {"VXDOORS.DAT empty",
       {{"VXDOORS.DAT", ""}},
       full,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level\n"},
      {"read fault",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kRead, 1, host::kReadFault}},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       4,
       "vxdorcnv: cannot read VXDOORS.DAT: read fault (I/O code 161)\n"},
      {"target name over 79 characters",
       {{"VXDOORS.DAT", kDoorFile}},
       {"/P", std::string(68, 'd'), "/B", "My", "/S", "A", "B"},
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot create " + std::string(68, 'D') +
           "\\DORINFO1.DEF: name longer than 79 characters (I/O code 3)\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeHost fake;
    fake.files = c.files;
    fake.files["D\\DORINFO1.DEF"] = kOldFile;
    fake.faults = c.faults;
    fake.refusal = c.refusal;
    fake.host_names = c.host_names;
    std::map<std::string, std::string> before = fake.files;
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(fake.files, before);
  }
}

// Each code in the words of the README's table, seen through a failed console write.
TEST(ConversionTest, TellsEachCodeInItsOwnWords) {
  struct Case {
    host::IoCode code;
    const char* words;
  } cases[] = {
      {2, "file not found"},
      {3, "path not found"},
      {4, "too many open files"},
      {5, "access denied"},
      {101, "disk full"},
      {103, "file not open"},
      {104, "file not open for reading"},
      {105, "file not open for writing"},
      {106, "invalid number"},
      {150, "write-protected"},
      {151, "device error"},
      {152, "drive not ready"},
      {160, "write fault"},
      {161, "read fault"},
      {162, "general failure"},
      {181, "device error"},
      {182, "system error"},
      {1000, "system error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeHost fake = Board();
    fake.faults = {{Request::kConsoleWrite, 1, c.code}};
    Outcome outcome = Convert(fake, {"/P", "d", "/B", "My", "/S", "A", "B"});
    EXPECT_EQ(outcome.status, c.code);
    EXPECT_EQ(outcome.errors, "vxdorcnv: cannot write standard output: " + std::string(c.words) +
                                  " (I/O code " + std::to_string(c.code) + ")\n");
  }
}

TEST(ConversionTest, ADropDirectoryOf67CharactersStillFits) {
  FakeHost fake = Board();
  std::string directory(66, 'D');  // 67 with its backslash, 79 with DORINFO1.DEF
  Outcome outcome = Convert(fake, {"/P", directory, "/B", "My", "/S", "A", "B"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(fake.files.count(directory + "\\DORINFO1.DEF"), 1u);
}

// Every request the run makes, failed in turn: the run ends as its failure rules say, and the
// drop file is the old one or the whole new one, never anything else.
TEST(ConversionTest, SurvivesAFaultAtEveryRequest) {
  const std::vector<std::string> arguments = {"/P", "d", "/B", "My", "/S", "A", "B"};
  const std::string target = "D\\DORINFO1.DEF";
  FakeHost clean = Board();
  clean.files[target] = kOldFile;
  Outcome baseline = Convert(clean, arguments);
  ASSERT_EQ(baseline.status, 0);
  ASSERT_EQ(baseline.console, kReading + kWriting + kClosing);
  const std::string fresh = clean.files.at(target);
  ASSERT_NE(fresh, kOldFile);

  struct Sweep {
    Request request;
    Fault fault;
    int status;             // expected exit status
    std::string last_line;  // what the console ends with
    std::string reason;     // what the one line on standard error begins with
  } sweeps[] = {
      {Request::kOpen,
       {Request::kOpen, 0, host::kAccessDenied},
       1,
       "VXDOORS.DAT not found!\r\n" + kHalting,
       "vxdorcnv: cannot open VXDOORS.DAT: access denied (I/O code 5)"},
      {Request::kRead,
       {Request::kRead, 0, host::kReadFault},
       4,
       "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       "vxdorcnv: cannot read VXDOORS.DAT: read fault (I/O code 161)"},
      {Request::kCreate,
       {Request::kCreate, 0, host::kWriteProtected},
       3,
       "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot create D\\DORINFO1.DEF: write-protected (I/O code 150)"},
      {Request::kWrite,
       {Request::kWrite, 0, host::kWriteFault},
       3,
       "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot write D\\DORINFO1.DEF: write fault (I/O code 160)"},
      {Request::kClose,
       {Request::kClose, 0, host::kDiskWriteError},
       3,
       "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot write D\\DORINFO1.DEF: disk full (I/O code 101)"},
      {Request::kPlace,
       {Request::kPlace, 0, host::kAccessDenied},
       3,
       "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot write D\\DORINFO1.DEF: access denied (I/O code 5)"},
      {Request::kConsoleWrite,
       {Request::kConsoleWrite, 0, host::kWriteFault},
       160,
       "",
       "vxdorcnv: cannot write standard output: write fault (I/O code 160)"},
  };
  for (const Sweep& sweep : sweeps) {
    for (bool interrupt : {false, true}) {
      for (int occurrence = 1;; ++occurrence) {
        SCOPED_TRACE(testing::Message()
                     << "request " << static_cast<int>(sweep.request) << ", occurrence "
                     << occurrence << (interrupt ? ", interrupted" : ""));
        FakeHost fake = Board();
        fake.files[target] = kOldFile;
        Fault fault = sweep.fault;
        fault.occurrence = occurrence;
        fault.interrupt = interrupt;
        fake.faults = {fault};
        Outcome outcome = Convert(fake, arguments);
        if (fake.Count(sweep.request) < occurrence) {
          EXPECT_EQ(outcome.status, 0);
          EXPECT_EQ(outcome.errors, "");
          break;  // the run came out clean: no such request left to fail
        }
        const std::string& now = fake.files.at(target);
        EXPECT_TRUE(now == kOldFile || now == fresh) << now;
        EXPECT_EQ(fake.files.size(), 2u);
        if (interrupt) {
          EXPECT_EQ(outcome.status, 255);
          EXPECT_EQ(outcome.console.find("Halting"), std::string::npos);
          EXPECT_EQ(outcome.errors, "");
          continue;
        }
        bool closing_the_source = sweep.request == Request::kClose && occurrence == 1;
        if (closing_the_source) {
          EXPECT_EQ(outcome.status, 0);  // a close of a file read is not looked at
          EXPECT_EQ(now, fresh);
          EXPECT_EQ(outcome.errors, "");
          continue;
        }
        EXPECT_EQ(outcome.status, sweep.status);
        EXPECT_EQ(outcome.errors.rfind(sweep.reason, 0), 0u) << outcome.errors;
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
        if (sweep.request == Request::kConsoleWrite) {
          EXPECT_NE(outcome.console.find("Runtime error 160 at 000"), std::string::npos);
          EXPECT_EQ(outcome.console.substr(outcome.console.size() - 2), "\r\n");
        } else {
          ASSERT_GE(outcome.console.size(), sweep.last_line.size());
          EXPECT_EQ(outcome.console.substr(outcome.console.size() - sweep.last_line.size()),
                    sweep.last_line);
          EXPECT_EQ(now, kOldFile);
        }
      }
    }
  }
}

TEST(ConversionTest, ReportsAFailedConsoleWriteAtItsLine) {
  struct Case {
    std::vector<std::string> arguments;
    host::FileKind console;
    Fault fault;
    std::string console_bytes;
    int status;
    std::string errors;
  } cases[] = {
      {{"/P", "d", "/B", "My", "/S", "A", "B"},
       host::FileKind::kDevice,
       {Request::kConsoleWrite, 1, host::kDiskWriteError},
       "Runtime error 101 at 0001:0020.\r\n",
       101,
       "vxdorcnv: cannot write standard output: disk full (I/O code 101)\n"},
      {{},
       host::FileKind::kDevice,
       {Request::kConsoleWrite, 2, host::kWriteFault},
       "Useage example:\r\nRuntime error 160 at 0001:0011.\r\n",
       160,
       "vxdorcnv: cannot write standard output: write fault (I/O code 160)\n"},
      {{"/P", "d", "/B", "My", "/S", "A", "B"},
       host::FileKind::kDevice,
       {Request::kConsoleWrite, 5, host::kGeneralFailure},
       kReading + kWriting + "Finished!\r\n" +
           "Converted by vxdorcnv, from the vxdorcnv project.\r\n"
           "Runtime error 162 at 0001:0042.\r\n",
       162,
       "vxdorcnv: cannot write standard output: general failure (I/O code 162)\n"},
      // A console on a disk file gets its lines in blocks of 128 and the rest at the end.
      {{"/P", "d", "/B", "My", "/S", "A", "B"},
       host::FileKind::kDisk,
       {Request::kConsoleWrite, 1, host::kIoOk, 10},
       kReading.substr(0, 10) + "Runtime error 101 at 0001:0042.\r\n",
       101,
       "vxdorcnv: cannot write standard output: disk full (I/O code 101)\n"},
      {{"/P", "d", "/B", "My", "/S", "A", "B"},
       host::FileKind::kDisk,
       {Request::kConsoleWrite, 2, host::kIoOk, 10},
       (kReading + kWriting + kClosing).substr(0, 138) + "Runtime error 101 at 0003:0010.\r\n",
       101,
       "vxdorcnv: cannot write standard output: disk full (I/O code 101)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console_bytes);
    FakeHost fake = Board();
    fake.console_kind = c.console;
    fake.faults = {c.fault};
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.console, c.console_bytes);
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

TEST(ConversionTest, AFailedHaltingLineIsTheLastThingPrinted) {
  FakeHost fake;  // no VXDOORS.DAT
  fake.faults = {{Request::kConsoleWrite, 2, host::kWriteFault}};
  Outcome outcome = Convert(fake, {"/P", "d", "/B", "My", "/S", "A", "B"});
  EXPECT_EQ(outcome.status, 160);
  EXPECT_EQ(outcome.console, "VXDOORS.DAT not found!\r\nRuntime error 160 at 0002:0020.\r\n");
  // The last failure is the one told.
  EXPECT_EQ(outcome.errors, "vxdorcnv: cannot write standard output: write fault (I/O code 160)\n");

  // A console on a disk file loses the message and the halting line only at the end.
  FakeHost on_disk;
  on_disk.console_kind = host::FileKind::kDisk;
  on_disk.faults = {{Request::kConsoleWrite, 1, host::kIoOk, 3}};
  outcome = Convert(on_disk, {"/P", "d", "/B", "My", "/S", "A", "B"});
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.console, "VXDRuntime error 101 at 0003:0010.\r\n");
  EXPECT_EQ(outcome.errors, "vxdorcnv: cannot write standard output: disk full (I/O code 101)\n");
}

TEST(ConversionTest, AnswersHelpAndVersionOnlyAsTheWholeCommandLine) {
  for (const char* word : {"--help", "-h", "/?", "--version"}) {
    SCOPED_TRACE(word);
    FakeHost fake = Board();
    Outcome outcome = Convert(fake, {word});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(fake.Count(Request::kOpen) + fake.Count(Request::kCreate), 0);
    if (std::string(word) == "--version") {
      EXPECT_EQ(outcome.console.rfind("vxdorcnv ", 0), 0u);
      EXPECT_EQ(outcome.console.find("\r\n"), outcome.console.size() - 2);
    } else {
      EXPECT_NE(outcome.console.find("/P directory"), std::string::npos);
      EXPECT_NE(outcome.console.find("VXDORCNV_DRIVE_"), std::string::npos);
    }
  }
  FakeHost fake = Board();
  Outcome outcome = Convert(fake, {"--help", "/P", "d"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, kHint + kReading + kWriting + kClosing);
}

}  // namespace
}  // namespace run
