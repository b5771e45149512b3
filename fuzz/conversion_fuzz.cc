// The whole conversion in process on the in-memory host: arbitrary command text and VXDOORS.DAT,
// optionally one failing request, and the rules every run must keep whatever it met.
//
// Input: [flags] [fault kind] [occurrence] [code] [taken] [read size]
//        [command text up to the first 0x00] [VXDOORS.DAT ...]
// flags: 1 an old drop file of each asked-for name is there, 2 the console is a disk file,
//        4 no VXDOORS.DAT, 8 a fault is injected. /N, /F and /L in the command text choose the
//        drop files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "run/conversion.h"
#include "support/command_words.h"
#include "support/fake_host.h"
#include "text/text_file.h"

namespace {

using support::Request;

// Names the broken rule before the abort, so that a finding says what it is.
#define Require(condition)                                                                     \
  ((condition) ? void()                                                                        \
               : (std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition), \
                  std::abort()))

constexpr std::string_view kOldTarget = "an older drop file\r\n";
constexpr std::string_view kDefaultBbsName = "VORTALUX Bulletin Board System";

constexpr std::string_view kUsage[] = {
    "Useage example:",
    "VXDORCNV /P C:\\VX\\DOOR1 /B Quillan Marsh's BBS /S Rolf Anvik",
    "         {Write where}  {Your BBS Name}        {Sysop Name}",
};
constexpr std::string_view kReading = "Reading VXDOORS.DAT";
constexpr std::string_view kWriting = "Writing ";  // then the drop file's upper-case name
constexpr std::string_view kClosing[] = {
    "Finished!",
    "Converted by vxdorcnv, from the vxdorcnv project.",
    "Call the vxdorcnv support BBS at (555) 555-0142, 2400 to 33600 bps.",
};
constexpr std::string_view kHalting = "Halting!\a";
// Status 5, by the kind of the bad word.
constexpr std::string_view kBadNode = "Bad node number!";
constexpr std::string_view kUnknownDropFile = "Unknown drop file!";
// By exit status 1 to 4.
constexpr std::string_view kFatal[] = {
    "VXDOORS.DAT not found!",
    "Unable to read VXDOORS.DAT!",
    "Unable to create DORINFO.DEF!",
    "An error occurred reading VXDOORS.DAT!",
};
constexpr std::string_view kSites[] = {"0001:0010", "0001:0011", "0001:0012", "0001:0020",
                                       "0001:0030", "0001:0031", "0001:0032", "0001:0040",
                                       "0001:0041", "0001:0042", "0002:0010", "0002:0011",
                                       "0002:0012", "0002:0020", "0003:0010"};

constexpr host::IoCode kFileCodes[] = {
    host::kFileNotFound,   host::kPathNotFound,   host::kTooManyOpenFiles, host::kAccessDenied,
    host::kDiskWriteError, host::kWriteProtected, host::kDriveNotReady,    host::kWriteFault,
    host::kReadFault,      host::kGeneralFailure};
// What a console write can really meet: a full disk, a hung-up or broken line, anything else.
constexpr host::IoCode kConsoleCodes[] = {host::kDiskWriteError, host::kWriteFault,
                                          host::kGeneralFailure};

std::string_view View(const text::ShortString& text) { return {text.Bytes(), text.Length()}; }

constexpr std::string_view kProgramLines[] = {
    kUsage[0],          kUsage[1],           kUsage[2], kReading,        kClosing[0], kClosing[1],
    kClosing[2],        kFatal[0],           kFatal[1], kFatal[2],       kFatal[3],   kHalting,
    "Writing DOOR.SYS", "Writing CHAIN.TXT", kBadNode,  kUnknownDropFile};

// DORINFOn.DEF's progress line, n the node's digit or letter.
bool IsDorinfoLine(std::string_view line) {
  if (line.size() != 20 || line.substr(0, 15) != "Writing DORINFO" || line.substr(16) != ".DEF") {
    return false;
  }
  char node = line[15];
  return (node >= '1' && node <= '9') || (node >= 'A' && node <= 'Z');
}

bool IsProgramLine(std::string_view line) {
  for (std::string_view known : kProgramLines) {
    if (line == known) return true;
  }
  return IsDorinfoLine(line);
}

bool IsPrefixOfProgramLine(std::string_view piece) {
  for (std::string_view known : kProgramLines) {
    std::string whole = std::string(known) + "\r\n";
    if (whole.compare(0, piece.size(), piece) == 0) return true;
  }
  std::string dorinfo = "Writing DORINFO1.DEF\r\n";
  if (piece.size() > 15 && piece.size() <= dorinfo.size()) dorinfo[15] = piece[15];
  return dorinfo.compare(0, piece.size(), piece) == 0;
}

// Splits text at CR LF; whatever follows the last CR LF is left in rest.
std::vector<std::string_view> Lines(std::string_view text, std::string_view& rest) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  rest = text;
  return lines;
}

bool Contains(const std::vector<std::string_view>& lines, std::string_view line) {
  for (std::string_view each : lines) {
    if (each == line) return true;
  }
  return false;
}

// count lines, each ended by CR LF and at most cut long, nothing else below them.
std::vector<std::string_view> RequireLines(std::string_view file, std::size_t count,
                                           std::size_t cut) {
  std::string_view rest;
  std::vector<std::string_view> lines = Lines(file, rest);
  Require(rest.empty());
  Require(lines.size() == count);
  for (std::string_view line : lines) {
    Require(line.size() <= cut);
    Require(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos);
  }
  return lines;
}

bool IsNumber(std::string_view text, long low, long high) {
  std::string digits(text);
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  return !digits.empty() && *end == '\0' && value >= low && value <= high;
}

// The fixed lines and the numbers as the layout has them; the rest is the caller's and the board's.
void RequireWholeDoorSys(std::string_view file, const run::Settings& settings) {
  std::vector<std::string_view> lines = RequireLines(file, 52, 77);
  // The colon goes with the rest of a port too long for the line.
  Require(lines[0].substr(0, 3) == "COM" && (lines[0].back() == ':' || lines[0].size() == 77));
  Require(lines[1] == lines[4] && IsNumber(lines[1], 0, 115200));
  Require(lines[2] == "8" && lines[3] == std::to_string(settings.Node));
  Require(IsNumber(lines[14], -32768, 32767));
  Require(lines[16].size() == 8 && lines[16] == lines[42]);
  Require(IsNumber(lines[18], 0, 546) &&
          lines[17] == std::to_string(std::stol(std::string(lines[18])) * 60));
  Require(lines[19] == "GR" && lines[25] == "1" && lines[30] == "32767" && lines[45] == "99");
  Require(lines[43].size() == 5 && lines[43] == lines[44]);
  Require(lines[51] == "0");
}

void RequireWholeChainTxt(std::string_view file, const run::Settings& settings) {
  std::vector<std::string_view> lines = RequireLines(file, 37, 77);
  Require(lines[0] == "1" && lines[1].size() <= 32 && lines[1] == lines[2]);
  Require(lines[7].size() == 8 && IsNumber(lines[10], -32768, 32767));
  Require(lines[14] == "0" || lines[14] == "1");
  Require(IsNumber(lines[15], 0, 32760) && std::stol(std::string(lines[15])) % 60 == 0);
  Require(lines[19] == (lines[14] == "0" ? std::string_view("KB") : lines[30]));
  Require(IsNumber(lines[30], 0, 115200));
  Require(lines[21] == View(settings.BbsName).substr(0, 77) && lines[22].size() <= 12);
  Require(IsNumber(lines[23], 0, 86399) && lines[29] == "8N1" && lines[36] == "0");
}

// Twelve lines, each ended by CR LF, nothing else below them, and the fixed ones as they must be.
void RequireWholeDropFile(std::string_view file, const run::Settings& settings) {
  std::string_view rest;
  std::vector<std::string_view> lines = Lines(file, rest);
  Require(rest.empty());
  Require(lines.size() == 12);
  for (std::string_view line : lines) {
    Require(line.size() <= 255);
    Require(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos);
  }
  Require(lines[0] == View(settings.BbsName));
  Require(lines[1] == View(settings.SysopFirstName));
  Require(lines[2] == View(settings.SysopLastName));
  Require(lines[3].substr(0, 3) == "COM");
  // Both suffixes are cut off when the speed line already fills the 255 bytes.
  Require(lines[4].size() == 255 ||
          (lines[4].size() >= 11 && lines[4].substr(lines[4].size() - 11) == " BAUD,N,8,1"));
  Require(lines[5] == " 0");
  Require(lines[8].empty());
  Require(lines[9] == " 1");
  std::string level(lines[10]);
  char* end = nullptr;
  long value = std::strtol(level.c_str(), &end, 10);
  Require(!level.empty() && *end == '\0' && value >= -32768 && value <= 32767);
  // Minutes of one or two digits are right-aligned in three.
  Require(lines[11].size() != 1 && lines[11].size() != 2);
}

bool IsHelpOrVersion(const run::CommandText& command) {
  if (support::ArgumentCount(command) != 1) return false;
  text::ShortString first = support::Argument(command, 1);
  std::string_view word = View(first);
  return word == "--help" || word == "-h" || word == "/?" || word == "--version";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto take = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  std::uint8_t flags = take();
  std::uint8_t fault_kind = take();
  int occurrence = take() % 8 + 1;
  std::uint8_t code_index = take();
  std::size_t taken = take();
  std::uint8_t read_size = take();

  const char* rest = reinterpret_cast<const char*>(data) + at;
  std::string_view remaining(rest, size - at);
  std::size_t nul = remaining.find('\0');
  std::string command_bytes(remaining.substr(0, nul));
  std::string source_bytes(nul == std::string_view::npos ? "" : remaining.substr(nul + 1));
  run::CommandText command(command_bytes.data(), command_bytes.size());

  // The settings as the run will see them, for the target's name and the lines that show them.
  run::Settings settings;
  settings.BbsName = "VORTALUX Bulletin Board System";
  run::ParseSwitches(command, settings);
  // The drop files asked for, in the order they are made.
  struct Target {
    std::string name;
    void (*require_whole)(std::string_view, const run::Settings&);
  };
  std::vector<Target> targets;
  const char* const kNames[] = {"DORINFO1.DEF", "DOOR.SYS", "CHAIN.TXT"};
  void (*const kRequires[])(std::string_view, const run::Settings&) = {
      RequireWholeDropFile, RequireWholeDoorSys, RequireWholeChainTxt};
  for (int i = 0; i < 3; ++i) {
    if ((settings.Formats & (1 << i)) == 0) continue;
    std::string name = kNames[i];
    for (char& c : name) {
      if (settings.LowerCaseNames && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (i == 0)
      name[7] =
          static_cast<char>(settings.Node < 10 ? '0' + settings.Node : 'A' + settings.Node - 10);
    targets.push_back({std::string(View(settings.DropDirectory)) + name, kRequires[i]});
  }

  support::FakeHost fake;
  bool old_target = flags & 1;
  fake.console_kind = flags & 2 ? host::FileKind::kDisk : host::FileKind::kDevice;
  if (!(flags & 4)) fake.files["VXDOORS.DAT"] = source_bytes;
  if (old_target) {
    for (const Target& target : targets) fake.files[target.name] = std::string(kOldTarget);
  }
  if (read_size > 0) fake.read_sizes.push_back(read_size % text::kTextFileBuffer + 1);
  bool faulty = flags & 8;
  auto request = static_cast<Request>(fault_kind % 7);
  host::IoCode code = request == Request::kConsoleWrite
                          ? kConsoleCodes[code_index % std::size(kConsoleCodes)]
                          : kFileCodes[code_index % std::size(kFileCodes)];
  if (faulty) fake.faults.push_back({request, occurrence, code, taken});

  text::TakeIoResult();
  int status = fake.RunUntilEnd([&] { run::RunConversion(command); });
  bool fired = faulty && fake.Count(request) >= occurrence;
  // The first close is the source's, whose answer the run rightly ignores.
  bool mattered = fired && !(request == Request::kClose && occurrence == 1);

  // Only the program's own files, and each drop file the old one or a whole new one; the new
  // ones are the first in their order, none or all of them unless a placing failed.
  for (const auto& [name, bytes] : fake.files) {
    bool known = name == "VXDOORS.DAT";
    for (const Target& target : targets) known = known || name == target.name;
    Require(known);
  }
  Require(fake.files.count("VXDOORS.DAT") == (flags & 4 ? 0u : 1u));
  std::size_t replaced_count = 0;
  for (const Target& target : targets) {
    auto found = fake.files.find(target.name);
    bool now_new = found != fake.files.end() && found->second != kOldTarget;
    if (found != fake.files.end() && !now_new) Require(old_target);
    if (now_new) {
      Require(replaced_count == static_cast<std::size_t>(&target - targets.data()));
      target.require_whole(found->second, settings);
      ++replaced_count;
    }
  }
  bool replaced = replaced_count == targets.size() && !targets.empty();
  bool placing_failed = fired && request == Request::kPlace;
  Require(replaced_count == 0 || replaced || placing_failed);
  // A created file neither closed nor removed at the end of the process would stay behind on a
  // real disk; the source was closed before the target was created, so any handle left open
  // then is the target's.
  if (fake.Count(Request::kCreate) > 0) {
    Require(fake.OpenHandles() == 0 || fake.unfinished_removed > 0);
  }

  // One line on standard error exactly when the run failed, telling what failed.
  std::string_view errors = fake.error_output;
  if (status == 0) {
    Require(errors.empty());
  } else {
    Require(errors.size() > 10 && errors.substr(0, 10) == "vxdorcnv: " &&
            errors.find('\n') == errors.size() - 1);
    bool console = errors.find("cannot write standard output: ") == 10;
    Require(console == (status >= 100));
    if (console) {
      Require(errors.substr(errors.size() - 2 - std::to_string(status).size()) ==
              std::to_string(status) + ")\n");
    }
  }

  std::string_view partial;
  std::vector<std::string_view> lines = Lines(fake.console, partial);
  bool help = IsHelpOrVersion(command);

  if (status >= 100) {
    // A run-time error: only a failed console write stops the run this way, with its own code.
    Require(fired && request == Request::kConsoleWrite && status == code);
    // The report ends the console, right after whatever part of a line got out before.
    std::string_view console = fake.console;
    Require(console.size() >= 33 && console.substr(console.size() - 2) == "\r\n");
    std::string_view report = console.substr(console.size() - 33, 31);
    Require(report.substr(0, 14) == "Runtime error " &&
            report.substr(14, 3) == std::to_string(status) && report.substr(17, 4) == " at " &&
            report.substr(30) == ".");
    std::string_view where = report.substr(21, 9);
    bool known_site = help && where == "0004:0010";
    for (std::string_view site : kSites) known_site = known_site || where == site;
    Require(known_site);
    // What went out before the report: whole lines of the program, then perhaps a piece of one.
    std::string_view before = console.substr(0, console.size() - 33);
    std::vector<std::string_view> earlier = Lines(before, partial);
    if (!help) {
      for (std::string_view line : earlier) Require(IsProgramLine(line));
      Require(IsPrefixOfProgramLine(partial));
    }
    return 0;
  }

  Require(partial.empty());
  if (help) {
    Require(status == 0 && !replaced);
    return 0;
  }
  for (std::string_view line : lines) Require(IsProgramLine(line));

  // A command line that cannot be used is refused before anything else is printed or asked for.
  if (settings.Bad.kind != run::BadWord::Kind::kNone) {
    Require(status == 5);
    Require(lines.size() == 2 && lines[1] == kHalting);
    Require(lines[0] ==
            (settings.Bad.kind == run::BadWord::Kind::kNode ? kBadNode : kUnknownDropFile));
    Require(fake.Count(Request::kOpen) == 0 && fake.Count(Request::kCreate) == 0);
    Require(!replaced);
    return 0;
  }

  bool hint_called_for =
      settings.SysopFirstName.Length() == 0 || settings.SysopLastName.Length() == 0 ||
      settings.DropDirectory.Length() == 0 || View(settings.BbsName) == kDefaultBbsName;
  Require(Contains(lines, kUsage[0]) == hint_called_for);

  if (status == 0) {
    Require(replaced);
    std::size_t written = targets.size();
    Require(lines.size() >= 4 + written);
    Require(lines[lines.size() - 4 - written] == kReading);
    for (std::size_t i = 0; i < written; ++i) {
      std::string_view line = lines[lines.size() - 3 - written + i];
      std::string name = targets[i].name.substr(settings.DropDirectory.Length());
      for (char& c : name) c = text::UpperCaseChar(c);
      Require(line.substr(0, kWriting.size()) == kWriting && line.substr(kWriting.size()) == name);
    }
    for (int i = 0; i < 3; ++i) Require(lines[lines.size() - 3 + i] == kClosing[i]);
    Require(!mattered);
    return 0;
  }

  Require(status >= 1 && status <= 4);
  Require(replaced_count == 0 || placing_failed);
  Require(lines.size() >= 2 && lines.back() == kHalting);
  Require(lines[lines.size() - 2] == kFatal[status - 1]);
  Require(Contains(lines, kReading) == (status != 1));
  Require(!Contains(lines, kClosing[0]));
  if (mattered) {
    switch (request) {
      case Request::kOpen:
        Require(status == 1);
        break;
      case Request::kRead:
        Require(status == 4);
        break;
      case Request::kCreate:
      case Request::kWrite:
      case Request::kClose:
      case Request::kPlace:
        Require(status == 3);
        break;
      case Request::kConsoleWrite:
        Require(false);
    }
  } else {
    Require(status != 2);
    // No fault: either there is no source, a target's name is refused, or line 11 (or line 7
    // for DOOR.SYS and CHAIN.TXT) holds no number.
    Require(status != 1 || flags & 4);
    bool too_long = false;
    for (const Target& target : targets)
      too_long = too_long || target.name.size() > text::kMaxFileName;
    Require(status != 3 || too_long);
  }
  return 0;
}
