// VXDORCNV.COM under DOSBox: every case of the whole-program table that DOS can show, all in one
// headless DOSBox run. Each case has a directory of its own on drive C; drive D holds the
// programs, the command tails, and what each run printed and ended with, so that a case's own
// directory holds only its files.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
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

// What DOSBox reports as its version when no VER SET changed it.
const char kDosBoxVersion[] = "5 0";

// The memory VXDORCNV.COM needs, from the top of its stack as the link placed it, in KiB
// rounded up: what the program says when DOS gives it less.
std::string ImageKiB() {
  std::string command = std::string(VXDORCNV_NM) + " '" + VXDORCNV_COM_ELF + "'";
  FILE* symbols = popen(command.c_str(), "r");
  if (symbols == nullptr) return "?";
  char line[256];
  unsigned long top = 0;
  while (std::fgets(line, sizeof line, symbols) != nullptr) {
    char name[200];
    unsigned long value;
    if (std::sscanf(line, "%lx %*s %199s", &value, name) == 2 &&
        std::string(name) == "__stack_top") {
      top = value;
    }
  }
  pclose(symbols);
  return top == 0 ? "?" : std::to_string((top + 1023) / 1024);
}

std::string WithImageKiB(std::string text) {
  static const std::string kib = ImageKiB();
  std::size_t at = text.find("{KiB}");
  if (at != std::string::npos) text.replace(at, 5, kib);
  return text;
}

const char kConfiguration[] =
    "[sdl]\nfullscreen=false\n"
    "[dosbox]\nmemsize=16\n"
    "[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[midi]\nmpu401=none\nmididevice=none\n";

// What a command prints on standard output, and whether it ended with status 0.
struct Printed {
  std::string out;
  bool ok;
};
Printed Shell(const std::string& command) {
  Printed printed{"", false};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return printed;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    printed.out.append(buffer, got);
  }
  printed.ok = pclose(pipe) == 0;
  return printed;
}

// One of the mtools, which read and write a FAT image without mounting it.
std::string Mtool(const char* name) { return std::string(VXDORCNV_MTOOLS_DIR) + "/" + name; }

// The bytes free on an image, from the last line of mdir, whose digits are grouped by blanks;
// kUnknown when mdir tells none.
constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
std::size_t FreeBytes(const std::string& image) {
  std::string listing = Shell(Mtool("mdir") + " -i '" + image + "' ::").out;
  std::size_t end = listing.rfind(" bytes free");
  if (end == std::string::npos) return kUnknown;
  std::string digits;
  for (std::size_t at = listing.rfind('\n', end) + 1; at < end; ++at) {
    if (listing[at] >= '0' && listing[at] <= '9') digits += listing[at];
  }
  return digits.empty() ? kUnknown : std::stoul(digits);
}

// A 160 KiB FAT floppy image that DOSBox's imgmount takes, with files (name → bytes) in its
// root; with full, a last file takes every cluster left.
void MakeFloppy(const std::string& image, const Files& files, bool full) {
  ASSERT_TRUE(Shell(std::string(VXDORCNV_MKFS_FAT) + " -C '" + image + "' 160 >/dev/null").ok);
  std::string scratch = image + ".file";
  for (const auto& [name, bytes] : files) {
    WriteFile(scratch, bytes);
    ASSERT_TRUE(Shell(Mtool("mcopy") + " -i '" + image + "' '" + scratch + "' ::" + name).ok)
        << name;
  }
  if (full) {
    std::size_t free = FreeBytes(image);
    ASSERT_NE(free, kUnknown);
    WriteFile(scratch, std::string(free, 'f'));
    ASSERT_TRUE(Shell(Mtool("mcopy") + " -i '" + image + "' '" + scratch + "' ::FILL.BIN").ok);
    ASSERT_EQ(FreeBytes(image), 0u) << "the image is not full";
  }
  unlink(scratch.c_str());
}

// The files of an image's root, hidden ones too, as a host directory's would be.
Files OnFloppy(const std::string& image) {
  Files files;
  std::istringstream names(Shell(Mtool("mdir") + " -i '" + image + "' -b -a ::").out);
  for (std::string line; std::getline(names, line);) {
    std::string name = line.substr(line.find('/') + 1);
    files[name] = Shell(Mtool("mtype") + " -i '" + image + "' ::" + name).out;
  }
  return files;
}

class DosCliTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxdorcnv-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!tmpfs_.empty()) umount2(tmpfs_.c_str(), MNT_DETACH);
    if (HasFailure()) {
      std::printf("DOSBox's drives are kept in %s\n", root_.c_str());
      return;
    }
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Runs the batch file in DOSBox with drive C and D mounted, and the mounts given (DOSBox
  // commands); false when the watchdog stopped it.
  bool RunDosBox(const std::vector<std::string>& mounts = {}) {
    WriteFile(root_ + "/dosbox.conf", kConfiguration);
    std::string mount_c = "mount c \"" + root_ + "/c\"";
    std::string mount_d = "mount d \"" + root_ + "/d\"";
    // Without CALL, DOSBox would never come back from the batch file to its exit.
    std::vector<std::string> arguments = {
        VXDORCNV_DOSBOX, "-conf", root_ + "/dosbox.conf", "-c", mount_c, "-c", mount_d};
    for (const std::string& mount : mounts) arguments.insert(arguments.end(), {"-c", mount});
    arguments.insert(arguments.end(), {"-c", "C:", "-c", "CALL D:\\RUN.BAT", "-c", "exit"});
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

  // Drive C, and drive D with the programs; each case of a batch runs from C:\ or its own
  // directory.
  void LayDrives() {
    ASSERT_EQ(mkdir((root_ + "/c").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/d").c_str(), 0755), 0);
    WriteFile(root_ + "/d/VXDORCNV.COM", cli::ReadFile(VXDORCNV_COM));
    WriteFile(root_ + "/d/LAUNCH.COM", cli::ReadFile(VXDORCNV_LAUNCH_COM));
    WriteFile(root_ + "/d/STATUS.BAT", StatusBatch());
  }

  // The batch lines that run case n with its tail, standard output in O<n>.TXT, standard error
  // in E<n>.TXT and the status in S<n>.TXT on drive D.
  std::string LaunchLines(const std::string& n, const std::string& mode, const std::string& tail) {
    WriteFile(root_ + "/d/T" + n + ".TXT", tail);
    return "D:\\LAUNCH.COM " + mode + " D:\\T" + n + ".TXT D:\\E" + n +
           ".TXT D:\\VXDORCNV.COM >D:\\O" + n + ".TXT\r\nCALL D:\\STATUS.BAT D:\\S" + n +
           ".TXT\r\n";
  }

  std::string root_;
  std::string tmpfs_;  // a mount of the test's own, if any
};

TEST_F(DosCliTest, RunsTheWholeProgramTable) {
  std::string c = root_ + "/c";
  std::string d = root_ + "/d";
  LayDrives();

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
  std::stable_partition(cases.begin(), cases.end(),
                        [](const WholeProgramCase* one) { return one->setup.first_in_session; });
  std::string run = "@ECHO OFF\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const WholeProgramCase& one = *cases[i];
    std::string n = Number(i + 1);
    std::string directory = c + "/C" + n;
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    Lay(directory, one.before);
    std::string mode = one.setup.launch.little_memory ? "M" : "N";
    for (int handle : one.setup.launch.closed) mode += static_cast<char>('0' + handle);
    run += "CD \\C" + n + "\r\n";
    for (const std::string& variable : one.setup.dos_environment) run += "SET " + variable + "\r\n";
    if (one.setup.dos_version != nullptr)
      run += "VER SET " + std::string(one.setup.dos_version) + "\r\n";
    run += LaunchLines(n, mode, one.command);
    if (one.setup.dos_version != nullptr) run += "VER SET " + std::string(kDosBoxVersion) + "\r\n";
    for (const std::string& variable : one.setup.dos_environment) {
      run += "SET " + variable.substr(0, variable.find('=') + 1) + "\r\n";
    }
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
    EXPECT_EQ(cli::ReadFile(d + "/O" + n + ".TXT"), WithImageKiB(one.out));
    EXPECT_EQ(cli::ReadFile(d + "/E" + n + ".TXT"),
              cli::ErrorLine(one, false, "C:\\C" + n, "\r\n"));
    Files found = Found(c + "/C" + n);
    EXPECT_EQ(found, cli::WithClock(expected, found, before, after));
  }
}

// What DOSBox's drives do wrong, shown on their own drives: a FAT image with no free cluster,
// whose create and writes DOSBox lets succeed, and one whose old drop file is hidden and system,
// attributes that only a FAT image keeps and only a creation can give.
TEST_F(DosCliTest, KeepsTheOldDropFileOnAFullFatImageAndItsAttributesOnAnother) {
  LayDrives();
  WriteFile(root_ + "/c/VXDOORS.DAT", cli::Example());
  const std::string old = "old drop file\r\n";
  std::string full = root_ + "/full.img";
  std::string marked = root_ + "/marked.img";
  MakeFloppy(full, {{"DORINFO1.DEF", old}}, true);
  MakeFloppy(marked, {{"DORINFO1.DEF", old}}, false);
  ASSERT_TRUE(Shell(Mtool("mattrib") + " -i '" + marked + "' +h +s ::DORINFO1.DEF").ok);
  Files full_before = OnFloppy(full);

  // DOSBox 0.74 keeps one FAT sector for all its FAT drives, so that a second image would be
  // read with the first one's clusters: each image gets a DOSBox of its own.
  const char* const tail[] = {" /P E:\\ /B Harbor Light BBS /S Dana Reyes",
                              " /P F:\\ /B Harbor Light BBS /S Dana Reyes"};
  const std::string mounts[] = {"imgmount e \"" + full + "\" -t floppy",
                                "imgmount f \"" + marked + "\" -t floppy"};
  for (int i = 0; i < 2; ++i) {
    std::string n = Number(i + 1);
    WriteFile(root_ + "/d/RUN.BAT", "@ECHO OFF\r\n" + LaunchLines(n, "N", tail[i]));
    ASSERT_TRUE(RunDosBox({mounts[i]})) << "DOSBox did not end within " << kWatchdogSeconds << " s";
  }

  {
    SCOPED_TRACE("a full FAT image");
    EXPECT_EQ(StatusIn(root_ + "/d/S001.TXT"), 3);
    EXPECT_EQ(cli::ReadFile(root_ + "/d/O001.TXT"),
              support::kReading + "Unable to create DORINFO.DEF!\r\n" + support::kHalting);
    EXPECT_EQ(cli::ReadFile(root_ + "/d/E001.TXT"),
              "vxdorcnv: cannot create E:\\DORINFO1.DEF: disk full (I/O code 101)\r\n");
    EXPECT_EQ(OnFloppy(full), full_before);
    Printed check = Shell(std::string(VXDORCNV_FSCK_FAT) + " -n '" + full + "' 2>&1");
    EXPECT_TRUE(check.ok) << check.out;
  }
  {
    SCOPED_TRACE("hidden and system attributes");
    EXPECT_EQ(StatusIn(root_ + "/d/S002.TXT"), 0);
    EXPECT_EQ(cli::ReadFile(root_ + "/d/E002.TXT"), "");
    EXPECT_EQ(OnFloppy(marked), (Files{{"DORINFO1.DEF", cli::ExampleDropFile()}}));
    std::string attributes = Shell(Mtool("mattrib") + " -i '" + marked + "' ::DORINFO1.DEF").out;
    EXPECT_EQ(attributes.substr(0, attributes.find("::")), "  A  SH      ");
    Printed check = Shell(std::string(VXDORCNV_FSCK_FAT) + " -n '" + marked + "' 2>&1");
    EXPECT_TRUE(check.ok) << check.out;
  }
}

// A host directory that has run full: DOSBox reports free space all the same, takes the bytes
// and loses them when the file is closed.
TEST_F(DosCliTest, KeepsTheOldDropFileInAFullHostDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "a full host directory needs a small tmpfs: only root mounts";
  LayDrives();
  WriteFile(root_ + "/c/VXDOORS.DAT", cli::Example());
  std::string g = root_ + "/g";
  ASSERT_EQ(mkdir(g.c_str(), 0755), 0);
  if (mount("tmpfs", g.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "a full host directory needs a small tmpfs: " << std::strerror(errno);
  }
  tmpfs_ = g;
  const Files before = {{"door1/", ""}, {"door1/DORINFO1.DEF", "old drop file\r\n"}};
  Lay(g, before);
  // Whatever fits, until the file system refuses a byte more.
  int fill = open((g + "/FILL").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fill, 0);
  std::string block(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t put; (put = write(fill, block.data(), block.size())) > 0;) filled += put;
  ASSERT_EQ(errno, ENOSPC);
  for (ssize_t put; (put = write(fill, block.data(), 1)) > 0;) filled += put;
  close(fill);

  WriteFile(
      root_ + "/d/RUN.BAT",
      "@ECHO OFF\r\n" + LaunchLines("001", "N", " /P G:\\DOOR1 /B Harbor Light BBS /S Dana Reyes"));
  ASSERT_TRUE(RunDosBox({"mount g \"" + g + "\""}))
      << "DOSBox did not end within " << kWatchdogSeconds << " s";

  EXPECT_EQ(StatusIn(root_ + "/d/S001.TXT"), 3);
  EXPECT_EQ(cli::ReadFile(root_ + "/d/O001.TXT"), support::kReading + support::kWriting +
                                                      "Unable to create DORINFO.DEF!\r\n" +
                                                      support::kHalting);
  EXPECT_EQ(cli::ReadFile(root_ + "/d/E001.TXT"),
            "vxdorcnv: cannot write G:\\DOOR1\\DORINFO1.DEF: disk full (I/O code 101)\r\n");
  Files expected = before;
  expected["FILL"] = std::string(filled, 'f');
  EXPECT_EQ(Found(g), expected);
}

}  // namespace
