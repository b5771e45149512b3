// VXDORCNV.COM under DOSBox: every case of the whole-program table that DOS can show, all in one
// headless DOSBox run. Each case has a directory of its own on drive C; drive D holds the
// programs, the command tails, and what each run printed and ended with, so that a case's own
// directory holds only its files.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "cli/whole_program_cases.h"

extern char** environ;

namespace {

using cli::Files;
using cli::WholeProgramCase;

// A guard against a DOSBox that never reaches its exit, not a measure of speed.
constexpr int kWatchdogSeconds = 120;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void Lay(const std::string& root, const Files& files) {
  for (const auto& [path, bytes] : files) {
    std::string full = root + "/" + path;
    if (path.back() == '/') {
      ASSERT_EQ(mkdir(full.c_str(), 0755), 0) << path;
    } else {
      WriteFile(full, bytes);
    }
  }
}

Files Found(const std::string& root, const std::string& directory = "") {
  Files files;
  DIR* dir = opendir((root + "/" + directory).c_str());
  if (dir == nullptr) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = directory + name;
    if (entry->d_type == DT_DIR) {
      files[path + "/"] = "";
      Files inner = Found(root, path + "/");
      files.insert(inner.begin(), inner.end());
    } else {
      files[path] = cli::ReadFile(root + "/" + path);
    }
  }
  closedir(dir);
  return files;
}

// Three digits, for names of 8.3 characters.
std::string Number(std::size_t n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The status the batch file found with its IF ERRORLEVEL chain; -1 when it wrote none.
int StatusIn(const std::string& path) {
  std::string text = cli::ReadFile(path);
  if (text.empty()) return -1;
  return std::atoi(text.c_str());
}

// IF ERRORLEVEL n holds for every status from n up, so the first that holds, from 255 down, is
// the status. DOSBox opens a redirection even when the IF before it fails, so each status jumps
// to a line of its own.
std::string StatusBatch() {
  std::string batch = "@ECHO OFF\r\n";
  for (int n = 255; n >= 0; --n) {
    batch += "IF ERRORLEVEL " + std::to_string(n) + " GOTO S" + std::to_string(n) + "\r\n";
  }
  for (int n = 255; n >= 0; --n) {
    batch += ":S" + std::to_string(n) + "\r\nECHO " + std::to_string(n) + " >%1\r\nGOTO END\r\n";
  }
  return batch + ":END\r\n";
}

const char kConfiguration[] =
    "[sdl]\nfullscreen=false\n"
    "[dosbox]\nmemsize=16\n"
    "[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[midi]\nmpu401=none\nmididevice=none\n";

class DosCliTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxdorcnv-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("DOSBox's drives are kept in %s\n", root_.c_str());
      return;
    }
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Runs the batch file in DOSBox with drive C and D mounted; false when the watchdog stopped it.
  bool RunDosBox() {
    WriteFile(root_ + "/dosbox.conf", kConfiguration);
    std::string mount_c = "mount c \"" + root_ + "/c\"";
    std::string mount_d = "mount d \"" + root_ + "/d\"";
    // Without CALL, DOSBox would never come back from the batch file to its exit.
    std::vector<std::string> arguments = {VXDORCNV_DOSBOX,
                                          "-conf",
                                          root_ + "/dosbox.conf",
                                          "-c",
                                          mount_c,
                                          "-c",
                                          mount_d,
                                          "-c",
                                          "C:",
                                          "-c",
                                          "CALL D:\\RUN.BAT",
                                          "-c",
                                          "exit"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // DOSBox writes its own settings under $HOME; it must not be the real one.
    std::vector<std::string> environment = {"HOME=" + root_, "SDL_VIDEODRIVER=dummy",
                                            "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = root_ + "/dosbox.log";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, VXDORCNV_DOSBOX, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return false;
    for (int tick = 0; tick < kWatchdogSeconds * 20; ++tick) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
  }

  std::string root_;
};

TEST_F(DosCliTest, RunsTheWholeProgramTable) {
  std::string c = root_ + "/c";
  std::string d = root_ + "/d";
  ASSERT_EQ(mkdir(c.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  WriteFile(d + "/VXDORCNV.COM", cli::ReadFile(VXDORCNV_COM));
  WriteFile(d + "/LAUNCH.COM", cli::ReadFile(VXDORCNV_LAUNCH_COM));
  WriteFile(d + "/STATUS.BAT", StatusBatch());

  std::vector<const WholeProgramCase*> cases;
  for (const WholeProgramCase& one : cli::WholeProgramCases()) {
    if (one.setup.hosts == cli::Hosts::kLinuxOnly) continue;
    // What DOS cannot do to a run must not be taken as done.
    const cli::Launch& launch = one.setup.launch;
    ASSERT_TRUE(!launch.as_nobody && !launch.as_root && !launch.no_file_size &&
                !launch.no_descriptors && !launch.ignore_hangup && one.setup.set.empty() &&
                one.setup.want.empty() && one.setup.arguments.empty())
        << one.label << ": a case with Linux-only setup must be kLinuxOnly";
    cases.push_back(&one);
  }
  std::string run = "@ECHO OFF\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const WholeProgramCase& one = *cases[i];
    std::string n = Number(i + 1);
    std::string directory = c + "/C" + n;
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    Lay(directory, one.before);
    WriteFile(d + "/T" + n + ".TXT", one.command);
    std::string mode = "N";
    for (int handle : one.setup.launch.closed) mode += static_cast<char>('0' + handle);
    run += "CD \\C" + n + "\r\n";
    run += "D:\\LAUNCH.COM " + mode + " D:\\T" + n + ".TXT D:\\E" + n +
           ".TXT D:\\VXDORCNV.COM >D:\\O" + n + ".TXT\r\n";
    run += "CALL D:\\STATUS.BAT D:\\S" + n + ".TXT\r\n";
  }
  WriteFile(d + "/RUN.BAT", run);

  std::time_t before = std::time(nullptr);
  ASSERT_TRUE(RunDosBox()) << "DOSBox did not end within " << kWatchdogSeconds << " s";
  std::time_t after = std::time(nullptr);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const WholeProgramCase& one = *cases[i];
    SCOPED_TRACE(one.label);
    std::string n = Number(i + 1);
    Files expected = one.before;
    for (const auto& [path, bytes] : one.after) expected[path] = bytes;
    if (one.setup.dosbox_trait != nullptr) expected = one.setup.dosbox_after;
    EXPECT_EQ(StatusIn(d + "/S" + n + ".TXT"), one.status);
    EXPECT_EQ(cli::ReadFile(d + "/O" + n + ".TXT"), one.out);
    EXPECT_EQ(cli::ReadFile(d + "/E" + n + ".TXT"), cli::ErrorLine(one, false, "\r\n"));
    Files found = Found(c + "/C" + n);
    EXPECT_EQ(found, cli::WithClock(expected, found, before, after));
  }
}

}  // namespace
