// VXDORCNV.COM under DOSBox: every case of the whole-program table that DOS can show, all in one
// headless DOSBox run. Each case has a directory of its own on drive C; drive D holds the
// programs, the command tails, and what each run printed and ended with, so that a case's own
// directory holds only its files. Then the door batch files of VXDORCNV.DOC, as written there.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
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

// The listing of VXDORCNV.DOC that follows the text after: its indented lines from the first one
// after a blank line, without their indent, up to the next line that is not indented.
std::vector<std::string> Listing(const std::string& doc, const std::string& after) {
  std::vector<std::string> lines;
  std::size_t at = doc.find(after);
  if (at == std::string::npos) {
    ADD_FAILURE() << "VXDORCNV.DOC has no \"" << after << "\"";
    return lines;
  }
  at = doc.find("\r\n\r\n  ", at);
  if (at == std::string::npos) return lines;
  for (at += 4; doc.compare(at, 2, "  ") == 0;) {
    std::size_t end = doc.find("\r\n", at);
    lines.push_back(doc.substr(at + 2, end - at - 2));
    at = end + 2;
  }
  EXPECT_FALSE(lines.empty()) << "no listing after \"" << after << "\"";
  return lines;
}

// How many single-byte edits turn a into b.
std::size_t Edits(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The batch file with the changed lines of the manual in place, as a sysop reads "these lines
// changed": each, in order, replaces the line after the last one replaced that is most like it.
std::vector<std::string> Changed(std::vector<std::string> batch,
                                 const std::vector<std::string>& changes) {
  std::size_t from = 0;
  for (const std::string& change : changes) {
    std::size_t best = batch.size();
    for (std::size_t i = from; i < batch.size(); ++i) {
      if (best == batch.size() || Edits(batch[i], change) < Edits(batch[best], change)) best = i;
    }
    if (best == batch.size() || Edits(batch[best], change) * 2 > change.size()) {
      ADD_FAILURE() << "no line of the batch file is like \"" << change << "\"";
      return batch;
    }
    batch[best] = change;
    from = best + 1;
  }
  return batch;
}

std::string BatchFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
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

  std::time_t before = cli::Now();
  ASSERT_TRUE(RunDosBox()) << "DOSBox did not end within " << kWatchdogSeconds << " s";
  std::time_t after = cli::Now();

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

// The door batch files of VXDORCNV.DOC as the built manual gives them, on a drive C laid out as
// it describes: each case's drive in one DOSBox, one after the other. A missing program leaves
// the ERRORLEVEL as it was, so each case without VXDORCNV.COM follows one that ended with 0,
// the ERRORLEVEL that would start the door.
TEST_F(DosCliTest, RunsTheManualsBatchFilesForOneAndTwoNodes) {
  LayDrives();
  const std::string doc = cli::ReadFile(VXDORCNV_DOC);
  ASSERT_FALSE(doc.empty()) << VXDORCNV_DOC;
  const std::vector<std::string> node1 = Listing(doc, "and let the board run it:");
  const std::vector<std::string> node2 = Changed(node1, Listing(doc, "with these lines changed:"));
  const std::vector<std::string> door_sys1 =
      Changed(node1, Listing(doc, "in place of its VXDORCNV and TREK.EXE lines:"));
  const std::vector<std::string> door_sys2 = Changed(node2, Listing(doc, "and node 2's these:"));
  ASSERT_FALSE(HasFailure());

  // Node 2's caller differs from node 1's in every field that both drop files show of a caller.
  auto with_lines = [](std::string bytes, std::vector<std::pair<int, std::string>> lines) {
    for (const auto& [number, line] : lines) bytes = cli::WithLine(bytes, number, line);
    return bytes;
  };
  const std::string caller2 = with_lines(
      cli::Example(), {{1, "Node 2"}, {2, "Mary Jones"}, {4, "Mary"}, {5, "9600"}, {6, "2"}});
  const std::string dorinfo2 = with_lines(
      cli::ExampleDropFile(), {{4, "COM2"}, {5, "9600 BAUD,N,8,1"}, {7, "Mary"}, {8, " JONES"}});
  const std::string door_sys_of2 =
      with_lines(cli::ExampleDoorSys("2"),
                 {{1, "COM2:"}, {2, "9600"}, {5, "9600"}, {10, "Mary Jones"}, {36, "Mary Jones"}});
  const std::string kStale = "the previous caller's drop file\r\n";
  const Files board = {{"VX/", ""},
                       {"VX/VXDORCNV.COM", cli::ReadFile(VXDORCNV_COM)},
                       {"VX/NODE1/", ""},
                       {"VX/NODE1/VXDOORS.DAT", cli::Example()},
                       {"VX/NODE1/TREK.BAT", BatchFile(node1)},
                       {"VX/NODE2/", ""},
                       {"VX/NODE2/VXDOORS.DAT", caller2},
                       {"VX/NODE2/TREK.BAT", BatchFile(node2)},
                       {"TREK/", ""},
                       {"TREK/TREK.EXE", cli::ReadFile(VXDORCNV_DOOR_COM)},
                       {"TREK/DORINFO1.DEF", kStale},
                       {"TREK/DORINFO2.DEF", kStale},
                       {"TREK/N1/", ""},
                       {"TREK/N1/DOOR.SYS", kStale},
                       {"TREK/N2/", ""},
                       {"TREK/N2/DOOR.SYS", kStale}};
  Files with_door_sys = board;
  with_door_sys["VX/NODE1/TREK.BAT"] = BatchFile(door_sys1);
  with_door_sys["VX/NODE2/TREK.BAT"] = BatchFile(door_sys2);
  Files without_program = board;
  without_program.erase("VX/VXDORCNV.COM");
  Files without_door_file = board;
  without_door_file.erase("VX/NODE1/VXDOORS.DAT");
  Files with_cut_door_file = board;
  with_cut_door_file["VX/NODE2/VXDOORS.DAT"] = caller2.substr(0, caller2.find("\r\n10\r\n") + 2);

  struct BatchCase {
    const char* label;
    Files before;
    int node;
    Files changed;  // the files that differ afterwards, with their new bytes
  };
  const BatchCase cases[] = {
      {"node 1", board, 1, {{"TREK/DORINFO1.DEF", cli::ExampleDropFile()}}},
      {"node 1 without VXDORCNV.COM", without_program, 1, {}},
      {"node 2", board, 2, {{"TREK/DORINFO2.DEF", dorinfo2}}},
      {"node 2 without VXDORCNV.COM", without_program, 2, {}},
      {"node 1 with DOOR.SYS", with_door_sys, 1, {{"TREK/N1/DOOR.SYS", cli::ExampleDoorSys("1")}}},
      {"node 2 with DOOR.SYS", with_door_sys, 2, {{"TREK/N2/DOOR.SYS", door_sys_of2}}},
      {"node 1 without VXDOORS.DAT",
       without_door_file,
       1,
       {{"VX/DOORS.LOG", "Node 1: VXDORCNV failed\r\n"}}},
      {"node 2 with a VXDOORS.DAT cut off before its line 11",
       with_cut_door_file,
       2,
       {{"VX/DOORS.LOG", "Node 2: VXDORCNV failed\r\n"}}},
  };
  // Every laid file dated long ago, so that a file the run rewrote with the same bytes shows.
  const std::time_t kLaid = 978350400;  // 2001-01-01 12:00 UTC
  std::string run = "@ECHO OFF\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string drive = root_ + "/C" + Number(i + 1);
    ASSERT_EQ(mkdir(drive.c_str(), 0755), 0);
    Lay(drive, cases[i].before);
    for (const auto& [path, bytes] : cases[i].before) {
      const timeval times[2] = {{kLaid, 0}, {kLaid, 0}};
      ASSERT_EQ(utimes((drive + "/" + path).c_str(), times), 0) << path;
    }
    run += "D:\r\nMOUNT -u C\r\nMOUNT C \"" + drive + "\"\r\nCALL C:\\VX\\NODE" +
           std::to_string(cases[i].node) + "\\TREK.BAT\r\n";
  }
  WriteFile(root_ + "/d/RUN.BAT", run);

  std::time_t before = cli::Now();
  ASSERT_TRUE(RunDosBox()) << "DOSBox did not end within " << kWatchdogSeconds << " s";
  std::time_t after = cli::Now();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const BatchCase& one = cases[i];
    SCOPED_TRACE(one.label);
    std::string drive = root_ + "/C" + Number(i + 1);
    Files expected = one.before;
    for (const auto& [path, bytes] : one.changed) {
      expected[path] = bytes;
      // A new drop file is what the door must have found when it started: the stand-in door
      // writes the path it was given and the file's bytes into its RAN.TXT.
      if (path.starts_with("TREK/")) {
        std::string dos_path = "C:\\" + path;
        std::replace(dos_path.begin(), dos_path.end(), '/', '\\');
        expected["TREK/RAN.TXT"] = dos_path + "\r\n" + bytes;
      }
    }
    Files found = Found(drive);
    expected = cli::WithClock(expected, found, before, after);
    // Only the files that differ, so that a failure does not list the whole drive.
    std::erase_if(found, [&](const auto& file) {
      auto it = expected.find(file.first);
      if (it == expected.end() || it->second != file.second) return false;
      expected.erase(it);
      return true;
    });
    EXPECT_EQ(found, expected) << "found, expected: the files that differ";
    for (const auto& [path, bytes] : one.before) {
      struct stat status;
      if (one.changed.contains(path) || path.back() == '/' ||
          stat((drive + "/" + path).c_str(), &status) != 0) {
        continue;
      }
      EXPECT_EQ(status.st_mtime, kLaid) << path << " was written";
    }
  }
}

}  // namespace
