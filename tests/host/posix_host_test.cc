#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

  // Closes a file from CreateReplacement for keeping and puts it in place.
  static IoCode CloseAndPlace(Handle handle) {
    IoCode code = PosixHost().Close(handle, true);
    std::size_t placed = 0;
    IoCode placing = PosixHost().PlaceHeldFiles(placed);
    EXPECT_EQ(placed, code == kIoOk && placing == kIoOk ? 1u : 0u);
    return code != kIoOk ? code : placing;
  }

  // Creates name through the host, writes bytes and closes with keep, putting it in place.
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
    return keep ? CloseAndPlace(handle) : PosixHost().Close(handle, false);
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
  EXPECT_EQ(Replace("MISSING\\DORINFO1.DEF", "x", true), kPathNotFound);
  WriteFile("FILE", "");
  EXPECT_EQ(Replace("FILE\\DORINFO1.DEF", "x", true), kPathNotFound);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DORINFO1.DEF", "FILE"}));
}

// Neither the source nor the target may be anything but a regular file: a device or FIFO could
// hand out bytes forever, never answer, or take the drop file's bytes. Each is refused before it
// is opened, so none of these can hang (the alarm is a guard, not a timing).
TEST_F(PosixHostTest, ReadsAndReplacesOnlyRegularFiles) {
  MakeDirectory("dir");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, "socket", 7);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* label;
    std::string make_link_to;  // the name is a link to this; "" for the thing itself
    std::string thing;
  } cases[] = {
      {"a directory", "", "dir"},
      {"a FIFO", "", "fifo"},
      {"a socket", "", "socket"},
      {"a link to a FIFO", "fifo", ""},
      {"a link to /dev/zero", "/dev/zero", ""},
      {"a link to a directory", "dir", ""},
  };
  alarm(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string name = c.thing;
    if (!c.make_link_to.empty()) {
      name = "LINK";
      unlink("LINK");
      ASSERT_EQ(symlink(c.make_link_to.c_str(), "LINK"), 0);
    }
    Handle handle = kNoHandle;
    EXPECT_EQ(PosixHost().OpenExisting(name.data(), name.size(), handle), kAccessDenied);
    EXPECT_EQ(PosixHost().LastRefusal(), Refusal::kNotRegularFile);
    EXPECT_EQ(handle, kNoHandle);
    if (c.make_link_to.empty()) {
      EXPECT_EQ(Replace(name, "x", true), kAccessDenied);
      EXPECT_EQ(PosixHost().LastRefusal(), Refusal::kNotRegularFile);
    }
  }
  alarm(0);
  close(listener);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"LINK", "dir", "fifo", "socket"}));
}

// The last part of the target's name is never followed: a link planted there is replaced by the
// new regular file, which then counts as a new one, and what the link pointed to is untouched.
TEST_F(PosixHostTest, ReplacesALinkItselfNotWhatItPointsTo) {
  WriteFile("elsewhere", "precious", 0600);
  MakeDirectory("door");
  ASSERT_EQ(symlink("/dev/null", "door/DORINFO1.DEF"), 0);
  ASSERT_EQ(symlink("../elsewhere", "door/dorinfo1.def"), 0);
  ASSERT_EQ(symlink("door", "linked"), 0);
  mode_t previous = umask(022);
  EXPECT_EQ(Replace("LINKED\\DORINFO1.DEF", "new", true), kIoOk);
  EXPECT_EQ(Replace("LINKED\\dorinfo1.def", "new", true), kIoOk);
  umask(previous);
  for (const char* name : {"door/DORINFO1.DEF", "door/dorinfo1.def"}) {
    SCOPED_TRACE(name);
    struct stat status;
    ASSERT_EQ(lstat(name, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(ReadFile(name), "new");
  }
  EXPECT_EQ(ReadFile("elsewhere"), "precious");
  struct stat null_device;
  ASSERT_EQ(stat("/dev/null", &null_device), 0);
  EXPECT_TRUE(S_ISCHR(null_device.st_mode));
}

// Read-only is the DOS attribute: no write bit for anyone refuses everyone, root included.
TEST_F(PosixHostTest, RefusesAReadOnlyTargetForEveryUser) {
  WriteFile("DORINFO1.DEF", "old", 0444);
  EXPECT_EQ(Replace("DORINFO1.DEF", "x", true), kAccessDenied);
  EXPECT_EQ(PosixHost().LastRefusal(), Refusal::kReadOnly);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"DORINFO1.DEF"});
}

// The new file takes the old one's permission bits, never its set-ID or sticky bits, and its
// owner and group where the user may give them.
TEST_F(PosixHostTest, TheNewFileKeepsModeAndOwner) {
  WriteFile("DORINFO1.DEF", "old", 07751);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("DORINFO1.DEF", 65534, 65534), 0);
  }
  struct stat before;
  ASSERT_EQ(stat("DORINFO1.DEF", &before), 0);
  EXPECT_EQ(Replace("DORINFO1.DEF", "new", true), kIoOk);
  struct stat after;
  ASSERT_EQ(stat("DORINFO1.DEF", &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0751u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
}

// A door may look for any letter case of the drop file: every name that spells it gets the same
// new bytes, each keeping its own mode. A link among them is replaced itself, as the target would
// be, and a hard link is a name like any other: what either leads to keeps its bytes.
TEST_F(PosixHostTest, ServesEverySpellingOfTheTarget) {
  WriteFile("DORINFO1.DEF", "old", 0640);
  WriteFile("dorinfo1.def", "older", 0604);
  WriteFile("elsewhere", "precious");
  ASSERT_EQ(symlink("elsewhere", "DorInfo1.Def"), 0);
  WriteFile("outside", "kept");
  ASSERT_EQ(link("outside", "DORinfo1.def"), 0);
  WriteFile("DORINFO1.DEX", "other");
  mode_t previous = umask(022);
  EXPECT_EQ(Replace("DORINFO1.DEF", "new", true), kIoOk);
  umask(previous);
  for (const char* name : {"DORINFO1.DEF", "dorinfo1.def", "DorInfo1.Def", "DORinfo1.def"}) {
    SCOPED_TRACE(name);
    struct stat status;
    ASSERT_EQ(lstat(name, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(ReadFile(name), "new");
  }
  EXPECT_EQ(ModeOf("DORINFO1.DEF"), 0640u);
  EXPECT_EQ(ModeOf("dorinfo1.def"), 0604u);
  EXPECT_EQ(ModeOf("DorInfo1.Def"), 0644u);  // a link counts as no old file
  EXPECT_EQ(ReadFile("elsewhere"), "precious");
  EXPECT_EQ(ReadFile("outside"), "kept");
  EXPECT_EQ(ReadFile("DORINFO1.DEX"), "other");
  EXPECT_EQ(Entries("."),
            (std::vector<std::string>{"DORINFO1.DEF", "DORINFO1.DEX", "DORinfo1.def",
                                      "DorInfo1.Def", "dorinfo1.def", "elsewhere", "outside"}));
  // Not kept: every spelling keeps its old bytes.
  EXPECT_EQ(Replace("dorinfo1.DEF", "discarded", false), kIoOk);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
  EXPECT_EQ(ReadFile("dorinfo1.def"), "new");
  EXPECT_EQ(Entries(".").size(), 7u);
}

// The same file under two spellings, as "ln DORINFO1.DEF dorinfo1.def" leaves it: each name is
// served, so that neither keeps the previous caller's bytes.
TEST_F(PosixHostTest, AHardLinkOfTheTargetIsASpellingToo) {
  WriteFile("DORINFO1.DEF", "previous caller", 0640);
  ASSERT_EQ(link("DORINFO1.DEF", "dorinfo1.def"), 0);
  EXPECT_EQ(Replace("DORINFO1.DEF", "new", true), kIoOk);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
  EXPECT_EQ(ReadFile("dorinfo1.def"), "new");
  EXPECT_EQ(ModeOf("dorinfo1.def"), 0640u);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DORINFO1.DEF", "dorinfo1.def"}));
}

// Seven other spellings are served; an eighth, or one that may not be replaced, refuses the
// creation before anything is written.
TEST_F(PosixHostTest, RefusesSpellingsItCannotServe) {
  const char* spellings[] = {"DORINFO1.DEF", "dorinfo1.def", "Dorinfo1.def",
                             "dOrinfo1.def", "doRinfo1.def", "dorInfo1.def",
                             "dorinFo1.def", "dorinfO1.def", "dorinfo1.Def"};
  for (int i = 0; i < 8; ++i) WriteFile(spellings[i], "old");
  EXPECT_EQ(Replace("DORINFO1.DEF", "new", true), kIoOk);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadFile(spellings[i]), "new") << spellings[i];

  struct Case {
    const char* label;
    void (*plant)();
    Refusal refusal;
  } cases[] = {
      {"an eighth other spelling", [] { WriteFile("dorinfo1.Def", "old"); },
       Refusal::kTooManySpellings},
      {"a read-only spelling", [] { WriteFile("dorinfo1.Def", "old", 0444); }, Refusal::kReadOnly},
      {"a directory spelling", [] { MakeDirectory("dorinfo1.Def"); }, Refusal::kNotRegularFile},
      {"a FIFO spelling", [] { ASSERT_EQ(mkfifo("dorinfo1.Def", 0644), 0); },
       Refusal::kNotRegularFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(system("rm -rf dorinfo1.def Dorinfo1.def dOrinfo1.def doRinfo1.def dorInfo1.def "
                     "dorinFo1.def dorinfO1.def dorinfo1.Def"),
              0);
    if (c.refusal == Refusal::kTooManySpellings) {
      for (int i = 1; i < 8; ++i) WriteFile(spellings[i], "old");
    }
    c.plant();
    std::vector<std::string> before = Entries(".");
    EXPECT_EQ(Replace("DORINFO1.DEF", "newer", true), kAccessDenied);
    EXPECT_EQ(PosixHost().LastRefusal(), c.refusal);
    EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
    EXPECT_EQ(Entries("."), before);
  }
}

// The other spellings are renamed first, the target last: when one fails, the names renamed so
// far hold the new bytes, the rest their old ones, and no new file is left behind.
TEST_F(PosixHostTest, AFailedRenameLeavesNoNewFileAndTheTargetOld) {
  WriteFile("DORINFO1.DEF", "old");
  WriteFile("dorinfo1.def", "old");
  Handle handle = kNoHandle;
  FileKind kind;
  ASSERT_EQ(PosixHost().CreateReplacement("DORINFO1.DEF", 12, handle, kind), kIoOk);
  // The new files have no names until they are put in place.
  EXPECT_EQ(Entries(".").size(), 2u);
  ASSERT_EQ(PosixHost().WriteBlock(handle, reinterpret_cast<const std::uint8_t*>("new"), 3).count,
            3u);
  // A directory that is not empty cannot be replaced by a file.
  ASSERT_EQ(unlink("dorinfo1.def"), 0);
  MakeDirectory("dorinfo1.def");
  WriteFile("dorinfo1.def/x", "");
  EXPECT_EQ(CloseAndPlace(handle), kAccessDenied);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DORINFO1.DEF", "dorinfo1.def"}));
}

// The directory is open to all, so only the target's own permission can stop the rename.
TEST_F(PosixHostTest, RefusesAnExistingTargetTheUserMayNotWrite) {
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  // Another user's file, writable by its owner only; an ordinary user's test has only 0444 to
  // try. (The host takes the user it was started as for its own: the child below changes its
  // user without starting anew, so the file must not be that user's.)
  WriteFile("DORINFO1.DEF", "old", geteuid() == 0 ? 0644 : 0444);
  if (geteuid() == 0) {
    ASSERT_EQ(chown("DORINFO1.DEF", 1, 1), 0);
  }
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

// Several drop files are written one after the other and take their names only together.
TEST_F(PosixHostTest, HeldFilesTakeTheirNamesOnlyWhenPlaced) {
  WriteFile("A.DEF", "old a");
  WriteFile("B.DEF", "old b");
  const char* names[] = {"A.DEF", "B.DEF", "C.DEF"};
  for (const char* name : names) {
    Handle handle = kNoHandle;
    FileKind kind;
    ASSERT_EQ(PosixHost().CreateReplacement(name, 5, handle, kind), kIoOk);
    ASSERT_EQ(PosixHost().WriteBlock(handle, reinterpret_cast<const std::uint8_t*>(name), 1).count,
              1u);
    ASSERT_EQ(PosixHost().Close(handle, true), kIoOk);
  }
  EXPECT_EQ(ReadFile("A.DEF"), "old a");
  EXPECT_EQ(ReadFile("B.DEF"), "old b");
  EXPECT_EQ(access("C.DEF", F_OK), -1);
  // A fourth is refused while three are held.
  Handle handle = kNoHandle;
  FileKind kind;
  EXPECT_EQ(PosixHost().CreateReplacement("D.DEF", 5, handle, kind), kTooManyOpenFiles);
  std::size_t placed = 0;
  EXPECT_EQ(PosixHost().PlaceHeldFiles(placed), kIoOk);
  EXPECT_EQ(placed, 3u);
  EXPECT_EQ(ReadFile("A.DEF"), "A");
  EXPECT_EQ(ReadFile("B.DEF"), "B");
  EXPECT_EQ(ReadFile("C.DEF"), "C");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"A.DEF", "B.DEF", "C.DEF"}));

  // Removing the unfinished files takes the held ones too.
  ASSERT_EQ(PosixHost().CreateReplacement("A.DEF", 5, handle, kind), kIoOk);
  ASSERT_EQ(PosixHost().Close(handle, true), kIoOk);
  PosixHost().RemoveUnfinished();
  EXPECT_EQ(PosixHost().PlaceHeldFiles(placed), kFileNotOpen);
  EXPECT_EQ(placed, 0u);
  EXPECT_EQ(ReadFile("A.DEF"), "A");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"A.DEF", "B.DEF", "C.DEF"}));
}

TEST_F(PosixHostTest, RemovesTheUnfinishedFiles) {
  WriteFile("DORINFO1.DEF", "old");
  WriteFile("dorinfo1.def", "old");
  Handle handle = kNoHandle;
  FileKind kind;
  ASSERT_EQ(PosixHost().CreateReplacement("DORINFO1.DEF", 12, handle, kind), kIoOk);
  PosixHost().RemoveUnfinished();
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"DORINFO1.DEF", "dorinfo1.def"}));
  // Its handle still closes, but the file is gone and cannot take its name.
  EXPECT_EQ(CloseAndPlace(handle), kFileNotOpen);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "old");
  EXPECT_EQ(ReadFile("dorinfo1.def"), "old");
  EXPECT_EQ(Entries(".").size(), 2u);
}

// Nothing but the directory found at the start is written to: a door directory swapped for a
// link to another one while the file is written (as a user who may rename the entries beside it
// could do) neither moves the drop file there nor leaves anything behind.
TEST_F(PosixHostTest, ADirectorySwappedMidwayDoesNotMoveTheReplacement) {
  MakeDirectory("door");
  WriteFile("door/DORINFO1.DEF", "old");
  MakeDirectory("elsewhere");
  Handle handle = kNoHandle;
  FileKind kind;
  ASSERT_EQ(PosixHost().CreateReplacement("DOOR\\DORINFO1.DEF", 17, handle, kind), kIoOk);
  ASSERT_EQ(rename("door", "door.away"), 0);
  ASSERT_EQ(symlink("elsewhere", "door"), 0);
  ASSERT_EQ(PosixHost().WriteBlock(handle, reinterpret_cast<const std::uint8_t*>("new"), 3).count,
            3u);
  EXPECT_EQ(CloseAndPlace(handle), kIoOk);
  EXPECT_EQ(ReadFile("door.away/DORINFO1.DEF"), "new");
  EXPECT_EQ(Entries("door.away"), std::vector<std::string>{"DORINFO1.DEF"});
  EXPECT_EQ(Entries("elsewhere"), std::vector<std::string>{});
}

// The new file is given to the old one's owner only once its bytes are in: before that, the
// owner could write into it while the run is stopped.
TEST_F(PosixHostTest, TheOwnerIsGivenOnlyAfterTheBytes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file away";
  WriteFile("DORINFO1.DEF", "old", 0644);
  ASSERT_EQ(chown("DORINFO1.DEF", 65534, 65534), 0);
  Handle handle = kNoHandle;
  FileKind kind;
  ASSERT_EQ(PosixHost().CreateReplacement("DORINFO1.DEF", 12, handle, kind), kIoOk);
  ASSERT_EQ(PosixHost().WriteBlock(handle, reinterpret_cast<const std::uint8_t*>("new"), 3).count,
            3u);
  struct stat unfinished;
  ASSERT_EQ(fstat(handle, &unfinished), 0);
  EXPECT_EQ(unfinished.st_uid, 0u);
  EXPECT_EQ(unfinished.st_mode & 07777, 0600u);
  EXPECT_EQ(CloseAndPlace(handle), kIoOk);
  struct stat placed;
  ASSERT_EQ(stat("DORINFO1.DEF", &placed), 0);
  EXPECT_EQ(placed.st_uid, 65534u);
  EXPECT_EQ(placed.st_gid, 65534u);
  EXPECT_EQ(placed.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
}

// Links planted under every name a run could be expected to use beside the drop file change
// nothing: the names of its own cannot be foretold, and nothing is written through a link.
TEST_F(PosixHostTest, LinksPlantedUnderLikelyNamesDoNotMatter) {
  WriteFile("DORINFO1.DEF", "old");
  MakeDirectory("planted");
  for (unsigned attempt = 0; attempt < 256; ++attempt) {
    char name[64];
    snprintf(name, sizeof name, ".vxdorcnv-%08x-%02x.tmp", static_cast<unsigned>(getpid()),
             attempt);
    ASSERT_EQ(symlink("planted/target", name), 0);
  }
  EXPECT_EQ(Replace("DORINFO1.DEF", "new", true), kIoOk);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"), "new");
  EXPECT_EQ(Entries("planted"), std::vector<std::string>{});
  EXPECT_EQ(Entries(".").size(), 258u);
}

// With every descriptor taken, a name whose letter case has to be looked up fails for that
// cause, not as a file or directory that is not there.
TEST_F(PosixHostTest, ALookupThatCannotListItsDirectoryTellsWhy) {
  WriteFile("vxdoors.dat", "x");
  MakeDirectory("door");
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit few = before;
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
  int error = errno;
  Handle handle = kNoHandle;
  FileKind kind;
  IoCode opened = PosixHost().OpenExisting("VXDOORS.DAT", 11, handle);
  IoCode created = PosixHost().CreateReplacement("DOOR\\DORINFO1.DEF", 17, handle, kind);
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_EQ(error, EMFILE);
  EXPECT_EQ(opened, kTooManyOpenFiles);
  EXPECT_EQ(created, kTooManyOpenFiles);
  EXPECT_EQ(Entries("door"), std::vector<std::string>{});
}

// The host tells its own files by what it opened, not by number: a file read on a low descriptor
// is closed, and a standard handle it did not open never is.
TEST_F(PosixHostTest, ClosesWhatItOpenedWhateverItsNumber) {
  WriteFile("VXDOORS.DAT", "x");
  int saved = dup(0);
  ASSERT_GE(saved, 0);
  close(0);
  Handle handle = kNoHandle;
  ASSERT_EQ(PosixHost().OpenExisting("VXDOORS.DAT", 11, handle), kIoOk);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(PosixHost().Close(handle, false), kIoOk);
  EXPECT_EQ(fcntl(0, F_GETFD), -1);
  ASSERT_EQ(dup2(saved, 0), 0);
  close(saved);
  EXPECT_EQ(PosixHost().Close(STDOUT_FILENO, true), kIoOk);
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

}  // namespace
}  // namespace host
