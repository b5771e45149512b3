// The real executable, run in a temporary directory: arguments, files before, standard output,
// standard error, files after and exit status.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/whole_program_cases.h"
#include "support/console_lines.h"

namespace {

using support::kClosing;
using support::kHalting;
using support::kHint;
using support::kReading;
using support::kWriting;
using Files = std::map<std::string, std::string>;  // path → bytes; a path ending in "/" is a dir

const std::string kOld = "old drop file\r\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string& Example() {
  static const std::string bytes = ReadFile(VXDORCNV_SOURCE_DIR "/examples/board/VXDOORS.DAT");
  return bytes;
}
const std::string& ExampleDropFile() {
  static const std::string bytes =
      ReadFile(VXDORCNV_SOURCE_DIR "/examples/board/door1/DORINFO1.DEF");
  return bytes;
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxdorcnv-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void Lay(const Files& files) {
    for (const auto& [path, bytes] : files) {
      std::string full = root_ + "/" + path;
      if (path.back() == '/') {
        ASSERT_EQ(mkdir(full.c_str(), 0755), 0) << path;
      } else {
        std::ofstream(full, std::ios::binary) << bytes;
      }
    }
  }

  Files Found(const std::string& directory = "") const {
    Files files;
    std::string full = root_ + "/" + directory;
    DIR* dir = opendir(full.c_str());
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = directory + name;
      if (entry->d_type == DT_DIR) {
        files[path + "/"] = "";
        Files inner = Found(path + "/");
        files.insert(inner.begin(), inner.end());
      } else {
        files[path] = ReadFile(root_ + "/" + path);
      }
    }
    closedir(dir);
    return files;
  }

  // Starts the converter in the temporary directory with stdout on out_fd, and stderr on err_fd
  // unless it is -1.
  pid_t Start(const std::vector<std::string>& arguments, int out_fd,
              const std::vector<std::string>& environment = {}, int err_fd = -1) {
    std::vector<std::string> env = environment;
    env.push_back("PATH=/usr/bin:/bin");
    // A cross build's program starts through the emulator, whose words come first.
    static constexpr const char* kEmulator[] = {VXDORCNV_EMULATOR};
    std::vector<char*> argv;
    for (const char* word : kEmulator)
      if (*word != '\0') argv.push_back(const_cast<char*>(word));
    argv.push_back(const_cast<char*>(VXDORCNV_BINARY));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : env) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return WEXITSTATUS(status);
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // With shared, standard error goes to the same file as standard output, and out holds both.
  Result Run(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}, bool shared = false) {
    std::string out_path = root_ + "/../" + root_.substr(5) + ".out";
    std::string err_path = root_ + "/../" + root_.substr(5) + ".err";
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = shared ? out : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(out, 0);
    EXPECT_GE(err, 0);
    int status = Wait(Start(arguments, out, environment, err));
    close(out);
    if (!shared) close(err);
    Result result{status, ReadFile(out_path), shared ? "" : ReadFile(err_path)};
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
  }

  std::string root_;
};

TEST_F(CliTest, ConvertsAndFailsAsTheRulesSay) {
  const std::vector<std::string> example = {"/P",  "door1", "/B",   "Harbor", "Light",
                                            "BBS", "/S",    "Dana", "Reyes"};
  std::string level_no_number = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n12abc\r\n";
  std::string long_directory(68, 'x');
  std::string long_target = std::string(68, 'X') + "\\DORINFO1.DEF";
  std::string ten_lines = Example();
  for (std::size_t end = 0, line = 0; line < 10; ++line) {
    end = ten_lines.find("\r\n", end) + 2;
    if (line == 9) ten_lines.resize(end);
  }
  struct Case {
    const char* label;
    Files before;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string out;
    Files after;  // only the paths that changed or appeared
    int status;
    std::string err = "";  // standard error
  } cases[] = {
      {"the shipped example",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       example,
       {},
       kReading + kWriting + kClosing,
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0},
      {"one argument holding blanks",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       {"/P door1 /B Harbor Light BBS", "/S", "Dana Reyes"},
       {},
       kReading + kWriting + kClosing,
       {{"door1/DORINFO1.DEF", ExampleDropFile()}},
       0},
      {"an existing drop file in other letter case is replaced",
       {{"vxdoors.dat", Example()}, {"door1/", ""}, {"door1/dorinfo1.def", kOld}},
       example,
       {},
       kReading + kWriting + kClosing,
       {{"door1/dorinfo1.def", ExampleDropFile()}},
       0},
      {"empty command line",
       {{"VXDOORS.DAT", Example()}},
       {},
       {},
       kHint + kReading + kWriting + kClosing,
       {{"DORINFO1.DEF",
         "VORTALUX Bulletin Board System\r\n\r\n\r\n" + ExampleDropFile().substr(31)}},
       0},
      {"a DOS drive",
       {{"VXDOORS.DAT", Example()}, {"dos/", ""}, {"dos/vx/", ""}, {"dos/vx/door1/", ""}},
       {"/P", "C:\\VX\\DOOR1", "/B", "Harbor", "Light", "BBS", "/S", "Dana", "Reyes"},
       {"VXDORCNV_DRIVE_C=@/dos"},
       kReading + kWriting + kClosing,
       {{"dos/vx/door1/DORINFO1.DEF", ExampleDropFile()}},
       0},
      {"a DOS drive without its variable",
       {{"VXDOORS.DAT", Example()}},
       {"/P", "C:\\VX\\DOOR1", "/B", "B", "/S", "D", "R"},
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3,
       "vxdorcnv: cannot create C:\\VX\\DOOR1\\DORINFO1.DEF: drive C: has no VXDORCNV_DRIVE_C (I/O "
       "code 3)\n"},
      {"the exact default board name calls for the hint",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}},
       {"/P", "door1", "/B", "VORTALUX", "Bulletin", "Board", "System", "/S", "Dana", "Reyes"},
       {},
       kHint + kReading + kWriting + kClosing,
       {{"door1/DORINFO1.DEF",
         "VORTALUX Bulletin Board System\r\n" + ExampleDropFile().substr(18)}},
       0},
      {"VXDOORS.DAT only in the drop directory",
       {{"door1/", ""}, {"door1/VXDOORS.DAT", Example()}, {"door1/DORINFO1.DEF", kOld}},
       example,
       {},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       {},
       1,
       "vxdorcnv: cannot open VXDOORS.DAT: file not found (I/O code 2)\n"},
      {"VXDOORS.DAT is a directory",
       {{"VXDOORS.DAT/", ""}, {"door1/", ""}},
       example,
       {},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       {},
       1,
       "vxdorcnv: cannot open VXDOORS.DAT: access denied (I/O code 5)\n"},
      {"missing drop directory",
       {{"VXDOORS.DAT", Example()}},
       example,
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (DOOR1/DORINFO1.DEF): file not found (I/O code "
       "2)\n"},
      {"security level no number",
       {{"VXDOORS.DAT", level_no_number}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       example,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       {},
       4,
       "vxdorcnv: VXDOORS.DAT line 11, the security level, is not a number (I/O code 106)\n"},
      {"VXDOORS.DAT cut off before line 11",
       {{"VXDOORS.DAT", ten_lines}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       example,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       {},
       4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level\n"},
      {"VXDOORS.DAT with LF line ends",
       {{"VXDOORS.DAT", "1\nJohn Smith\n3\nJohn\n2400\n1\n45\n8\n9\n10\n10\n"}, {"door1/", ""}},
       example,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       {},
       4,
       "vxdorcnv: VXDOORS.DAT ends before line 11, the security level\n"},
      {"target name over 79 characters",
       {{"VXDOORS.DAT", Example()}, {long_directory + "/", ""}},
       {"/P", long_directory, "/B", "B", "/S", "D", "R"},
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3,
       "vxdorcnv: cannot create " + long_target + " (" + long_directory +
           "/DORINFO1.DEF): name longer than 79 characters (I/O code 3)\n"},
      {"drop file name is a directory",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF/", ""}},
       example,
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3,
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (door1/DORINFO1.DEF): access denied (I/O code "
       "5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    Lay(c.before);
    Files expected = Found();
    for (const auto& [path, bytes] : c.after) expected[path] = bytes;
    std::vector<std::string> environment = c.environment;
    for (std::string& variable : environment) {
      if (std::size_t at = variable.find('@'); at != std::string::npos)
        variable.replace(at, 1, root_);
    }
    Result result = Run(c.arguments, environment);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Found(), expected);
  }
}

TEST_F(CliTest, AFailedConsoleWriteEndsTheRunWithItsNumber) {
  Lay({{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}});
  std::vector<std::string> example = {"/P", "door1", "/B", "B", "/S", "D", "R"};

  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(Wait(Start(example, full)), 101);
  close(full);

  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);  // nobody reads: the first line meets a closed pipe
  EXPECT_EQ(Wait(Start(example, ends[1])), 160);
  close(ends[1]);

  // The first console line fails before anything is created: the old file stays.
  EXPECT_EQ(ReadFile(root_ + "/door1/DORINFO1.DEF"), kOld);
  EXPECT_EQ(Found().size(), 3u);
}

// stdout is a pipe with room for the first line only, so the run waits in its second line, with
// the new drop file created and unfinished. Whatever ends the run then, an interrupt or the
// console's reader going away, must remove that file and leave the old one.
TEST_F(CliTest, ARunStoppedWithItsDropFileUnfinishedLeavesTheOldOne) {
  struct Case {
    const char* label;
    int signal;  // 0: the console's reader goes away instead
    int status;
  } cases[] = {
      {"SIGINT", SIGINT, 255},
      {"SIGTERM", SIGTERM, 255},
      {"SIGHUP", SIGHUP, 255},
      {"a closed console", 0, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    Lay({{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}});
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    int capacity = fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_GE(capacity, 4096);
    std::string filler(static_cast<std::size_t>(capacity) - kReading.size(), 'f');
    ASSERT_EQ(write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    pid_t pid = Start({"/P", "door1", "/B", "B", "/S", "D", "R"}, ends[1]);
    close(ends[1]);
    // Wait until the unfinished file is there.
    for (int tries = 0; tries < 500 && Found("door1/").size() < 2; ++tries) usleep(10000);
    EXPECT_EQ(Found("door1/").size(), 2u);
    if (c.signal != 0) {
      kill(pid, c.signal);
    } else {
      close(ends[0]);
    }
    EXPECT_EQ(Wait(pid), c.status);
    if (c.signal != 0) {
      std::string out;
      char buffer[8192];
      for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
      close(ends[0]);
      EXPECT_EQ(out, filler + kReading);
    }
    EXPECT_EQ(Found("door1/"), (Files{{"door1/DORINFO1.DEF", kOld}}));
  }
}

// The table that VXDORCNV.COM runs under DOSBox too.
TEST_F(CliTest, RunsTheWholeProgramTable) {
  // Where the Linux host still names the cause otherwise than DOS does.
  static const std::map<std::string, std::string> kLinuxWords = {
      {"fatal error 3: the drop directory is missing",
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (DOOR1/DORINFO1.DEF): file not found "
       "(I/O code 2)\n"},
      {"fatal error 3: DORINFO1.DEF is a directory",
       "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (door1/DORINFO1.DEF): access denied "
       "(I/O code 5)\n"},
  };
  for (const cli::WholeProgramCase& c : cli::WholeProgramCases()) {
    if (c.hosts == cli::Hosts::kDosOnly) continue;
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    Lay(c.before);
    Files expected = Found();
    for (const auto& [path, bytes] : c.after) expected[path] = bytes;
    std::vector<std::string> environment = c.environment;
    for (std::string& variable : environment) {
      if (std::size_t at = variable.find('@'); at != std::string::npos)
        variable.replace(at, 1, root_);
    }
    // The blanks of the command text separate the arguments; every other byte stays in them.
    std::vector<std::string> arguments;
    std::stringstream words(c.command);
    for (std::string word; std::getline(words, word, ' ');) {
      if (!word.empty()) arguments.push_back(word);
    }
    Result result = Run(arguments, environment);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    auto own = kLinuxWords.find(c.label);
    EXPECT_EQ(result.err, own != kLinuxWords.end() ? own->second : cli::ErrorLine(c, true, "\n"));
    EXPECT_EQ(Found(), expected);
  }
}

// With both streams on one file, the reason follows everything standard output got, also when
// that is a file that takes the console's lines only at the end.
TEST_F(CliTest, TheReasonComesAfterStandardOutput) {
  Lay({{"VXDOORS.DAT", Example()}});
  Result result = Run({"/P", "door1", "/B", "B", "/S", "D", "R"}, {}, true);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting +
                            "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (DOOR1/DORINFO1.DEF): "
                            "file not found (I/O code 2)\n");
}

// The help's example, pasted into a shell as it is printed, converts into the directory it names.
TEST_F(CliTest, TheHelpsExampleWorksInAShell) {
  Result help = Run({"--help"});
  ASSERT_EQ(help.status, 0);
  std::size_t at = help.out.find("VXDORCNV_DRIVE_C=/srv/dos ");
  ASSERT_NE(at, std::string::npos) << help.out;
  std::string line = help.out.substr(at, help.out.find("\r\n", at) - at);
  line.replace(0, std::string("VXDORCNV_DRIVE_C=/srv/dos").size(),
               "VXDORCNV_DRIVE_C='" + root_ + "/dos'");
  Lay({{"VXDOORS.DAT", Example()},
       {"dos/", ""},
       {"dos/doors/", ""},
       {"dos/doors/door1/", ""},
       {"bin/", ""},
       {"example.sh", line + "\n"}});
  // The shell finds the converter by its name; a cross build's starts through its emulator.
  std::string starter = "#!/bin/sh\nexec";
  static constexpr const char* kEmulator[] = {VXDORCNV_EMULATOR};
  for (const char* word : kEmulator)
    if (*word != '\0') starter += std::string(" '") + word + "'";
  starter += " '" VXDORCNV_BINARY "' \"$@\"\n";
  std::string wrapper = root_ + "/bin/vxdorcnv";
  std::ofstream(wrapper, std::ios::binary) << starter;
  ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
  std::string command = "cd '" + root_ + "' && env -i PATH='" + root_ +
                        "/bin':/usr/bin:/bin sh example.sh >example.out 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << line << "\n" << ReadFile(root_ + "/example.out");
  std::string written = ReadFile(root_ + "/dos/doors/door1/DORINFO1.DEF");
  EXPECT_EQ(written.substr(0, 19), "My BBS\r\nJo\r\nSysop\r\n");
}

}  // namespace
