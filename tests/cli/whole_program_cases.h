#pragma once
// The whole-program cases that both executables run, each in a directory of its own: the Linux
// one (tests/cli/cli_test.cc) and VXDORCNV.COM under DOSBox (tests/cli/dos_cli_test.cc).

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/console_lines.h"

namespace cli {

// The clock the program reads: time() may lag it by a tick of the coarse clock, so that a run
// ending just after a second begins would seem to end before it.
inline std::time_t Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// path → bytes; a path ending in "/" is a directory, kFifo a FIFO, "-> x" a link to x, "=> x" a
// hard link to the case's file x (laid only; it reads back as its bytes)
using Files = std::map<std::string, std::string>;

inline const std::string kFifo = "<fifo>";
inline constexpr uid_t kNobody = 65534;
// A group that the user nobody is given besides its own when a case runs as it.
inline constexpr gid_t kUsers = 100;

enum class Hosts { kBoth, kLinuxOnly, kDosOnly };

// How the converter is started. Only the closed standard handles have a DOS counterpart.
struct Launch {
  std::vector<int> closed = {};  // standard handles closed when it starts
  bool as_nobody = false;        // run as user and group 65534 (needs root)
  bool as_root = false;          // the case needs root itself
  bool no_file_size = false;     // ulimit -f 0
  bool no_descriptors = false;   // ulimit -n 0
  bool ignore_hangup = false;    // SIGHUP ignored, as under nohup
  bool console_pipe = false;     // stdout and stderr pipes, which a file-size limit cannot touch
  bool no_core_file = false;     // ulimit -c 0, for a signal that the program lets end it
  bool little_memory = false;    // DOS: the program finds room to load, not for its data and stack
};

// Permission bits and owner: set before the run, or expected after it.
struct Meta {
  std::string path;
  mode_t mode;
  uid_t uid = static_cast<uid_t>(-1);  // -1: as it comes
  gid_t gid = static_cast<gid_t>(-1);
};

// What a case needs beyond its bytes, and where it runs.
struct Setup {
  Hosts hosts = Hosts::kBoth;
  const char* why_one_host = nullptr;  // required unless hosts is kBoth
  // Linux: these arguments rather than the words of the command text.
  std::vector<std::string> arguments = {};
  // Linux: variables of the environment; "@" stands for the case's directory.
  std::vector<std::string> environment = {};
  Launch launch = {};
  std::vector<Meta> set = {};   // Linux: after the files are laid
  std::vector<Meta> want = {};  // Linux: after the run
  // Where DOSBox shows a trait of its own rather than DOS's: what it is, and the whole
  // directory as DOSBox leaves it.
  const char* dosbox_trait = nullptr;
  Files dosbox_after = {};
  // DOS: variables set for the run (printable, none of % < > |), and the version DOS reports
  // ("major minor", as DOSBox's VER SET takes it).
  std::vector<std::string> dos_environment = {};
  const char* dos_version = nullptr;
  // DOS: run before every other case of the session; DOSBox's unique names repeat each session.
  bool first_in_session = false;
};

struct WholeProgramCase {
  const char* label;
  Files before;
  // The command text, byte for byte: under DOS the command tail, on Linux the arguments that
  // its blanks separate.
  std::string command;
  // Under DOS, {KiB} stands for the memory VXDORCNV.COM needs, as its link gave it.
  std::string out;
  // The line on standard error without its line end; empty for none. A part in braces is the
  // host's own name for a file: the Linux host shows it in brackets, DOS has none (ErrorLine).
  // "@" stands for the directory the case runs in, as its host names it.
  std::string err;
  Files after;  // only the paths that changed or appeared
  int status;
  Setup setup = {};
};

// The line on standard error as a host tells it, with its line end: host_names for a host that
// names files otherwise than DOS does, directory the case's directory in the host's words.
inline std::string ErrorLine(const WholeProgramCase& one, bool host_names,
                             const std::string& directory, const char* line_end) {
  if (one.err.empty()) return "";
  std::string line = one.err;
  for (std::size_t at = line.find('@'); at != std::string::npos;
       at = line.find('@', at + directory.size())) {
    line.replace(at, 1, directory);
  }
  std::size_t open = line.find('{');
  if (open != std::string::npos) {
    std::size_t close = line.find('}', open);
    if (host_names) {
      line.replace(close, 1, ")");
      line.replace(open, 1, " (");
    } else {
      line.erase(open, close + 1 - open);
    }
  }
  return line + line_end;
}

// Expected bytes may hold the run's clock, which no runner sets: {date} as mm/dd/yy, {time} as
// HH:MM and {seconds} after midnight. They match a file whose bytes hold the local date and time
// of one second from `from` to `to`, the clock read just before and just after the run.
inline bool MatchesClock(const std::string& expected, const std::string& actual, std::time_t from,
                         std::time_t to) {
  for (std::time_t second = from; second <= to; ++second) {
    std::tm now;
    localtime_r(&second, &now);
    char date[16], time[8], seconds[8];
    std::strftime(date, sizeof date, "%m/%d/%y", &now);
    std::strftime(time, sizeof time, "%H:%M", &now);
    std::snprintf(seconds, sizeof seconds, "%d",
                  (now.tm_hour * 60 + now.tm_min) * 60 + (now.tm_sec > 59 ? 59 : now.tm_sec));
    std::string bytes = expected;
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{date}", date},
                                      {"{time}", time},
                                      {"{seconds}", seconds}}) {
      for (std::size_t at; (at = bytes.find(mark)) != std::string::npos;) {
        bytes.replace(at, mark.size(), value);
      }
    }
    if (bytes == actual) return true;
  }
  return false;
}

// expected, with each file that holds the clock taken as found where it matches the clock.
inline std::map<std::string, std::string> WithClock(std::map<std::string, std::string> expected,
                                                    const std::map<std::string, std::string>& found,
                                                    std::time_t from, std::time_t to) {
  for (auto& [path, bytes] : expected) {
    auto it = found.find(path);
    if (bytes.find("{date}") != std::string::npos && it != found.end() &&
        MatchesClock(bytes, it->second, from, to)) {
      bytes = it->second;
    }
  }
  return expected;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline const std::string& Example() {
  static const std::string bytes = ReadFile(VXDORCNV_SOURCE_DIR "/examples/board/VXDOORS.DAT");
  return bytes;
}
inline const std::string& ExampleDropFile() {
  static const std::string bytes =
      ReadFile(VXDORCNV_SOURCE_DIR "/examples/board/door1/DORINFO1.DEF");
  return bytes;
}

// CR LF lines with line `number` (from 1) replaced.
inline std::string WithLine(std::string bytes, int number, const std::string& line) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = bytes.find("\r\n", start) + 2;
  std::size_t end = bytes.find("\r\n", start);
  return bytes.replace(start, end - start, line);
}
inline std::string ExampleWithLine(int number, const std::string& line) {
  return WithLine(Example(), number, line);
}
inline std::string DropFileWithLine(int number, const std::string& line) {
  return WithLine(ExampleDropFile(), number, line);
}

// The example's caller in the other two formats, for the board of the example's command line.
inline std::string ExampleDoorSys(const std::string& node = "1") {
  return "COM1:\r\n2400\r\n8\r\n" + node +
         "\r\n2400\r\nY\r\nN\r\nY\r\nY\r\nJohn Smith\r\n\r\n\r\n\r\n\r\n10\r\n1\r\n"
         "{date}\r\n2700\r\n45\r\nGR\r\n24\r\nN\r\n\r\n0\r\n\r\n1\r\nZ\r\n0\r\n0\r\n0\r\n"
         "32767\r\n\r\n\r\n\r\nDana Reyes\r\nJohn Smith\r\n00:00\r\nY\r\nN\r\nN\r\n7\r\n0\r\n"
         "{date}\r\n{time}\r\n{time}\r\n99\r\n0\r\n0\r\n0\r\n\r\n0\r\n0\r\n";
}
inline std::string ExampleChainTxt() {
  return "1\r\nJohn Smith\r\nJohn Smith\r\n\r\n0\r\n?\r\n0\r\n{date}\r\n80\r\n24\r\n10\r\n0\r\n"
         "0\r\n1\r\n1\r\n2700\r\n\r\n\r\n\r\n2400\r\n1\r\nHarbor Light BBS\r\nDana Reyes\r\n"
         "{seconds}\r\n0\r\n0\r\n0\r\n0\r\n0\r\n8N1\r\n2400\r\n0\r\nN\r\nN\r\nN\r\n0\r\n0\r\n";
}

inline const std::vector<WholeProgramCase>& WholeProgramCases() {
  using support::kClosing;
  using support::kHalting;
  using support::kHint;
  using support::kReading;
  using support::kWriting;
  static const std::string kOld = "old drop file\r\n";
  static const std::string kExample = " /P door1 /B Harbor Light BBS /S Dana Reyes";
  static const std::string kConverted = kReading + kWriting + kClosing;
  static const std::string kNotCreated = kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting;
  static const std::string kLongLine(300, 'n');
  static const std::string kHelp =
      "Usage: vxdorcnv /P directory /B board name /S sysop name\r\n"
      "Reads VXDOORS.DAT in the current directory and writes the drop files.\r\n"
      "  /P directory    where the drop files go (default: the current directory)\r\n"
      "  /B board name   the board's name, up to the next switch\r\n"
      "  /S sysop name   the sysop's first and last name, up to the next switch\r\n"
      "  /N node         1 to 35: DORINFOn.DEF, n = 1-9, then A-Z (default: 1)\r\n"
      "  /F format ...   DORINFO, DOOR.SYS and/or CHAIN.TXT (default: DORINFO)\r\n"
      "  /L              lower-case file names\r\n"
      "Exit status: 0 converted, 1 to 4 a fatal error, 5 a bad command line, 255\r\n"
      "interrupted, else the I/O code of a failed write to standard output.\r\n"
      "A failure's cause goes to standard error.\r\n";
  static const Files kBoard = {{"VXDOORS.DAT", Example()}, {"door1/", ""}};
  static const Files kBoardWithOld = {
      {"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}};
  static const Files kReplaced = {{"door1/DORINFO1.DEF", ExampleDropFile()}};
  static const std::string kTenLines = Example().substr(0, Example().find("\r\n10\r\n") + 2);
  static const std::string kBadNode = "Bad node number!\r\n" + kHalting;
  static const std::string kUnknownDropFile = "Unknown drop file!\r\n" + kHalting;
  static const std::string kFatal1 = "VXDOORS.DAT not found!\r\n" + kHalting;
  static const std::string kFatal4 =
      kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting;
  static const std::string kNotRegular =
      "vxdorcnv: cannot open VXDOORS.DAT in @: not a regular file (I/O code 5)";
  static const std::string kClosedConsole =
      "vxdorcnv: cannot write standard output: file not open (I/O code 103)";
  static const char* const kNoLinks = "DOS has no links or FIFOs";
  static const char* const kNoOwners = "DOS files have no owner, group or permission bits";
  static const char* const kTailLimit = "a DOS command tail holds at most 127 bytes";
  static const char* const kDosVersion = "a DOS version";
  static const std::string kCutTail = "Command line too long!\r\n" + kHalting;
  static const std::string kCutReason =
      "vxdorcnv: the command line may have been cut at 126 characters: shorten it or use a shell "
      "that sets CMDLINE";
  // A board's line of 128 bytes, and the first 127 of it as a shell leaves them in the tail.
  static const std::string kLongBoard =
      "Harbor Light BBS, the board of the lighthouse keepers of the northern coasts, and of all "
      "their ships";
  static const std::string kWhole = " /B " + kLongBoard + " /S Dana Reyes /P door12";
  static const std::string kCut127 = kWhole.substr(0, 127);
  static const Files kDoors = {
      {"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}, {"door12/", ""}};
  static const std::vector<WholeProgramCase> cases = {
      {"the shipped example", kBoard, kExample, kConverted, "", kReplaced, 0},
      {"an existing drop file is replaced", kBoardWithOld, kExample, kConverted, "", kReplaced, 0},
      {"an existing drop file in other letter case is replaced",
       {{"vxdoors.dat", Example()}, {"door1/", ""}, {"door1/dorinfo1.def", kOld}},
       kExample,
       kConverted,
       "",
       {{"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.dosbox_trait = "DOSBox's rename gives the host file an upper-case name",
        .dosbox_after = {{"vxdoors.dat", Example()},
                         {"door1/", ""},
                         {"door1/DORINFO1.DEF", ExampleDropFile()}}}},
      {"one argument holding blanks",
       kBoard,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "a DOS command tail is one text, not arguments",
        .arguments = {"/P door1 /B Harbor Light BBS", "/S", "Dana Reyes"}}},
      {"an empty command text: the hint, and the drop file in the current directory",
       {{"VXDOORS.DAT", Example()}},
       "",
       kHint + kConverted,
       "",
       {{"DORINFO1.DEF",
         "VORTALUX Bulletin Board System\r\n\r\n\r\n" + ExampleDropFile().substr(31)}},
       0},
      {"no /B: the hint, and the default board name",
       kBoard,
       " /P door1 /S Dana Reyes",
       kHint + kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(1, "VORTALUX Bulletin Board System")}},
       0},
      {"the exact default board name calls for the hint",
       kBoard,
       " /P door1 /B VORTALUX Bulletin Board System /S Dana Reyes",
       kHint + kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(1, "VORTALUX Bulletin Board System")}},
       0},
      {"control bytes separate words like blanks",
       kBoard,
       " /P\tdoor1\x01/B Harbor\x0bLight\x1c\x1f"
       "BBS /S Dana\x0c\x7fReyes\x1a",
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(3, "\x7fReyes")}},
       0},
      {"a drive letter with no directory is the drive's current one",
       kBoard,
       " /P C:door1 /B Harbor Light BBS /S Dana Reyes",
       kConverted,
       "",
       kReplaced,
       0,
       {.environment = {"VXDORCNV_DRIVE_C=@"}}},
      {"a DOS drive",
       {{"VXDOORS.DAT", Example()}, {"dos/", ""}, {"dos/vx/", ""}, {"dos/vx/door1/", ""}},
       " /P C:\\VX\\DOOR1 /B Harbor Light BBS /S Dana Reyes",
       kConverted,
       "",
       {{"dos/vx/door1/DORINFO1.DEF", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "under DOS C:\\ is the root of the drive, not a directory of the case",
        .environment = {"VXDORCNV_DRIVE_C=@/dos"}}},
      {"a DOS drive without its variable",
       {{"VXDOORS.DAT", Example()}},
       " /P C:\\VX\\DOOR1 /B B /S D R",
       kNotCreated,
       "vxdorcnv: cannot create C:\\VX\\DOOR1\\DORINFO1.DEF: drive C: has no VXDORCNV_DRIVE_C (I/O "
       "code 3)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = "DOS has its drives itself"}},
      {"fatal error 1: VXDOORS.DAT only in the drop directory",
       {{"door1/", ""}, {"door1/VXDOORS.DAT", Example()}, {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kFatal1,
       "vxdorcnv: cannot open VXDOORS.DAT in @: file not found (I/O code 2)",
       {},
       1},
      {"fatal error 1: VXDOORS.DAT is a directory",
       {{"VXDOORS.DAT/", ""}, {"door1/", ""}},
       kExample,
       kFatal1,
       kNotRegular,
       {},
       1},
      {"fatal error 3: the drop directory is missing",
       {{"VXDOORS.DAT", Example()}},
       kExample,
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF{DOOR1/DORINFO1.DEF}: path not found (I/O code "
       "3)",
       {},
       3},
      {"fatal error 3: DORINFO1.DEF is a directory",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF/", ""}},
       kExample,
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF{door1/DORINFO1.DEF}: not a regular file "
       "(I/O code 5)",
       {},
       3},
      {"fatal error 3: a drop file name over 79 characters",
       {{"VXDOORS.DAT", Example()}, {std::string(68, 'x') + "/", ""}},
       " /P " + std::string(68, 'x') + " /B B /S D R",
       kNotCreated,
       "vxdorcnv: cannot create " + std::string(68, 'X') + "\\DORINFO1.DEF{" +
           std::string(68, 'x') + "/DORINFO1.DEF}: name longer than 79 characters (I/O code 3)",
       {},
       3},
      {"fatal error 4: the security level is no number, the old drop file stays",
       {{"VXDOORS.DAT", ExampleWithLine(11, "12abc")},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kFatal4,
       "vxdorcnv: VXDOORS.DAT line 11, the security level, is not a number (I/O code 106)",
       {},
       4},
      {"fatal error 4: VXDOORS.DAT ends before line 11, the old drop file stays",
       {{"VXDOORS.DAT", kTenLines}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kFatal4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level",
       {},
       4},
      {"fatal error 4: VXDOORS.DAT with LF line ends",
       {{"VXDOORS.DAT", "1\nJohn Smith\n3\nJohn\n2400\n1\n45\n8\n9\n10\n10\n"}, {"door1/", ""}},
       kExample,
       kFatal4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level",
       {},
       4},
      {"a 0x1A ends VXDOORS.DAT, inside the security level",
       {{"VXDOORS.DAT", ExampleWithLine(11,
                                        "1\x1A"
                                        "0")},
        {"door1/", ""}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(11, "1")}},
       0},
      {"a line of 300 bytes gives its first 255",
       {{"VXDOORS.DAT", ExampleWithLine(4, kLongLine)}, {"door1/", ""}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(7, kLongLine.substr(0, 255))}},
       0},
      // /N, /F and /L spelled every way the switch rules allow, naming what a run without them
      // writes.
      {"/N 1, /F DORINFO and their long spellings write what a run without them writes",
       kBoardWithOld, kExample + " /NODE 01 /format dorinfo DORINFO /n 1 /Fx DorInfo", kConverted,
       "", kReplaced, 0},
      // A command line that cannot be used touches nothing, not even a missing VXDOORS.DAT, and
      // the first bad word in command order is the one told.
      {"a bad node number",
       kBoardWithOld,
       kExample + " /N 36",
       kBadNode,
       "vxdorcnv: /N takes a node number from 1 to 35, not \"36\"",
       {},
       5},
      {"/N as the last word, after a good /N",
       kBoardWithOld,
       " /N 2" + kExample + " /N",
       kBadNode,
       "vxdorcnv: /N takes a node number from 1 to 35, and was given none",
       {},
       5},
      {"/N takes the switch after it as its word",
       {},
       " /N /P door1",
       kBadNode,
       "vxdorcnv: /N takes a node number from 1 to 35, not \"/P\"",
       {},
       5},
      {"an unknown drop file before a bad node, its word cut to 20 characters",
       kBoardWithOld,
       " /F door.sys chain.txt.and.more.than.twenty /N 0" + kExample,
       kUnknownDropFile,
       "vxdorcnv: /F takes DORINFO, DOOR.SYS or CHAIN.TXT, not \"chain.txt.and.more.t\"",
       {},
       5},
      {"/F with no word before the next switch",
       {},
       " /F /L /N 99",
       kUnknownDropFile,
       "vxdorcnv: /F takes DORINFO, DOOR.SYS or CHAIN.TXT, and was given none",
       {},
       5},
      {"the help, with the host's own last lines: Linux",
       {},
       " --help",
       kHelp +
           "A DOS drive X: in the directory stands for $VXDORCNV_DRIVE_X; quote backslashes\r\n"
           "for the shell, e.g.\r\n"
           "  VXDORCNV_DRIVE_C=/srv/dos vxdorcnv /P 'C:\\DOORS\\DOOR1' /B My BBS /S Jo Sysop\r\n"
           "vxdorcnv(1) lists the I/O codes and what to do about each failure.\r\n",
       "",
       {},
       0,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = "the help's last lines are the host's own"}},
      {"the help, with the host's own last lines: DOS",
       {},
       " /?",
       kHelp + "A drive and backslashes in the directory are DOS's own, e.g.\r\n"
               "  VXDORCNV /P C:\\DOORS\\DOOR1 /B My BBS /S Jo Sysop\r\n"
               "/L changes nothing: DOS names have one letter case.\r\n"
               "VXDORCNV.DOC lists the I/O codes and what to do about each failure.\r\n",
       "",
       {},
       0,
       {.hosts = Hosts::kDosOnly, .why_one_host = "the help's last lines are the host's own"}},
      {"a NUL in the command tail separates words",
       kBoard,
       std::string(" /P door1\0/B Harbor Light BBS /S Dana Reyes", 43),
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kDosOnly, .why_one_host = "a Linux argument cannot hold a NUL byte"}},
      // The standard handles: a closed one is held, so that no file takes its place; a closed
      // console fails its first line with 103, which only standard error can tell.
      {"standard input closed",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.launch = {.closed = {0}}}},
      {"standard error closed",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.launch = {.closed = {2}}}},
      {"standard input and error closed",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.launch = {.closed = {0, 2}}}},
      {"standard output closed",
       kBoardWithOld,
       kExample,
       "",
       kClosedConsole,
       {},
       103,
       {.launch = {.closed = {1}}}},
      {"standard input and output closed",
       kBoardWithOld,
       kExample,
       "",
       kClosedConsole,
       {},
       103,
       {.launch = {.closed = {0, 1}}}},
      {"standard output and error closed",
       kBoardWithOld,
       kExample,
       "",
       "",
       {},
       103,
       {.launch = {.closed = {1, 2}}}},
      {"every standard handle closed",
       kBoardWithOld,
       kExample,
       "",
       "",
       {},
       103,
       {.launch = {.closed = {0, 1, 2}}}},
      {"a closed standard input and no descriptor to hold it with",
       kBoardWithOld,
       kExample,
       "",
       "",
       {},
       162,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "a DOS parent cannot take its child's handles away",
        .launch = {.closed = {0}, .no_descriptors = true}}},
      // Only regular files are read or replaced; none of these may hang.
      {"VXDOORS.DAT a link to /dev/zero",
       {{"VXDOORS.DAT", "-> /dev/zero"}, {"door1/", ""}},
       kExample,
       kFatal1,
       kNotRegular,
       {},
       1,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      {"VXDOORS.DAT a FIFO with no writer",
       {{"VXDOORS.DAT", kFifo}, {"door1/", ""}},
       kExample,
       kFatal1,
       kNotRegular,
       {},
       1,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      {"DORINFO1.DEF a FIFO",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kFifo}},
       kExample,
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF{door1/DORINFO1.DEF}: not a regular file (I/O "
       "code 5)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      {"DORINFO1.DEF a link to a FIFO with no reader is replaced itself",
       {{"VXDOORS.DAT", Example()},
        {"fifo", kFifo},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", "-> ../fifo"}},
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoLinks,
        .want = {{"door1/DORINFO1.DEF", 0644, geteuid(), getegid()}}}},
      {"DORINFO1.DEF a link to /dev/null is replaced itself",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", "-> /dev/null"}},
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoLinks,
        .want = {{"door1/DORINFO1.DEF", 0644, geteuid(), getegid()}}}},
      {"a file-size limit of 0 is a failed write",
       kBoardWithOld,
       kExample,
       kReading + kWriting + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot write DOOR1\\DORINFO1.DEF{door1/DORINFO1.DEF}: disk full (I/O code "
       "101)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "DOS has no file-size limit, and DOSBox's drives do not run full",
        .launch = {.no_file_size = true, .console_pipe = true}}},
      // Read-only is the DOS attribute: it refuses everyone, root included.
      {"a read-only DORINFO1.DEF",
       kBoardWithOld,
       kExample,
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF{door1/DORINFO1.DEF}: read-only (I/O code 5)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "DOSBox 0.74 reports no read-only attribute for a host file of mode 0444 "
                        "and lets it be replaced",
        .set = {{"door1/DORINFO1.DEF", 0444}}}},
      // The new file keeps the old one's owner, group and permission bits, no set-ID or sticky.
      {"another user's 0600 drop file replaced by root",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoOwners,
        .launch = {.as_root = true},
        .set = {{"door1/DORINFO1.DEF", 0600, kNobody, kNobody}},
        .want = {{"door1/DORINFO1.DEF", 0600, kNobody, kNobody}}}},
      {"set-ID and sticky bits are not copied",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoOwners,
        .set = {{"door1/DORINFO1.DEF", 07755}},
        .want = {{"door1/DORINFO1.DEF", 0755}}}},
      {"an ordinary user cannot give the file away but keeps its group",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoOwners,
        .launch = {.as_nobody = true},
        .set = {{"door1/", 0777}, {"door1/DORINFO1.DEF", 0664, 0, kUsers}},
        .want = {{"door1/DORINFO1.DEF", 0664, kNobody, kUsers}}}},
      // A door may look for either letter case of the drop file.
      {"both spellings of the drop file",
       {{"VXDOORS.DAT", Example()},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/dorinfo1.def", kOld}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "a DOS name has one letter case",
        .set = {{"door1/dorinfo1.def", 0640}},
        .want = {{"door1/DORINFO1.DEF", 0644}, {"door1/dorinfo1.def", 0640}}}},
      // Every entry that spells the drop file's name is served as the name itself is: a link
      // is replaced, never followed, and a hard link gets a file of its own.
      {"a hard link of DORINFO1.DEF as dorinfo1.def gets the new bytes too",
       {{"VXDOORS.DAT", Example()},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/dorinfo1.def", "=> door1/DORINFO1.DEF"}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      {"a link as dorinfo1.def is replaced, not what it points to",
       {{"VXDOORS.DAT", Example()},
        {"planted/", ""},
        {"planted/x", kOld},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/dorinfo1.def", "-> ../planted/x"}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = kNoLinks,
        .want = {{"door1/dorinfo1.def", 0644, geteuid(), getegid()}}}},
      {"a hard link of another file as dorinfo1.def: that file keeps its bytes",
       {{"VXDOORS.DAT", Example()},
        {"another", kOld},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/dorinfo1.def", "=> another"}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      {"a FIFO as dorinfo1.def refuses the creation",
       {{"VXDOORS.DAT", Example()},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/dorinfo1.def", kFifo}},
       kExample,
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF{door1/DORINFO1.DEF}: not a regular file (I/O "
       "code 5)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = kNoLinks}},
      // The other formats, the node and the lower-case names.
      {"every format, node 10",
       kBoardWithOld,
       kExample + " /N 10 /F DOOR.SYS chain.txt DorInfo",
       kReading + "Writing DORINFOA.DEF\r\nWriting DOOR.SYS\r\nWriting CHAIN.TXT\r\n" + kClosing,
       "",
       {{"door1/DORINFOA.DEF", ExampleDropFile()},
        {"door1/DOOR.SYS", ExampleDoorSys("10")},
        {"door1/CHAIN.TXT", ExampleChainTxt()}},
       0},
      {"DOOR.SYS alone leaves DORINFO1.DEF as it was",
       kBoardWithOld,
       kExample + " /F DOOR.SYS",
       kReading + "Writing DOOR.SYS\r\n" + kClosing,
       "",
       {{"door1/DOOR.SYS", ExampleDoorSys()}},
       0},
      {"node 35 names DORINFOZ.DEF",
       kBoard,
       kExample + " /N 35",
       kReading + "Writing DORINFOZ.DEF\r\n" + kClosing,
       "",
       {{"door1/DORINFOZ.DEF", ExampleDropFile()}},
       0},
      {"lower-case names, the node letter upper case",
       kBoard,
       kExample + " /L /N 10 /F DORINFO DOOR.SYS CHAIN.TXT",
       kReading + "Writing DORINFOA.DEF\r\nWriting DOOR.SYS\r\nWriting CHAIN.TXT\r\n" + kClosing,
       "",
       {{"door1/dorinfoA.def", ExampleDropFile()},
        {"door1/door.sys", ExampleDoorSys("10")},
        {"door1/chain.txt", ExampleChainTxt()}},
       0,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = "DOS has no letter case: /L changes nothing"}},
      {"/L with an old upper-case DORINFO1.DEF: both names hold the new bytes",
       kBoardWithOld,
       kExample + " /L",
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       {.hosts = Hosts::kLinuxOnly, .why_one_host = "DOS has no letter case: /L changes nothing"}},
      {"/L with a read-only DORINFO1.DEF: the reason names the lower-case file",
       kBoardWithOld,
       kExample + " /L",
       kNotCreated,
       "vxdorcnv: cannot create DOOR1\\dorinfo1.def{door1/dorinfo1.def}: read-only (I/O code 5)",
       {},
       3,
       {.hosts = Hosts::kLinuxOnly,
        .why_one_host = "DOS has no letter case: /L changes nothing",
        .set = {{"door1/DORINFO1.DEF", 0444}}}},
      {"/L changes nothing under DOS",
       kBoard,
       kExample + " /L /F DORINFO DOOR.SYS",
       kReading + kWriting + "Writing DOOR.SYS\r\n" + kClosing,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}, {"door1/DOOR.SYS", ExampleDoorSys()}},
       0,
       {.hosts = Hosts::kDosOnly, .why_one_host = "only DOS names have no letter case"}},
      {"fatal error 4: minutes that are no number, with DOOR.SYS asked for",
       {{"VXDOORS.DAT", ExampleWithLine(7, "45min")}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       kExample + " /F DORINFO DOOR.SYS",
       kFatal4,
       "vxdorcnv: VXDOORS.DAT line 7, the minutes left, is not a number",
       {},
       4},
      {"fatal error 3 at the second file: the first is not put in place either",
       {{"VXDOORS.DAT", Example()},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/DOOR.SYS/", ""}},
       kExample + " /F DORINFO DOOR.SYS",
       kReading + kWriting + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       "vxdorcnv: cannot create DOOR1\\DOOR.SYS{door1/DOOR.SYS}: not a regular file (I/O code 5)",
       {},
       3},
      // What neither DOS nor DOSBox does for the program: handles 3 and 4 (AUX and PRN) may be
      // free, DOSBox's own unique names are taken in turn every session and truncate what they
      // meet, a shell cuts a long line to fit the command tail, and DOS may give too little
      // memory or be too old to answer "fail".
      {"handles 3 and 4 closed: the new file gets 4 and takes its name",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.launch = {.closed = {3, 4}}}},
      {"files under the names DOSBox's unique names take first are never touched",
       {{"VXDOORS.DAT", Example()},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld},
        {"door1/NWLRBBMQ", "planted first\r\n"},
        {"door1/WKKYHIDD", "planted second\r\n"}},
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.first_in_session = true}},
      {"a command tail of 125 bytes is whole",
       kBoard,
       kExample + std::string(125 - kExample.size(), ' '),
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kDosOnly, .why_one_host = kTailLimit}},
      {"a command tail of 126 bytes may have been cut: nothing is read",
       kBoardWithOld,
       kExample + std::string(126 - kExample.size(), ' '),
       kCutTail,
       kCutReason,
       {},
       5,
       {.hosts = Hosts::kDosOnly, .why_one_host = kTailLimit}},
      {"a command tail of 127 bytes cut inside /P door12: nothing is read",
       kDoors,
       kCut127,
       kCutTail,
       kCutReason,
       {},
       5,
       {.hosts = Hosts::kDosOnly, .why_one_host = kTailLimit}},
      {"a command tail of 127 bytes completed by CMDLINE",
       kDoors,
       kCut127,
       kConverted,
       "",
       {{"door12/DORINFO1.DEF", DropFileWithLine(1, kLongBoard)}},
       0,
       {.hosts = Hosts::kDosOnly,
        .why_one_host = kTailLimit,
        .dos_environment = {"CMDLINE=D:\\VXDORCNV.COM" + kWhole}}},
      {"a CMDLINE that does not begin with the tail's words is not taken",
       kDoors,
       kCut127,
       kCutTail,
       kCutReason,
       {},
       5,
       {.hosts = Hosts::kDosOnly,
        .why_one_host = kTailLimit,
        .dos_environment = {"CMDLINE=VXDORCNV /P door1 /B Harbor Light BBS /S Dana Reyes"}}},
      {"too little memory: status 200 before anything is touched",
       kBoardWithOld,
       kExample,
       "VXDORCNV needs {KiB} KB of memory.\r\n",
       "",
       {},
       200,
       {.hosts = Hosts::kDosOnly,
        .why_one_host = "a Linux process gets the memory it asks for",
        .launch = {.little_memory = true}}},
      {"DOS 3.0: status 200 before anything is touched",
       kBoardWithOld,
       kExample,
       "VXDORCNV needs DOS 3.1 or later.\r\n",
       "",
       {},
       200,
       {.hosts = Hosts::kDosOnly, .why_one_host = kDosVersion, .dos_version = "3 0"}},
      {"DOS 3.10 serves",
       kBoardWithOld,
       kExample,
       kConverted,
       "",
       kReplaced,
       0,
       {.hosts = Hosts::kDosOnly, .why_one_host = kDosVersion, .dos_version = "3 10"}},
  };
  // No host here can show, so the table has no case for: Ctrl-Break or Ctrl-C under DOS (a
  // headless DOSBox takes no keys), a failing device and its code 150 to 181 (DOSBox's drives
  // never call the critical-error handler), the Abort that DOS before 3.1 makes of "fail"
  // (DOSBox's VER SET changes only the version it reports), and the 386 check (DOSBox emulates
  // nothing older). A full disk under DOS and the attributes of a FAT drive need drives of
  // their own: tests/cli/dos_cli_test.cc shows them. The Linux signals have a test of their own
  // in tests/cli/cli_test.cc.
  return cases;
}

}  // namespace cli
