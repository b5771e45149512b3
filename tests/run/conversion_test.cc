/*
 * Runs the whole conversion against a fake host and checks what a user or a calling script would
 * see: exit status, console text, the line on standard error and the files left behind. A test
 * seeds the fake with files and faults, Convert passes the arguments through StartUp and
 * RunConversion, and the expectations then read both the returned Outcome and the fake itself. The
 * fake holds all state of a run, so a case builds its own and sets faults before converting.
 * Tables cover the ordinary runs and the refusals; two sweeps fail one kind of request at its
 * first, second and later occurrence until a run finishes without reaching the fault.
 */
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
// What kDoorFile becomes with the board and sysop of the worked example: twelve lines, the first
// three from the command line. The surname goes out upper-cased with a blank before it, and the
// minutes come last, also after a blank, so 45 is written as " 45".
const std::string kWorkedExample =
    "VORTALUX Bulletin Board System\r\nRolf\r\nAnvik\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n"
    " SMITH\r\n\r\n 1\r\n10\r\n 45\r\n";
// Bytes that no conversion here produces, so a target that still holds them was not touched.
const std::string kOldFile = "old drop file\r\n";

// What one run leaves for its caller. The strings are copies, so they stay valid whatever is done
// to the fake afterwards.
struct Outcome {
  int status;
  std::string console;
  std::string errors;  // standard error
};

// Runs one conversion on the given fake and gathers the result. Faults, files and console kind
// must be set on the fake beforehand; files, request counts and open handles are read from it
// afterwards, which is why it is passed by reference.
Outcome Convert(FakeHost& fake, const std::vector<std::string>& arguments) {
  // Holds pointers into the strings of arguments, which must outlive the run. No program name goes
  // first: an empty command line is a count of 0, with a data pointer that may be null.
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  // Called for its effect alone, ahead of the run. The test that builds its own CommandText
  // instead of using Convert has to make the same call.
  text::TakeIoResult();
  // StartUp must come before RunConversion, and both sit inside the lambda so that wherever the
  // run ends, its status comes back here as a value to compare.
  int status = fake.RunUntilEnd([&] {
    StartUp();
    RunConversion(CommandText(static_cast<int>(words.size()), words.data()));
  });
  return {status, fake.console, fake.error_output};
}

// The usual starting point: a fake host whose one file is a good VXDOORS.DAT. The overload further
// down that takes a vector is unrelated and builds a command line.
FakeHost Board() {
  FakeHost fake;
  fake.files["VXDOORS.DAT"] = kDoorFile;
  return fake;
}

// Successful runs from command line to finished file. The rows show the defaults (no /B gives the
// stock board name, no /S two empty lines), the directory upper-cased and joined with a backslash,
// so "door1" becomes DOOR1\DORINFO1.DEF, and a one-word sysop, who gets an empty last name and
// still brings up the hint.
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
    // Stops here when the target is missing, because at() on the next line would throw instead of
    // giving a readable failure.
    ASSERT_EQ(fake.files.count(c.target), 1u);
    EXPECT_EQ(fake.files.at(c.target), c.bytes);
    // The source and the target, and nothing else: a leftover working file would make it three.
    EXPECT_EQ(fake.files.size(), 2u);
    EXPECT_EQ(fake.OpenHandles(), 0u);
    // A successful run is expected to end with interrupts still blocked.
    EXPECT_TRUE(fake.interrupts_blocked);
    EXPECT_EQ(outcome.errors, "");
  }
}

// The hint depends on what was given, not on whether it is useful. A missing /P, /B or /S brings
// it up, and so does a /B that spells the default name exactly; the comparison minds case, so
// BULLETIN in capitals counts as a name of one's own. A /B with no words after it counts as given
// too.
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
    // Comparing the whole console also fixes the place of the hint: ahead of the reading line.
    EXPECT_EQ(outcome.console, (c.hint ? kHint : "") + kReading + kWriting + kClosing);
  }
}

// One row per way to fail. The status tells the stage: 1 when VXDOORS.DAT cannot be opened, 3 when
// the drop file cannot be created or written, 4 when the contents cannot be read or used. The
// console keeps its fixed wording while standard error gives the exact reason.
TEST(ConversionTest, FatalErrorsPrintTheirMessageAndEndWithTheirCode) {
  // All three settings are given, so no hint appears in the expected consoles.
  std::vector<std::string> full = {"/P", "d", "/B", "My", "/S", "A", "B"};
  // Ten good lines and then "12abc": digits followed by letters must not pass as level 12.
  const std::string level_no_number =
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n12abc\r\n";
  // The progress lines in the console column show how far a run got. A source that cannot be
  // opened prints no reading line, a refused create has the reading line but no writing line, and
  // a failed write has both. The disk-full row is a write that reports success but takes just 5
  // bytes, which must be told as code 101. The overlong name is 68 + 1 + 12 = 81 characters.
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;
    std::vector<std::string> arguments;
    std::vector<Fault> faults;
    std::string console;
    int status;
    std::string errors;
    // Detail the host can add to a bare code. With it, code 5 reads "read-only" or "not a regular
    // file" and code 3 names the drive without a variable. It and host_names have defaults so that
    // the other rows can leave them off.
    host::Refusal refusal = host::Refusal::kNone;
    std::map<std::string, std::string> host_names = {};
  } cases[] = {
      {"VXDOORS.DAT missing, though in the drop directory",
       {{"D\\VXDOORS.DAT", kDoorFile}},
       full,
       {},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       1,
       "vxdorcnv: cannot open VXDOORS.DAT in C:\\VX\\NODE1: file not found (I/O code 2)\n"},
      {"VXDOORS.DAT not a regular file",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kOpen, 1, host::kAccessDenied}},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       1,
       "vxdorcnv: cannot open VXDOORS.DAT in C:\\VX\\NODE1: not a regular file (I/O code 5)\n",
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
      {"a write refused as access denied",
       {{"VXDOORS.DAT", kDoorFile}},
       full,
       {{Request::kWrite, 1, host::kAccessDenied}},
       kReading + kWriting + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       3,
       "vxdorcnv: cannot write D\\DORINFO1.DEF: file not open for writing (I/O code 105)\n"},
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
    // Put there for every row, so that the comparison with before also proves that a failed run
    // keeps the previous drop file.
    fake.files["D\\DORINFO1.DEF"] = kOldFile;
    fake.faults = c.faults;
    fake.refusal = c.refusal;
    fake.host_names = c.host_names;
    // Told only where VXDOORS.DAT was not opened; the sweep below runs where it cannot be told.
    fake.current_directory = "C:\\VX\\NODE1";
    // Taken after all seeding and before the run; a file added, lost or changed by a failing run
    // shows up as a difference.
    std::map<std::string, std::string> before = fake.files;
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(fake.files, before);
  }
}

// A host that cannot tell whether the command text is whole (a full DOS tail, no CMDLINE):
// the drop file could go to another door, so nothing is read or created.
TEST(ConversionTest, ACommandTextThatMayBeCutEndsTheRunBeforeAnythingIsRead) {
  FakeHost fake = Board();
  fake.files["D\\DORINFO1.DEF"] = kOldFile;
  // Only 18 characters, and a usable command line in itself. The refusal therefore has to come
  // from the flag passed below, not from the length of the text.
  const char text[] = " /P d /B My /S A B";
  text::TakeIoResult();
  int status = fake.RunUntilEnd([&] {
    StartUp();
    // The length leaves out the terminating zero. The last argument says that the text may have
    // been cut, something the word-list form used by Convert has no place for, so this test starts
    // the run itself.
    RunConversion(CommandText(text, sizeof text - 1, true));
  });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(fake.console, "Command line too long!\r\n" + kHalting);
  EXPECT_EQ(fake.error_output,
            "vxdorcnv: the command line may have been cut at 126 characters: shorten it or use a "
            "shell that sets CMDLINE\n");
  // Unchanged files alone would not show that the source was left unopened, hence the request
  // counts.
  EXPECT_EQ(fake.Count(Request::kOpen), 0);
  EXPECT_EQ(fake.Count(Request::kCreate), 0);
  EXPECT_EQ(fake.files["D\\DORINFO1.DEF"], kOldFile);
}

// A command line that cannot be used is refused before the usage hint and before any file is
// asked for, whatever else the command line and the board hold.
TEST(ConversionTest, RefusesABadCommandLineTouchingNothing) {
  // The console has one fixed line for each kind of mistake; the offending word goes to standard
  // error, appended to the matching text below.
  const std::string bad_node = "Bad node number!\r\n" + kHalting;
  const std::string unknown = "Unknown drop file!\r\n" + kHalting;
  const std::string node_takes = "vxdorcnv: /N takes a node number from 1 to 35";
  const std::string format_takes = "vxdorcnv: /F takes DORINFO, DOOR.SYS or CHAIN.TXT";
  // /N takes the next word whatever it is, so in "/N /P d" the bad number is "/P", whereas /F
  // followed by another switch has been given nothing. Longer spellings such as /Node count as /N.
  // One bad word spoils a list of good ones, as DOORSYS does after DORINFO and DOOR.SYS, and a
  // second /N without a number is refused although the first was fine.
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
    std::string errors;
  } cases[] = {
      {{"/N", "36"}, bad_node, node_takes + ", not \"36\"\n"},
      {{"/P", "d", "/N", "0", "/B", "My", "/S", "A", "B"}, bad_node, node_takes + ", not \"0\"\n"},
      {{"/N", "001"}, bad_node, node_takes + ", not \"001\"\n"},
      {{"/N", "1a"}, bad_node, node_takes + ", not \"1a\"\n"},
      {{"/Node", "+1"}, bad_node, node_takes + ", not \"+1\"\n"},
      {{"/N", "/P", "d"}, bad_node, node_takes + ", not \"/P\"\n"},
      {{"/N", "2", "/N"}, bad_node, node_takes + ", and was given none\n"},
      {{"/F"}, unknown, format_takes + ", and was given none\n"},
      {{"/F", "/L"}, unknown, format_takes + ", and was given none\n"},
      {{"/F", "DORINFO", "DOOR.SYS", "DOORSYS"}, unknown, format_takes + ", not \"DOORSYS\"\n"},
      {{"/F", "dorinfo1.def"}, unknown, format_takes + ", not \"dorinfo1.def\"\n"},
      // The first bad word in command order is told, not the first switch found bad.
      {{"/F", "x", "/N", "99"}, unknown, format_takes + ", not \"x\"\n"},
      {{"/N", "99", "/F", "x"}, bad_node, node_takes + ", not \"99\"\n"},
      {{"/F", "/N", "99"}, unknown, format_takes + ", and was given none\n"},
      {{"/N", "/F"}, bad_node, node_takes + ", not \"/F\"\n"},
      // 20 characters of the word at most.
      {{"/N", std::string(19, '9') + "xy"},
       bad_node,
       node_takes + ", not \"" + std::string(19, '9') + "x\"\n"},
      {{"/F", std::string(255, 'f')},
       unknown,
       format_takes + ", not \"" + std::string(20, 'f') + "\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    FakeHost fake = Board();
    fake.files["D\\DORINFO1.DEF"] = kOldFile;
    std::map<std::string, std::string> before = fake.files;
    Outcome outcome = Convert(fake, c.arguments);
    // Status 5 belongs to command lines that are refused, for a bad word as well as for a text
    // that may be cut.
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(fake.Count(Request::kOpen) + fake.Count(Request::kCreate), 0);
    EXPECT_EQ(fake.files, before);
  }
}

// The lines of an unusable command line fail as any console line does: with the run-time error
// report at their own sites, and never with status 5, the refusal's own.
TEST(ConversionTest, AFailedLineOfABadCommandLineIsARunTimeError) {
  // The address in the report tells which line failed: 0002:0011 for the bad node message,
  // 0002:0012 for the unknown format and 0002:0020 for the halting line. In the last row the first
  // write succeeds, so the message stays on the console ahead of the report. The status is the
  // code as told, so access denied ends as 105.
  struct Case {
    std::vector<std::string> arguments;
    Fault fault;
    std::string console;
    int status;
  } cases[] = {
      {{"/N", "x"},
       {Request::kConsoleWrite, 1, host::kAccessDenied},
       "Runtime error 105 at 0002:0011.\r\n",
       105},
      {{"/F", "x"},
       {Request::kConsoleWrite, 1, host::kWriteFault},
       "Runtime error 160 at 0002:0012.\r\n",
       160},
      {{"/F", "x"},
       {Request::kConsoleWrite, 2, host::kAccessDenied},
       "Unknown drop file!\r\nRuntime error 105 at 0002:0020.\r\n",
       105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    FakeHost fake = Board();
    fake.faults = {c.fault};
    Outcome outcome = Convert(fake, c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.console, c.console);
    // The rows use two codes, 105 and 160, so one choice is enough to find the words.
    EXPECT_EQ(outcome.errors,
              "vxdorcnv: cannot write standard output: " +
                  std::string(c.status == 105 ? "file not open for writing" : "write fault") +
                  " (I/O code " + std::to_string(c.status) + ")\n");
    EXPECT_EQ(fake.Count(Request::kOpen) + fake.Count(Request::kCreate), 0);
  }
}

// Each code in the words of the README's table, seen through a failed console write; a write
// refused as access denied is one to a handle not open for writing, never status 5.
// Each code in the words of the README's table, seen through a failed console write.
TEST(ConversionTest, TellsEachCodeInItsOwnWords) {
  struct Case {
    host::IoCode code;
    const char* words;
    // Starts out equal to code, which works because code is declared first. A row fills it in just
    // where the told code differs, as 5 does by becoming 105.
    host::IoCode told = code;
  } cases[] = {
      {2, "file not found"},
      {3, "path not found"},
      {4, "too many open files"},
      {5, "file not open for writing", 105},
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
    // With every setting given there is no hint, so the write that fails is the reading line.
    Outcome outcome = Convert(fake, {"/P", "d", "/B", "My", "/S", "A", "B"});
    // The status is the told code in full, so 1000 is expected as 1000 and not reduced to a byte.
    // Several codes share their words, such as 151 and 181, which leaves the number on standard
    // error to tell them apart.
    EXPECT_EQ(outcome.status, c.told);
    EXPECT_EQ(outcome.errors, "vxdorcnv: cannot write standard output: " + std::string(c.words) +
                                  " (I/O code " + std::to_string(c.told) + ")\n");
  }
}

// The largest directory that fits, and the counterpart of the overlong row among the fatal errors.
// One more character would make a name of 80, past the limit of 79.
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
  // A run without faults supplies the bytes of a whole new drop file, against which the sweep
  // compares its results.
  FakeHost clean = Board();
  clean.files[target] = kOldFile;
  Outcome baseline = Convert(clean, arguments);
  ASSERT_EQ(baseline.status, 0);
  ASSERT_EQ(baseline.console, kReading + kWriting + kClosing);
  const std::string fresh = clean.files.at(target);
  // If the new file equalled the old one, the checks for old or new below would prove nothing.
  ASSERT_NE(fresh, kOldFile);

  // One kind of request with the outcome expected when it fails. The occurrence in the fault is a
  // placeholder that the loop overwrites. For console writes last_line stays empty, because the
  // text at the end depends on which line failed; that case has its own checks.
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
    // Each fault is swept twice: once as a plain failure, which must be explained, and once with
    // an interrupt, which ends the run without a word of explanation.
    for (bool interrupt : {false, true}) {
      // No upper bound is written here, since the number of requests is a matter for the code
      // under test. The loop ends at the first occurrence that the run does not reach, so a new
      // request is swept without a change to this test.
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
        // The fake counted fewer requests than the fault was waiting for, so the fault did not
        // strike and the run must look like the baseline.
        if (fake.Count(sweep.request) < occurrence) {
          EXPECT_EQ(outcome.status, 0);
          EXPECT_EQ(outcome.errors, "");
          break;  // the run came out clean: no such request left to fail
        }
        const std::string& now = fake.files.at(target);
        // Holds for the interrupted runs too: a half-written target is not acceptable at any
        // point.
        EXPECT_TRUE(now == kOldFile || now == fresh) << now;
        // A working file left beside the target would raise the count above the source and the
        // target.
        EXPECT_EQ(fake.files.size(), 2u);
        // Must be looked at before the source's close is singled out below, because an interrupt
        // there ends the run with 255 as well.
        if (interrupt) {
          EXPECT_EQ(outcome.status, 255);
          EXPECT_EQ(outcome.console.find("Halting"), std::string::npos);
          EXPECT_EQ(outcome.errors, "");
          continue;
        }
        // The source is closed before the target, so the first close is that of VXDOORS.DAT, whose
        // contents are already read. The second is the target's, where a failure can mean lost
        // data and gives status 3.
        bool closing_the_source = sweep.request == Request::kClose && occurrence == 1;
        if (closing_the_source) {
          EXPECT_EQ(outcome.status, 0);  // a close of a file read is not looked at
          EXPECT_EQ(now, fresh);
          EXPECT_EQ(outcome.errors, "");
          continue;
        }
        EXPECT_EQ(outcome.status, sweep.status);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the reason.
        EXPECT_EQ(outcome.errors.rfind(sweep.reason, 0), 0u) << outcome.errors;
        // The first line break is also the last character, so exactly one line was written. An
        // empty text would pass this too, as both sides wrap to the same value; the check before
        // it rules that out.
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
        // Console lines are printed both before and after the drop file is put in place, so here
        // the target may be old or new and just the report is checked. The address is cut short at
        // "000" because it varies with the line that failed.
        if (sweep.request == Request::kConsoleWrite) {
          EXPECT_NE(outcome.console.find("Runtime error 160 at 000"), std::string::npos);
          EXPECT_EQ(outcome.console.substr(outcome.console.size() - 2), "\r\n");
        } else {
          ASSERT_GE(outcome.console.size(), sweep.last_line.size());
          EXPECT_EQ(outcome.console.substr(outcome.console.size() - sweep.last_line.size()),
                    sweep.last_line);
          // In the remaining sweeps a failure means that the new file was not put in place, so the
          // stricter check applies.
          EXPECT_EQ(now, kOldFile);
        }
      }
    }
  }
}

// On a device each line is a write of its own, so the address is that of the failed line. On a
// disk file the failure surfaces later, where a block goes out: a bad first block is reported at
// 0001:0042, the line that fills it, and a bad second one at 0003:0010, the final flush. There the
// console holds 128 + 10 = 138 bytes before the report.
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

// The failure while halting replaces the original one: a missing VXDOORS.DAT would end with status
// 1, but the second console write, the halting line, fails and the run ends with 160.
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
  // The write takes 3 bytes of the block and reports no error, so "VXD" is all that is left of the
  // message, and the shortfall is told as disk full.
  on_disk.faults = {{Request::kConsoleWrite, 1, host::kIoOk, 3}};
  outcome = Convert(on_disk, {"/P", "d", "/B", "My", "/S", "A", "B"});
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.console, "VXDRuntime error 101 at 0003:0010.\r\n");
  EXPECT_EQ(outcome.errors, "vxdorcnv: cannot write standard output: disk full (I/O code 101)\n");
}

// The four words are answered when they stand alone, without opening or creating a file. Followed
// by anything else they are not switches, and an ordinary conversion runs.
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
      // The first line end is also the last two characters, so the version is a single line.
      EXPECT_EQ(outcome.console.find("\r\n"), outcome.console.size() - 2);
    } else {
      EXPECT_NE(outcome.console.find("/P directory"), std::string::npos);
      EXPECT_NE(outcome.console.find("VXDORCNV_DRIVE_"), std::string::npos);
    }
  }
  FakeHost fake = Board();
  // /P is given but /B and /S are not, so the expected console begins with the hint.
  Outcome outcome = Convert(fake, {"--help", "/P", "d"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, kHint + kReading + kWriting + kClosing);
}

// The caller of kDoorFile in the other two formats, with the fake host's clock, 2026-03-07
// 21:05:09, for a board named My with the sysop A B on node 1.
const std::string kDoorSys =
    "COM1:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nN\r\nY\r\nY\r\nJohn Smith\r\n\r\n\r\n\r\n\r\n10\r\n"
    "1\r\n03/07/26\r\n2700\r\n45\r\nGR\r\n24\r\nN\r\n\r\n0\r\n\r\n1\r\nZ\r\n0\r\n0\r\n0\r\n"
    "32767\r\n\r\n\r\n\r\nA B\r\nJohn Smith\r\n00:00\r\nY\r\nN\r\nN\r\n7\r\n0\r\n03/07/26\r\n"
    "21:05\r\n21:05\r\n99\r\n0\r\n0\r\n0\r\n\r\n0\r\n0\r\n";
// Times derived from the inputs: 45 minutes become 2700 seconds, and 21:05:09 becomes 75909
// seconds since midnight (75600 + 300 + 9). A change to the fake clock changes this text and
// kDoorSys.
const std::string kChainTxt =
    "1\r\nJohn Smith\r\nJohn Smith\r\n\r\n0\r\n?\r\n0\r\n03/07/26\r\n80\r\n24\r\n10\r\n0\r\n0\r\n"
    "1\r\n1\r\n2700\r\n\r\n\r\n\r\n2400\r\n1\r\nMy\r\nA B\r\n75909\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
    "8N1\r\n2400\r\n0\r\nN\r\nN\r\nN\r\n0\r\n0\r\n";
// Same as kWorkedExample from the fourth line on; just the board and the two sysop lines differ.
// Nothing in it depends on the clock.
const std::string kDorinfo =
    "My\r\nA\r\nB\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\nJohn\r\n SMITH\r\n\r\n 1\r\n10\r\n 45\r\n";

// Appends words to a command line that has every setting, so the runs print no hint and write into
// D. The board and sysop match the three expected files above.
std::vector<std::string> Board(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"/P", "d", "/B", "My", "/S", "A", "B"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Format words are taken in any case and order, but the files are written as DORINFO, DOOR.SYS,
// CHAIN.TXT. Nodes 1 to 9 name the file with their digit and 10 to 35 with A to Z, so 10 gives
// DORINFOA.DEF and "09" gives DORINFO9.DEF. In DOOR.SYS the node is the fourth line, a single
// character at offset 16 (7 + 6 + 3), which the rows replace with "10".
TEST(ConversionTest, WritesEachFormatAskedForUnderItsName) {
  struct Case {
    const char* label;
    std::vector<std::string> more;
    std::string console;
    std::map<std::string, std::string> written;
    // One reading serves all files of a run, so their times cannot disagree; a run that writes
    // just DORINFO does not ask for the time.
    int clock_reads;
  } cases[] = {
      {"DOOR.SYS alone",
       {"/F", "DOOR.SYS"},
       kReading + "Writing DOOR.SYS\r\n" + kClosing,
       {{"D\\DOOR.SYS", kDoorSys}},
       1},
      {"CHAIN.TXT alone",
       {"/F", "chain.txt"},
       kReading + "Writing CHAIN.TXT\r\n" + kClosing,
       {{"D\\CHAIN.TXT", kChainTxt}},
       1},
      {"all three, in their fixed order whatever the words' order",
       {"/F", "CHAIN.TXT", "door.sys", "Dorinfo"},
       kReading + kWriting + "Writing DOOR.SYS\r\nWriting CHAIN.TXT\r\n" + kClosing,
       {{"D\\DORINFO1.DEF", kDorinfo}, {"D\\DOOR.SYS", kDoorSys}, {"D\\CHAIN.TXT", kChainTxt}},
       1},
      {"node 10 names DORINFOA.DEF and goes into DOOR.SYS",
       {"/N", "10", "/F", "DORINFO", "DOOR.SYS"},
       kReading + "Writing DORINFOA.DEF\r\nWriting DOOR.SYS\r\n" + kClosing,
       {{"D\\DORINFOA.DEF", kDorinfo},
        {"D\\DOOR.SYS", kDoorSys.substr(0, 16) + "10" + kDoorSys.substr(17)}},
       1},
      {"node 35 names DORINFOZ.DEF",
       {"/N", "35"},
       kReading + "Writing DORINFOZ.DEF\r\n" + kClosing,
       {{"D\\DORINFOZ.DEF", kDorinfo}},
       0},
      {"node 9 names DORINFO9.DEF",
       {"/N", "09"},
       kReading + "Writing DORINFO9.DEF\r\n" + kClosing,
       {{"D\\DORINFO9.DEF", kDorinfo}},
       0},
      {"lower-case names, the node letter upper case; the progress lines stay upper case",
       {"/L", "/N", "10", "/F", "DORINFO", "DOOR.SYS", "CHAIN.TXT"},
       kReading + "Writing DORINFOA.DEF\r\nWriting DOOR.SYS\r\nWriting CHAIN.TXT\r\n" + kClosing,
       {{"D\\dorinfoA.def", kDorinfo},
        {"D\\door.sys", kDoorSys.substr(0, 16) + "10" + kDoorSys.substr(17)},
        {"D\\chain.txt", kChainTxt}},
       1},
      {"lower case on node 1",
       {"/L"},
       kReading + kWriting + kClosing,
       {{"D\\dorinfo1.def", kDorinfo}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeHost fake = Board();
    Outcome outcome = Convert(fake, Board(c.more));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.console, c.console);
    std::map<std::string, std::string> expected = c.written;
    expected["VXDOORS.DAT"] = kDoorFile;
    // Comparing the whole map shows that formats not asked for were not written and that the
    // source is unchanged.
    EXPECT_EQ(fake.files, expected);
    EXPECT_EQ(fake.clock_reads, c.clock_reads);
    // The source must be closed before a target is opened, and one target before the next.
    EXPECT_EQ(fake.MostOpenHandles(), 1u);
    // Besides open handles, no finished file may be left waiting to be put in place.
    EXPECT_EQ(fake.OpenHandles() + fake.HeldFiles(), 0u);
  }
}

TEST(ConversionTest, MinutesThatAreNoNumberStopOnlyTheFormatsThatNeedThem) {
  // Unlike the message for the security level, this one carries no I/O code.
  const std::string kNotANumber =
      "vxdorcnv: VXDOORS.DAT line 7, the minutes left, is not a number\n";
  auto with_minutes = [](const std::string& line) {
    return "1\r\nJohn Smith\r\n3\r\nJohn\r\n2400\r\n1\r\n" + line + "\r\n8\r\n9\r\n10\r\n10\r\n";
  };
  struct Case {
    const char* label;
    std::string door_file;
    std::vector<std::string> more;
    int status;
    std::string errors;
  } cases[] = {
      {"45min with DOOR.SYS", with_minutes("45min"), {"/F", "DOOR.SYS"}, 4, kNotANumber},
      {"empty with CHAIN.TXT", with_minutes(""), {"/F", "CHAIN.TXT", "DORINFO"}, 4, kNotANumber},
      {"blank with DOOR.SYS", with_minutes("   "), {"/F", "DOOR.SYS"}, 4, kNotANumber},
      {"45min with DORINFO alone is text", with_minutes("45min"), {}, 0, ""},
      {"45 min reads 45", with_minutes("45 min"), {"/F", "DOOR.SYS"}, 0, ""},
      // Judged after line 11: a file cut off keeps the reason it has today.
      {"cut off before line 11",
       "1\r\nJohn Smith\r\n3\r\nJohn\r\n2400\r\n1\r\nx\r\n8\r\n9\r\n10\r\n",
       {"/F", "DOOR.SYS"},
       4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level\n"},
      {"a level that is no number",
       with_minutes("x").replace(with_minutes("x").size() - 4, 2, "1x"),
       {"/F", "DOOR.SYS"},
       4,
       "vxdorcnv: VXDOORS.DAT line 11, the security level, is not a number (I/O code 106)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeHost fake;
    fake.files["VXDOORS.DAT"] = c.door_file;
    fake.files["D\\DOOR.SYS"] = kOldFile;
    fake.files["D\\CHAIN.TXT"] = kOldFile;
    fake.files["D\\DORINFO1.DEF"] = kOldFile;
    std::map<std::string, std::string> before = fake.files;
    Outcome outcome = Convert(fake, Board(c.more));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.errors, c.errors);
    // For rows that succeed, status and errors are all that is compared; the checks below are
    // about failed runs.
    if (c.status == 0) continue;
    EXPECT_EQ(outcome.console, kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting);
    EXPECT_EQ(fake.files, before);
    // The minutes are judged before the first target is created, not when the format that needs
    // them is reached.
    EXPECT_EQ(fake.Count(Request::kCreate), 0);
  }
}

// Every request of a run that writes all three files, failed in turn: before the first file is
// put in place every old file stays and no new one appears; a placing that fails leaves the
// files before it new and the rest old, and names the one that failed.
TEST(ConversionTest, AllThreeFilesOrNone) {
  const std::vector<std::string> arguments = Board({"/F", "DORINFO", "DOOR.SYS", "CHAIN.TXT"});
  // In the order in which the files are written. The index worked out below for the failed file
  // relies on it, and fresh has to follow the same order.
  const std::string names[] = {"D\\DORINFO1.DEF", "D\\DOOR.SYS", "D\\CHAIN.TXT"};
  const std::string fresh[] = {kDorinfo, kDoorSys, kChainTxt};
  // A failed close or placing is told as "cannot write", so the verb is not always the name of the
  // request.
  struct Sweep {
    Request request;
    host::IoCode code;
    const char* verb;  // of the reason
  } sweeps[] = {
      {Request::kCreate, host::kAccessDenied, "create"},
      {Request::kWrite, host::kWriteFault, "write"},
      {Request::kClose, host::kDiskWriteError, "write"},
      {Request::kPlace, host::kAccessDenied, "write"},
  };
  for (const Sweep& sweep : sweeps) {
    for (int occurrence = 1;; ++occurrence) {
      SCOPED_TRACE(testing::Message() << "request " << static_cast<int>(sweep.request)
                                      << ", occurrence " << occurrence);
      FakeHost fake = Board();
      for (const std::string& name : names) fake.files[name] = kOldFile;
      fake.faults = {{sweep.request, occurrence, sweep.code}};
      Outcome outcome = Convert(fake, arguments);
      // Fault not reached: the run must have succeeded with all three files new, and this kind of
      // request is done.
      if (fake.Count(sweep.request) < occurrence) {
        EXPECT_EQ(outcome.status, 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fake.files.at(names[i]), fresh[i]);
        break;
      }
      // The first close is that of VXDOORS.DAT, whose failure does not stop the run.
      if (sweep.request == Request::kClose && occurrence == 1) continue;  // the source's
      EXPECT_EQ(outcome.status, 3);
      // The console names DORINFO.DEF whichever file failed; standard error is where the real name
      // appears.
      const std::string last = "Unable to create DORINFO.DEF!\r\n" + kHalting;
      ASSERT_GE(outcome.console.size(), last.size());
      EXPECT_EQ(outcome.console.substr(outcome.console.size() - last.size()), last);
      // The source and the three targets: no working file may remain after a failure.
      EXPECT_EQ(fake.files.size(), 4u);
      EXPECT_EQ(fake.OpenHandles() + fake.HeldFiles(), 0u);
      // Which file failed: the source's close comes before the others; a write is a block.
      int failed = sweep.request == Request::kClose ? occurrence - 2 : occurrence - 1;
      // A file can take more than one block, so the occurrence does not tell which file failed.
      // The last block recorded with a file name does; records with an empty name are passed over.
      if (sweep.request == Request::kWrite) {
        std::string file;
        for (const support::BlockRecord& block : fake.blocks) {
          if (!block.file.empty()) file = block.file;
        }
        failed = 0;
        while (failed < 2 && names[failed] != file) ++failed;
      }
      // Files are put in place after all of them are written, so just a failed placing can leave
      // some new. If the second placing fails, failed is 1 and placed is 1: DORINFO1.DEF is new
      // while DOOR.SYS and CHAIN.TXT are old. For the other requests all three must be old.
      int placed = sweep.request == Request::kPlace ? failed : 0;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fake.files.at(names[i]), i < placed ? fresh[i] : kOldFile) << names[i];
      }
      EXPECT_EQ(outcome.errors.rfind(
                    "vxdorcnv: cannot " + std::string(sweep.verb) + " " + names[failed] + ": ", 0),
                0u)
          << outcome.errors;
    }
  }
}

}  // namespace
}  // namespace run
