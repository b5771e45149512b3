/*
 * Checks TranslateDosName, which turns a DOS name, given by pointer and length, into a Linux path
 * in the caller's buffer. It asks a function for the directory behind a drive letter, and
 * TestDrives takes that part here.
 */
#include "host/dos_name.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Knows capital letters only, so the "c:" case passes only if the letter is raised before the
// lookup. A null and an empty directory both lead to kPathNotFound.
const char* TestDrives(char letter) {
  switch (letter) {
    case 'C':
      return "/srv/bbs";
    case 'D':
      // The closing slash is there to show when one is added: "D:X" gets none, while the backslash
      // of "D:\X" is kept as a second one.
      return "/mnt/d/";
    case 'E':
      return "";
    default:
      return nullptr;
  }
}

TEST(DosNameTest, TranslatesDrivesAndBackslashes) {
  struct Case {
    std::string name;
    IoCode code;
    std::string path;
  } cases[] = {
      {"VXDOORS.DAT", kIoOk, "VXDOORS.DAT"},
      {"DOOR1\\DORINFO1.DEF", kIoOk, "DOOR1/DORINFO1.DEF"},
      {"C:\\VX\\DOOR1\\DORINFO1.DEF", kIoOk, "/srv/bbs/VX/DOOR1/DORINFO1.DEF"},
      {"c:\\VX\\DORINFO1.DEF", kIoOk, "/srv/bbs/VX/DORINFO1.DEF"},
      {"C:DORINFO1.DEF", kIoOk, "/srv/bbs/DORINFO1.DEF"},
      {"D:DORINFO1.DEF", kIoOk, "/mnt/d/DORINFO1.DEF"},
      {"D:\\X", kIoOk, "/mnt/d//X"},
      {"C:", kIoOk, "/srv/bbs"},
      {"/already/linux/F", kIoOk, "/already/linux/F"},
      {"1:\\X", kIoOk, "1:/X"},
      {"Z:\\X", kPathNotFound, ""},
      {"E:\\X", kPathNotFound, ""},
      {std::string("A\0B", 3), kPathNotFound, ""},
      {"", kIoOk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    // Not a length of any case, so one left unset is noticed.
    std::size_t length = 99;
    IoCode code =
        TranslateDosName(c.name.data(), c.name.size(), TestDrives, out, sizeof out, length);
    EXPECT_EQ(code, c.code);
    if (code == kIoOk) {
      EXPECT_EQ(std::string(out, length), c.path);
      EXPECT_EQ(out[length], '\0');
    }
  }
}

// The closing NUL needs a byte too, so 16 bytes hold a path of at most 15.
TEST(DosNameTest, RefusesAPathThatDoesNotFit) {
  char out[16];
  std::size_t length = 0;
  std::string fits(15, 'x');
  std::string too_long(16, 'x');
  EXPECT_EQ(TranslateDosName(fits.data(), fits.size(), TestDrives, out, sizeof out, length), kIoOk);
  EXPECT_EQ(TranslateDosName(too_long.data(), too_long.size(), TestDrives, out, sizeof out, length),
            kPathNotFound);
  // The name alone has 10 characters and would fit; the limit counts the path with the drive's
  // directory in it.
  std::string drive = "C:\\ABCDEFG";  // "/srv/bbs/ABCDEFG" is 16 bytes
  EXPECT_EQ(TranslateDosName(drive.data(), drive.size(), TestDrives, out, sizeof out, length),
            kPathNotFound);
}

}  // namespace
}  // namespace host
