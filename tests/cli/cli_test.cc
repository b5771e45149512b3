// The real executable, run in a temporary directory: arguments, files before, standard output,
// files after and exit status.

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

  // Starts the converter in the temporary directory with stdout on out_fd.
  pid_t Start(const std::vector<std::string>& arguments, int out_fd,
              const std::vector<std::string>& environment = {}) {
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
  };

  Result Run(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}) {
    std::string out_path = root_ + "/../" + root_.substr(5) + ".out";
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(out, 0);
    int status = Wait(Start(arguments, out, environment));
    close(out);
    std::string bytes = ReadFile(out_path);
    unlink(out_path.c_str());
    return {status, bytes};
  }

  std::string root_;
};

TEST_F(CliTest, ConvertsAndFailsAsTheRulesSay) {
  const std::vector<std::string> example = {"/P",  "door1", "/B",   "Harbor", "Light",
                                            "BBS", "/S",    "Dana", "Reyes"};
  std::string level_no_number = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n12abc\r\n";
  std::string long_directory(68, 'x');
  struct Case {
    const char* label;
    Files before;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string out;
    Files after;  // only the paths that changed or appeared
    int status;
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
       3},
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
       1},
      {"VXDOORS.DAT is a directory",
       {{"VXDOORS.DAT/", ""}, {"door1/", ""}},
       example,
       {},
       "VXDOORS.DAT not found!\r\n" + kHalting,
       {},
       1},
      {"missing drop directory",
       {{"VXDOORS.DAT", Example()}},
       example,
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3},
      {"security level no number",
       {{"VXDOORS.DAT", level_no_number}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}},
       example,
       {},
       kReading + "An error occurred reading VXDOORS.DAT!\r\n" + kHalting,
       {},
       4},
      {"target name over 79 characters",
       {{"VXDOORS.DAT", Example()}, {long_directory + "/", ""}},
       {"/P", long_directory, "/B", "B", "/S", "D", "R"},
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3},
      {"drop file name is a directory",
       {{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF/", ""}},
       example,
       {},
       kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting,
       {},
       3},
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
    EXPECT_EQ(Found(), expected);
  }
}

}  // namespace
