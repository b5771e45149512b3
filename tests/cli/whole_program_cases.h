#pragma once
// The whole-program cases that both executables run, each in a directory of its own: the Linux
// one (tests/cli/cli_test.cc) and VXDORCNV.COM under DOSBox (tests/cli/dos_cli_test.cc).

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/console_lines.h"

namespace cli {

using Files = std::map<std::string, std::string>;  // path → bytes; a path ending in "/" is a dir

enum class Hosts { kBoth, kLinuxOnly, kDosOnly };
enum class Console { kFile, kClosed };

struct WholeProgramCase {
  const char* label;
  Files before;
  // The command text, byte for byte: under DOS the command tail, on Linux the arguments that
  // its blanks separate.
  std::string command;
  std::string out;
  // The line on standard error without its line end; empty for none. A part in braces is the
  // host's own name for a file: the Linux host shows it in brackets, DOS has none (ErrorLine).
  std::string err;
  Files after;  // only the paths that changed or appeared
  int status;
  Hosts hosts = Hosts::kBoth;
  const char* why_one_host = nullptr;  // required unless hosts is kBoth
  // Linux only: variables of the environment; "@" stands for the case's directory.
  std::vector<std::string> environment = {};
  Console console = Console::kFile;
  // Where DOSBox shows a trait of its own rather than DOS's: what it is, and the whole
  // directory as DOSBox leaves it.
  const char* dosbox_trait = nullptr;
  Files dosbox_after = {};
};

// The line on standard error as a host tells it, with its line end: host_names for a host that
// names files otherwise than DOS does.
inline std::string ErrorLine(const WholeProgramCase& one, bool host_names, const char* line_end) {
  if (one.err.empty()) return "";
  std::string line = one.err;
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
      "Reads VXDOORS.DAT in the current directory and writes DORINFO1.DEF into the directory.\r\n"
      "  /P directory    where DORINFO1.DEF goes (default: the current directory)\r\n"
      "  /B board name   the board's name, up to the next switch\r\n"
      "  /S sysop name   the sysop's first and last name, up to the next switch\r\n"
      "Exit status: 0 converted, 1 to 4 a fatal error, 255 interrupted; any other number is the\r\n"
      "I/O code of a failed write to standard output. A failure's cause goes to standard "
      "error.\r\n";
  static const std::string kTail127 = kExample + std::string(127 - kExample.size() - 2, ' ') + " X";
  static const std::vector<WholeProgramCase> cases = {
      {"the shipped example",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0},
      {"an existing drop file is replaced",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0},
      {"an existing drop file in other letter case is replaced",
       {{"vxdoors.dat", Example()}, {"door1/", ""}, {"door1/dorinfo1.def", kOld}},
       kExample,
       kConverted,
       "",
       {{"door1/dorinfo1.def", ExampleDropFile()}},
       0,
       Hosts::kBoth,
       nullptr,
       {},
       Console::kFile,
       "DOSBox's rename gives the host file an upper-case name",
       {{"vxdoors.dat", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", ExampleDropFile()}}},
      {"an empty command text: the hint, and the drop file in the current directory",
       {{"VXDOORS.DAT", Example()}},
       "",
       kHint + kConverted,
       "",
       {{"DORINFO1.DEF",
         "VORTALUX Bulletin Board System\r\n\r\n\r\n" + ExampleDropFile().substr(31)}},
       0},
      {"no /B: the hint, and the default board name",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       " /P door1 /S Dana Reyes",
       kHint + kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(1, "VORTALUX Bulletin Board System")}},
       0},
      {"control bytes separate words like blanks",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       " /P\tdoor1\x01/B Harbor\x0bLight\x1c\x1f"
       "BBS /S Dana\x0c\x7fReyes\x1a",
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", DropFileWithLine(3, "\x7fReyes")}},
       0},
      {"a drive letter with no directory is the drive's current one",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       " /P C:door1 /B Harbor Light BBS /S Dana Reyes",
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0,
       Hosts::kBoth,
       nullptr,
       {"VXDORCNV_DRIVE_C=@"}},
      {"fatal error 1: VXDOORS.DAT only in the drop directory",
       {{"door1/", ""}, {"door1/VXDOORS.DAT", Example()}, {"door1/DORINFO1.DEF", kOld}},
       kExample,
       "VXDOORS.DAT not found!\r\n" + kHalting,
       "vxdorcnv: cannot open VXDOORS.DAT: file not found (I/O code 2)",
       {},
       1},
      {"fatal error 1: VXDOORS.DAT is a directory",
       {{"VXDOORS.DAT/", ""}, {"door1/", ""}},
       kExample,
       "VXDOORS.DAT not found!\r\n" + kHalting,
       "vxdorcnv: cannot open VXDOORS.DAT: access denied (I/O code 5)",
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
       {{"VXDOORS.DAT", Example()}},
       " /P " + std::string(68, 'x') + " /B B /S D R",
       kNotCreated,
       "vxdorcnv: cannot create " + std::string(68, 'X') + "\\DORINFO1.DEF{" +
           std::string(68, 'X') + "/DORINFO1.DEF}: name longer than 79 characters (I/O code 3)",
       {},
       3},
      {"fatal error 4: the security level is no number, the old drop file stays",
       {{"VXDOORS.DAT", ExampleWithLine(11, "12abc")},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       "vxdorcnv: VXDOORS.DAT line 11, the security level, is not a number (I/O code 106)",
       {},
       4},
      {"fatal error 4: VXDOORS.DAT ends before line 11, the old drop file stays",
       {{"VXDOORS.DAT", Example().substr(0, Example().find("\r\n10\r\n") + 2)},
        {"door1/", ""},
        {"door1/DORINFO1.DEF", kOld}},
       kExample,
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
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
      {"the help, with the host's own last lines: Linux",
       {},
       " --help",
       kHelp +
           "A DOS drive X: in the directory stands for $VXDORCNV_DRIVE_X; quote backslashes, "
           "e.g.\r\n"
           "  VXDORCNV_DRIVE_C=/srv/dos vxdorcnv /P 'C:\\DOORS\\DOOR1' /B My BBS /S Jo Sysop\r\n"
           "The manual page vxdorcnv(1) lists the I/O codes and what to do about each "
           "failure.\r\n",
       "",
       {},
       0,
       Hosts::kLinuxOnly,
       "the help's last lines are the host's own"},
      {"the help, with the host's own last lines: DOS",
       {},
       " /?",
       kHelp + "A drive and backslashes in the directory are DOS's own, e.g.\r\n"
               "  VXDORCNV /P C:\\DOORS\\DOOR1 /B My BBS /S Jo Sysop\r\n"
               "VXDORCNV.DOC lists the I/O codes and what to do about each failure.\r\n",
       "",
       {},
       0,
       Hosts::kDosOnly,
       "the help's last lines are the host's own"},
      {"a NUL in the command tail separates words",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       std::string(" /P door1\0/B Harbor Light BBS /S Dana Reyes", 43),
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0,
       Hosts::kDosOnly,
       "a Linux argument cannot hold a NUL byte"},
      {"a command tail of 127 bytes is taken as 126",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       kTail127,
       kConverted,
       "",
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0,
       Hosts::kDosOnly,
       "DOS keeps at most 126 bytes of a command tail; Linux takes the X as a word"},
      {"a closed standard output ends the run with 103, told on standard error only",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       kExample,
       "",
       "vxdorcnv: cannot write standard output: file not open (I/O code 103)",
       {},
       103,
       Hosts::kDosOnly,
       "until the Linux host holds a closed descriptor 1",
       {},
       Console::kClosed},
  };
  return cases;
}

}  // namespace cli
