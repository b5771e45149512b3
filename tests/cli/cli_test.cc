// The real executable, run in a temporary directory: arguments, files before, standard output,
// standard error, files after and exit status; and how it was started (closed standard handles,
// another user, limits, an ignored hangup).

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/whole_program_cases.h"
#include "support/console_lines.h"

namespace {

using cli::Example;
using cli::ExampleDropFile;
using cli::Files;
using cli::kFifo;
using cli::kNobody;
using cli::kUsers;
using cli::Launch;
using cli::Meta;
using cli::ReadFile;
using support::kClosing;
using support::kHalting;
using support::kHint;
using support::kReading;
using support::kWriting;

const std::string kOld = "old drop file\r\n";
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// A run killed by the watchdog ends with this status, which no case expects.
constexpr int kKilled = -1000;

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxdorcnv-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temporary_ = pattern;
    // Open to the user a case may run as; the board is inside, the console's file beside it.
    ASSERT_EQ(chmod(temporary_.c_str(), 0755), 0);
    root_ = temporary_ + "/board";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + temporary_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void Lay(const Files& files) {
    for (const auto& [path, bytes] : files) {
      std::string full = root_ + "/" + path;
      if (path.back() == '/') {
        ASSERT_EQ(mkdir(full.c_str(), 0755), 0) << path;
      } else if (bytes == kFifo) {
        ASSERT_EQ(mkfifo(full.c_str(), 0644), 0) << path;
      } else if (bytes.rfind("-> ", 0) == 0) {
        ASSERT_EQ(symlink(bytes.substr(3).c_str(), full.c_str()), 0) << path;
      } else if (bytes.rfind("=> ", 0) == 0) {
        ASSERT_EQ(link((root_ + "/" + bytes.substr(3)).c_str(), full.c_str()), 0) << path;
      } else {
        std::ofstream(full, std::ios::binary) << bytes;
      }
    }
  }

  void SetMeta(const std::vector<Meta>& metas) {
    for (const Meta& meta : metas) {
      std::string full = root_ + "/" + meta.path;
      ASSERT_EQ(lchown(full.c_str(), meta.uid, meta.gid), 0) << meta.path;
      ASSERT_EQ(chmod(full.c_str(), meta.mode), 0) << meta.path;
    }
  }

  void ExpectMeta(const std::vector<Meta>& metas) {
    for (const Meta& meta : metas) {
      struct stat status;
      ASSERT_EQ(lstat((root_ + "/" + meta.path).c_str(), &status), 0) << meta.path;
      EXPECT_TRUE(S_ISREG(status.st_mode)) << meta.path;
      EXPECT_EQ(status.st_mode & 07777, meta.mode) << meta.path;
      if (meta.uid != static_cast<uid_t>(-1)) {
        EXPECT_EQ(status.st_uid, meta.uid) << meta.path;
      }
      if (meta.gid != static_cast<gid_t>(-1)) {
        EXPECT_EQ(status.st_gid, meta.gid) << meta.path;
      }
    }
  }

  // The board directory as the kernel names it, links on the way resolved, as getcwd gives it.
  std::string RealRoot() const {
    char* real = realpath(root_.c_str(), nullptr);
    std::string path = real != nullptr ? real : root_;
    free(real);
    return path;
  }

  // Links and FIFOs are told by what they are, never followed or opened.
  Files Found(const std::string& directory = "") const {
    Files files;
    std::string full = root_ + "/" + directory;
    DIR* dir = opendir(full.c_str());
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = directory + name;
      struct stat status;
      lstat((root_ + "/" + path).c_str(), &status);
      if (S_ISDIR(status.st_mode)) {
        files[path + "/"] = "";
        Files inner = Found(path + "/");
        files.insert(inner.begin(), inner.end());
      } else if (S_ISFIFO(status.st_mode)) {
        files[path] = kFifo;
      } else if (S_ISLNK(status.st_mode)) {
        char target[4096];
        ssize_t length = readlink((root_ + "/" + path).c_str(), target, sizeof target);
        files[path] = "-> " + std::string(target, length > 0 ? length : 0);
      } else {
        files[path] = ReadFile(root_ + "/" + path);
      }
    }
    closedir(dir);
    return files;
  }

  // Starts the converter in the board directory with stdout on out_fd, stderr on err_fd unless it
  // is -1, as launch says. The child does only what is safe between fork and exec.
  pid_t Start(const std::vector<std::string>& arguments, int out_fd,
              const std::vector<std::string>& environment = {}, int err_fd = -1,
              const Launch& launch = {}) {
    std::vector<std::string> env = environment;
    env.push_back("PATH=/usr/bin:/bin");
    // A cross build's program starts through the emulator, whose words come first.
    static constexpr const char* kEmulator[] = {VXDORCNV_EMULATOR};
    std::vector<char*> argv;
    for (const char* word : kEmulator)
      if (*word != '\0') argv.push_back(const_cast<char*>(word));
    // The user nobody may not reach the build tree (a clone in a private directory): it runs a
    // copy beside the board, in the directory that is open to it.
    std::string program = VXDORCNV_BINARY;
    if (launch.as_nobody) {
      program = temporary_ + "/vxdorcnv";
      std::filesystem::copy_file(VXDORCNV_BINARY, program,
                                 std::filesystem::copy_options::overwrite_existing);
      EXPECT_EQ(chmod(program.c_str(), 0755), 0);
    }
    argv.push_back(program.data());
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : env) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* directory = root_.c_str();
    pid_t pid = fork();
    if (pid != 0) {
      EXPECT_GT(pid, 0);
      return pid;
    }
    if (chdir(directory) != 0 || dup2(out_fd, 1) != 1) _exit(126);
    if (err_fd >= 0 && dup2(err_fd, 2) != 2) _exit(126);
    int null = open("/dev/null", O_RDONLY);
    if (null != 0 && (dup2(null, 0) != 0 || close(null) != 0)) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
    }
    if (launch.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
    umask(022);
    // A core file would show among the files; the converter must prevent it itself, unless the
    // case lets a signal end it as it would.
    struct rlimit core;
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = launch.no_core_file ? 0 : core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    struct rlimit zero = {0, 0};
    if (launch.no_file_size && setrlimit(RLIMIT_FSIZE, &zero) != 0) _exit(126);
    if (launch.as_nobody &&
        (setgroups(1, &kUsers) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    for (int fd : launch.closed) close(fd);
    if (launch.no_descriptors && setrlimit(RLIMIT_NOFILE, &zero) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  // Whether the process holds a file that has no name in directory (which ends in "/"): one
  // created unnamed, which /proc shows as "directory#inode (deleted)".
  static bool HoldsUnnamedFile(pid_t pid, const std::string& directory) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    bool found = false;
    DIR* dir = opendir(fds.c_str());
    while (dir != nullptr && !found) {
      dirent* entry = readdir(dir);
      if (entry == nullptr) break;
      char target[4096];
      ssize_t length = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target);
      std::string path(target, length > 0 ? length : 0);
      found = path.rfind(directory + "#", 0) == 0 &&
              path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0;
    }
    if (dir != nullptr) closedir(dir);
    return found;
  }

  // The exit status, or minus the signal that ended the run. A guard, not a timing: a run that
  // has not ended after 10 s hangs, and is killed and counted as a failure.
  static int Wait(pid_t pid) {
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      if (waited == 1000) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the run hung and was killed after 10 s";
        return kKilled;
      }
      usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // With shared, standard error goes to the same file as standard output, and out holds both.
  Result Run(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}, bool shared = false,
             const Launch& launch = {}) {
    std::string out_path = temporary_ + "/out";
    std::string err_path = temporary_ + "/err";
    if (launch.console_pipe) {
      int out[2], err[2];
      EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
      EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
      pid_t pid = Start(arguments, out[1], environment, err[1], launch);
      close(out[1]);
      close(err[1]);
      // The pipes hold far more than a run prints.
      int status = Wait(pid);
      Result result{status, "", ""};
      char buffer[4096];
      for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        result.out.append(buffer, got);
      }
      for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;) {
        result.err.append(buffer, got);
      }
      close(out[0]);
      close(err[0]);
      return result;
    }
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(err, 0);
    int out = shared ? err : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(out, 0);
    int status = Wait(Start(arguments, out, environment, err, launch));
    if (!shared) close(out);
    close(err);
    Result result{status, ReadFile(shared ? err_path : out_path), shared ? "" : ReadFile(err_path)};
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
  }

  std::string temporary_;
  std::string root_;
};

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
// the new drop file created and unfinished (or, after_rename, with room for two lines, so that it
// waits in "Finished!" with the new file in place). Whatever ends the run then, a signal or the
// console's reader going away, must leave the old file or the whole new one and nothing else.
TEST_F(CliTest, ARunStoppedWithItsDropFileUnfinishedLeavesTheOldOne) {
  struct Case {
    const char* label;
    int signal;  // 0: the console's reader goes away instead
    int status;  // minus a signal: the run ended by that signal
    bool after_rename = false;
    bool ignore_hangup = false;
    bool dumps_core = false;  // its default action writes a core file, which is not the test's
  } cases[] = {
      {"SIGINT", SIGINT, 255},
      {"SIGTERM", SIGTERM, 255},
      {"SIGHUP", SIGHUP, 255},
      {"a closed console", 0, 160},
      // The other signals that end a process end it themselves, once the new file is gone, and
      // leave no core file.
      {"SIGQUIT", SIGQUIT, -SIGQUIT},
      {"SIGALRM", SIGALRM, -SIGALRM},
      {"SIGUSR1", SIGUSR1, -SIGUSR1},
      {"SIGUSR2", SIGUSR2, -SIGUSR2},
      {"SIGVTALRM", SIGVTALRM, -SIGVTALRM},
      {"SIGPROF", SIGPROF, -SIGPROF},
      {"SIGXCPU", SIGXCPU, -SIGXCPU},
      {"SIGPWR", SIGPWR, -SIGPWR},
      {"SIGIO", SIGIO, -SIGIO},
      {"SIGSTKFLT", SIGSTKFLT, -SIGSTKFLT},
      {"SIGRTMIN", SIGRTMIN, -SIGRTMIN},
      {"SIGRTMAX", SIGRTMAX, -SIGRTMAX},
      // Nor do the signals that no handler could serve: the new file has no name to leave.
      {"SIGKILL", SIGKILL, -SIGKILL},
      {"SIGABRT", SIGABRT, -SIGABRT, false, false, true},
      {"SIGSEGV", SIGSEGV, -SIGSEGV, false, false, true},
      {"SIGBUS", SIGBUS, -SIGBUS, false, false, true},
      {"SIGINT after the rename", SIGINT, 255, true},
      {"SIGQUIT after the rename", SIGQUIT, -SIGQUIT, true},
      // Ignored at start, as under nohup: the run goes on once the console is read.
      {"an ignored SIGHUP", SIGHUP, 0, false, true},
  };
  static constexpr const char* kEmulator[] = {VXDORCNV_EMULATOR};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // qemu-user keeps the host's last real-time signal for itself and never passes it on.
    if (c.signal == SIGRTMAX && *kEmulator[0] != '\0') {
      std::cout << "skipped under the emulator: " << c.label << "\n";
      continue;
    }
    // A sanitizer build's runtime takes SIGSEGV and SIGBUS itself and ends the run with 1.
    if ((c.signal == SIGSEGV || c.signal == SIGBUS) && kSanitized) {
      std::cout << "skipped in a sanitizer build: " << c.label << "\n";
      continue;
    }
    TearDown();
    SetUp();
    Lay({{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", kOld}});
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    int capacity = fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_GE(capacity, 4096);
    std::string printed = c.after_rename ? kReading + kWriting : kReading;
    std::string filler(static_cast<std::size_t>(capacity) - printed.size(), 'f');
    ASSERT_EQ(write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    Launch launch;
    launch.ignore_hangup = c.ignore_hangup;
    launch.no_core_file = c.dumps_core;
    pid_t pid = Start({"/P", "door1", "/B", "Harbor", "Light", "BBS", "/S", "Dana", "Reyes"},
                      ends[1], {}, -1, launch);
    close(ends[1]);
    // Wait until the unfinished file is there (unnamed, it shows only among the run's open
    // files), or the new one in place.
    auto ready = [&] {
      Files now = Found("door1/");
      if (!c.after_rename) return now.size() == 2 || HoldsUnnamedFile(pid, root_ + "/door1/");
      return now.size() == 1 && now.begin()->second != kOld;
    };
    for (int tries = 0; tries < 500 && !ready(); ++tries) usleep(10000);
    EXPECT_TRUE(ready());
    if (c.signal != 0) {
      kill(pid, c.signal);
    } else {
      close(ends[0]);
    }
    std::string out;
    if (c.signal != 0) {
      // Read only once the run has ended, unless the signal is ignored and reading lets it end.
      int status = c.ignore_hangup ? 0 : Wait(pid);
      char buffer[8192];
      for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
      close(ends[0]);
      if (c.ignore_hangup) status = Wait(pid);
      EXPECT_EQ(status, c.status);
    } else {
      EXPECT_EQ(Wait(pid), c.status);
    }
    std::string drop_file = c.status == 0 || c.after_rename ? ExampleDropFile() : kOld;
    if (c.signal != 0) {
      EXPECT_EQ(out, c.status == 0 ? filler + kReading + kWriting + kClosing : filler + printed);
    }
    EXPECT_EQ(
        Found(),
        (Files{{"VXDOORS.DAT", Example()}, {"door1/", ""}, {"door1/DORINFO1.DEF", drop_file}}));
  }
}

// The door directory is found once: swapped for a link to another directory while the run
// writes (as a user who may rename the entries beside it could do), it still gets the drop file,
// and the other directory gets nothing.
TEST_F(CliTest, ADoorDirectorySwappedDuringTheRunKeepsItsDropFile) {
  Lay({{"VXDOORS.DAT", Example()},
       {"door1/", ""},
       {"door1/DORINFO1.DEF", kOld},
       {"elsewhere/", ""}});
  // The console has room for the first line only: the run waits in its second, with the new
  // drop file created and unfinished.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  int capacity = fcntl(ends[1], F_SETPIPE_SZ, 4096);
  ASSERT_GE(capacity, 4096);
  std::string filler(static_cast<std::size_t>(capacity) - kReading.size(), 'f');
  ASSERT_EQ(write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  pid_t pid =
      Start({"/P", "door1", "/B", "Harbor", "Light", "BBS", "/S", "Dana", "Reyes"}, ends[1]);
  close(ends[1]);
  auto created = [&] {
    return Found("door1/").size() == 2 || HoldsUnnamedFile(pid, root_ + "/door1/");
  };
  for (int tries = 0; tries < 500 && !created(); ++tries) usleep(10000);
  ASSERT_TRUE(created());
  ASSERT_EQ(rename((root_ + "/door1").c_str(), (root_ + "/door1.away").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", (root_ + "/door1").c_str()), 0);
  std::string out;
  char buffer[8192];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  close(ends[0]);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(out, filler + kReading + kWriting + kClosing);
  EXPECT_EQ(Found(), (Files{{"VXDOORS.DAT", Example()},
                            {"door1", "-> elsewhere"},
                            {"door1.away/", ""},
                            {"door1.away/DORINFO1.DEF", ExampleDropFile()},
                            {"elsewhere/", ""}}));
}

// The table that VXDORCNV.COM runs under DOSBox too.
TEST_F(CliTest, RunsTheWholeProgramTable) {
  for (const cli::WholeProgramCase& c : cli::WholeProgramCases()) {
    if (c.setup.hosts == cli::Hosts::kDosOnly) continue;
    SCOPED_TRACE(c.label);
    const Launch& launch = c.setup.launch;
    // What Linux cannot do to a run must not be taken as done.
    ASSERT_TRUE(!launch.little_memory && c.setup.dos_environment.empty() &&
                c.setup.dos_version == nullptr && c.out.find("{KiB}") == std::string::npos)
        << "a case with DOS-only setup must be kDosOnly";
    if ((launch.as_root || launch.as_nobody) && geteuid() != 0) {
      std::cout << "skipped, needs root: " << c.label << "\n";
      continue;
    }
    // Without a descriptor free, only a static executable gets as far as its own start, and
    // only when no emulator needs one first.
    static constexpr const char* kEmulator[] = {VXDORCNV_EMULATOR};
    if (launch.no_descriptors && (!VXDORCNV_STATIC_BINARY || *kEmulator[0] != '\0')) {
      std::cout << "skipped, needs a static executable run directly: " << c.label << "\n";
      continue;
    }
    TearDown();
    SetUp();
    Lay(c.before);
    SetMeta(c.setup.set);
    Files expected = Found();
    for (const auto& [path, bytes] : c.after) expected[path] = bytes;
    std::vector<std::string> environment = c.setup.environment;
    for (std::string& variable : environment) {
      if (std::size_t at = variable.find('@'); at != std::string::npos)
        variable.replace(at, 1, root_);
    }
    // The blanks of the command text separate the arguments; every other byte stays in them.
    std::vector<std::string> arguments = c.setup.arguments;
    if (arguments.empty()) {
      std::stringstream words(c.command);
      for (std::string word; std::getline(words, word, ' ');) {
        if (!word.empty()) arguments.push_back(word);
      }
    }
    std::time_t before = cli::Now();
    Result result = Run(arguments, environment, false, launch);
    std::time_t after = cli::Now();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, cli::ErrorLine(c, true, RealRoot(), "\n"));
    Files found = Found();
    EXPECT_EQ(found, cli::WithClock(expected, found, before, after));
    ExpectMeta(c.setup.want);
  }
}

// An 80-column screen shows a line of 80 characters and then an empty one. The help cases hold
// each host's help byte for byte, as its run checks, so they speak for both executables.
TEST(WholeProgramCasesTest, EveryHelpLineFitsIn79Columns) {
  std::map<cli::Hosts, int> helps;
  for (const cli::WholeProgramCase& c : cli::WholeProgramCases()) {
    if (c.command != " --help" && c.command != " /?") continue;
    SCOPED_TRACE(c.label);
    ++helps[c.setup.hosts];
    std::size_t start = 0;
    for (std::size_t end; (end = c.out.find("\r\n", start)) != std::string::npos; start = end + 2) {
      EXPECT_LE(end - start, 79u) << c.out.substr(start, end - start);
    }
    EXPECT_EQ(start, c.out.size());
  }
  EXPECT_EQ(helps[cli::Hosts::kLinuxOnly], 1);
  EXPECT_EQ(helps[cli::Hosts::kDosOnly], 1);
}

// With both streams on one file, the reason follows everything standard output got, also when
// that is a file that takes the console's lines only at the end.
TEST_F(CliTest, TheReasonComesAfterStandardOutput) {
  Lay({{"VXDOORS.DAT", Example()}});
  Result result = Run({"/P", "door1", "/B", "B", "/S", "D", "R"}, {}, true);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, kReading + "Unable to create DORINFO.DEF!\r\n" + kHalting +
                            "vxdorcnv: cannot create DOOR1\\DORINFO1.DEF (DOOR1/DORINFO1.DEF): "
                            "path not found (I/O code 3)\n");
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
