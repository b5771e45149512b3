#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

class PosixHostTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxdorcnv-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    unsetenv("VXDORCNV_DRIVE_Q");
  }

  static void MakeDirectory(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }
  static void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  }
  static std::string Resolved(std::string path) {
    ResolveLetterCase(path.data(), path.size());
    return path;
  }

  // Creates name through the host, writes bytes and closes with keep.
  static IoCode Replace(const std::string& name, const std::string& bytes, bool keep) {
    Handle handle = kNoHandle;
    FileKind kind = FileKind::kDevice;
    IoCode code = PosixHost().CreateReplacement(name.data(), name.size(), handle, kind);
    if (code != kIoOk) return code;
    EXPECT_EQ(kind, FileKind::kDisk);
    Transfer put = PosixHost().WriteBlock(
        handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(put.code, kIoOk);
    EXPECT_EQ(put.count, bytes.size());
    return PosixHost().Close(handle, keep);
  }

  std::string root_;
  char previous_[4096];
};

TEST_F(PosixHostTest, ResolvesLetterCasePreferringTheExactSpelling) {
  MakeDirectory("Board");
  MakeDirectory("Board/node1");
  WriteFile("Board/node1/dorinfo1.def", "");
  MakeDirectory("Both");
  MakeDirectory("Both/abc");
  MakeDirectory("Both/ABC");
  MakeDirectory("Both/aBc");
  struct Case {
    std::string path, resolved;
  } cases[] = {
      {"BOARD/NODE1/DORINFO1.DEF", "Board/node1/dorinfo1.def"},
      {"board/Node1/", "Board/node1/"},
      {"./BOARD//NODE1", "./Board//node1"},
      {"BOARD/NEW/DORINFO1.DEF", "Board/NEW/DORINFO1.DEF"},
      {"Both/abc", "Both/abc"},
      {"Both/aBc", "Both/aBc"},
      {"Both/ABc", "Both/ABC"},
      {"BOARD/../BOTH/Abc", "Board/../Both/ABC"},
      {"MISSING", "MISSING"},
      {root_ + "/BOARD/NODE1", root_ + "/Board/node1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Resolved(c.path), c.resolved);
  }
}

TEST_F(PosixHostTest, OpensExistingFilesAndRefusesTheRest) {
  WriteFile("vxdoors.dat", "line\r\n");
  MakeDirectory("Dir");
  struct Case {
    std::string name;
    IoCode code;
  } cases[] = {
      {"VXDOORS.DAT", kIoOk},
      {"vxdoors.dat", kIoOk},
      {"NOSUCH.DAT", kFileNotFound},
      {"DIR", kAccessDenied},
      {"DIR\\", kAccessDenied},
      {"VXDOORS.DAT\\X", kPathNotFound},
      {"Q:\\VXDOORS.DAT", kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle = kNoHandle;
    EXPECT_EQ(PosixHost().OpenExisting(c.name.data(), c.name.size(), handle), c.code);
    if (c.code != kIoOk) continue;
    std::uint8_t buffer[128];
    Transfer got = PosixHost().ReadBlock(handle, buffer, sizeof buffer);
    EXPECT_EQ(got.code, kIoOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got.count), "line\r\n");
    EXPECT_EQ(PosixHost().Close(handle, false), kIoOk);
  }
}

TEST_F(PosixHostTest, ReplacesOnlyWhenKeptAndLeavesNoOtherFile) {
  WriteFile("DORINFO1.DEF", "old", 0640);
  EXPECT_EQ(Replace("DORINFO1.DEF", "discarded", false), kIoOk);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});

  EXPECT_EQ(Replace("dorinfo1.def", "new", true), kIoOk);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
  EXPECT_EQ(ModeOf("DORINFO1.DEF"), 0640u);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});
}

TEST_F(PosixHostTest, ANewFileGetsTheUmasksMode) {
  mode_t previous = umask(027);
  IoCode code = Replace("DORINFO1.DEF", "new", true);
  umask(previous);
  EXPECT_EQ(code, kIoOk);
  EXPECT_EQ(ModeOf("DORINFO1.DEF"), 0640u);
}

TEST_F(PosixHostTest, DriveVariablesNameTheDirectory) {
  MakeDirectory("dosc");
  MakeDirectory("dosc/doors");
  EXPECT_EQ(Replace("Q:\\DOORS\\DORINFO1.DEF", "x", true), kPathNotFound);
  setenv("VXDORCNV_DRIVE_Q", (root_ + "/dosc").c_str(), 1);
  EXPECT_EQ(Replace("q:\\DOORS\\DORINFO1.DEF", "x", true), kIoOk);
  EXPECT_EQ(ReadFile("dosc/doors/DORINFO1.DEF"), "x");
}

TEST_F(PosixHostTest, RefusesTargetsThatCannotBeReplaced) {
  MakeDirectory("DORINFO1.DEF");
  EXPECT_EQ(Replace("DORINFO1.DEF", "x", true), kAccessDenied);
  EXPECT_EQ(Replace("MISSING\\DORINFO1.DEF", "x", true), kFileNotFound);
  WriteFile("FILE", "");
  EXPECT_EQ(Replace("FILE\\DORINFO1.DEF", "x", true), kPathNotFound);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DORINFO1.DEF", "FILE"}));
}

// The directory is open to all, so only the target's own permission can stop the rename.
TEST_F(PosixHostTest, RefusesAnExistingTargetTheUserMayNotWrite) {
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  WriteFile("DORINFO1.DEF", "old", 0444);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root may write any file: the check is made as an ordinary user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(Replace("DORINFO1.DEF", "x", true) == kAccessDenied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});
}

TEST_F(PosixHostTest, RemovesTheUnfinishedFile) {
  WriteFile("DORINFO1.DEF", "old");
  Handle handle = kNoHandle;
  FileKind kind;
  ASSERT_EQ(PosixHost().CreateReplacement("DORINFO1.DEF", 12, handle, kind), kIoOk);
  EXPECT_EQ(Entries(".").size(), 2u);
  PosixHost().RemoveUnfinished();
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  close(handle);
}

TEST_F(PosixHostTest, WritesToADeviceInPlace) {
  ASSERT_EQ(symlink("/dev/null", "DORINFO1.DEF"), 0);
  Handle handle = kNoHandle;
  FileKind kind = FileKind::kDisk;
  ASSERT_EQ(PosixHost().CreateReplacement("DORINFO1.DEF", 12, handle, kind), kIoOk);
  EXPECT_EQ(kind, FileKind::kDevice);
  EXPECT_EQ(PosixHost().Close(handle, true), kIoOk);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});
}

}  // namespace
}  // namespace host
