/*
 * Checks WriteDoorSys against a table of its 52 output lines. Each case changes the example's
 * caller, board, node or clock and lists the lines that must differ, while CheckLayoutCases
 * compares the rest with kExample. Several facts appear on more than one line, such as the speed
 * on 2 and 5 or the name on 10 and 36, so their cases name both.
 */
#include "door/door_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/drop_file_lines.h"
#include "support/fake_host_test.h"

namespace door {
namespace {

// The worked example's 52 lines, one by one as the layout's table gives them.
const std::vector<std::string> kExample = {
    "COM1:",      "2400", "8",  "1",     "2400", "Y",  "N",        "Y",          "Y",
    "John Smith", "",     "",   "",      "",     "10", "1",        "03/07/26",   "2700",
    "45",         "GR",   "24", "N",     "",     "0",  "",         "1",          "Z",
    "0",          "0",    "0",  "32767", "",     "",   "",         "Dana Reyes", "John Smith",
    "00:00",      "Y",    "N",  "N",     "7",    "0",  "03/07/26", "21:05",      "21:05",
    "99",         "0",    "0",  "0",     "",     "0",  "0",
};

class DoorSysTest : public support::FakeHostTest {};

TEST_F(DoorSysTest, WritesTheLayoutLineByLine) {
  // Cases address lines by number, so this has to hold before any of them means anything.
  ASSERT_EQ(kExample.size(), 52u);
  // The longest line the writer lets through for a text field.
  const std::string k77(77, 'x');
  // A speed goes up to the next rate the layout knows: 1 becomes 300, 14400 becomes 19200, and
  // 28800 and 33600 become 38400. 115200 is the highest and stays. Anything above it, an empty
  // field or a word that is no number gives 38400. A blank ends the number, so "33600 bps" is read
  // but "2400bps" is not.
  std::vector<LayoutCase> cases = {
      {"worked example", nullptr, {}},
      {"a local caller: port 0, speed 0",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) {
         // With port 0 a speed of 0 is kept, not raised to 300 as a speed of 1 is. The port counts
         // as 0 by its first word, so " 0 local" gives "COM0:" too, while an empty port gives
         // "COM:".
         c.Port = "0";
         c.Speed = "0";
       },
       {{1, "COM0:"}, {2, "0"}, {5, "0"}}},
      {"port 0 with words after it is local too",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Port = " 0 local"; },
       {{1, "COM0:"}}},
      {"a port of two digits is written all the same",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Port = "12"; },
       {{1, "COM12:"}}},
      {"an empty port is no local caller",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Port = ""; },
       {{1, "COM:"}}},
      {"14400 goes up to 19200",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "14400"; },
       {{2, "19200"}, {5, "19200"}}},
      {"28800 goes up to 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "28800"; },
       {{2, "38400"}, {5, "38400"}}},
      {"33600 goes up to 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "33600 bps"; },
       {{2, "38400"}, {5, "38400"}}},
      {"115200 stays",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "115200"; },
       {{2, "115200"}, {5, "115200"}}},
      {"above 115200 is 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "115201"; },
       {{2, "38400"}, {5, "38400"}}},
      {"a speed that is no number is 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "2400bps"; },
       {{2, "38400"}, {5, "38400"}}},
      {"an empty speed is 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = ""; },
       {{2, "38400"}, {5, "38400"}}},
      {"1 goes up to 300",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "1"; },
       {{2, "300"}, {5, "300"}}},
      {"minutes held to 546",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.MinutesLeft = "600"; },
       {{18, "32760"}, {19, "546"}}},
      {"546 minutes exactly",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.MinutesLeft = "546"; },
       {{18, "32760"}, {19, "546"}}},
      {"negative minutes held to 0",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.MinutesLeft = "-5"; },
       {{18, "0"}, {19, "0"}}},
      {"minutes with words after them",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) {
         c.MinutesLeft = "  45 min";
       },
       {{18, "2700"}, {19, "45"}}},
      {"node 10",
       [](Caller&, BoardSettings&, std::uint8_t& node, host::LocalTime&) { node = 10; },
       {{4, "10"}}},
      {"node 35",
       [](Caller&, BoardSettings&, std::uint8_t& node, host::LocalTime&) { node = 35; },
       {{4, "35"}}},
      {"level as DORINFO writes it",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.SecurityLevel = -1; },
       {{15, "-1"}}},
      {"a one-word sysop",
       [](Caller&, BoardSettings& b, std::uint8_t&, host::LocalTime&) { b.SysopLastName = ""; },
       {{35, "Dana"}}},
      {"midnight on the first of the year 2000",
       [](Caller&, BoardSettings&, std::uint8_t&, host::LocalTime& now) {
         // The year is written as its last two digits with the zero kept, so 2000 gives "00".
         // Hours and minutes are padded to two digits as well.
         now = {2000, 1, 1, 0, 0, 0};
       },
       {{17, "01/01/00"}, {43, "01/01/00"}, {44, "00:00"}, {45, "00:00"}}},
      {"the last second of 1999",
       [](Caller&, BoardSettings&, std::uint8_t&, host::LocalTime& now) {
         // Seconds are dropped, not rounded: 23:59:59 stays "23:59" and the date does not move on.
         now = {1999, 12, 31, 23, 59, 59};
       },
       {{17, "12/31/99"}, {43, "12/31/99"}, {44, "23:59"}, {45, "23:59"}}},
      {"255-character fields are cut to 77",
       [](Caller& c, BoardSettings& b, std::uint8_t&, host::LocalTime&) {
         // The cut applies to the finished line: "COM" and 74 digits make 77, which leaves no room
         // for the colon. In the same way the sysop's first name pushes out the blank and the last
         // name.
         c.Port = ShortString(std::string(255, '7').c_str(), 255);
         b.SysopFirstName = ShortString(std::string(255, 's').c_str(), 255);
         c.FullName = ShortString(std::string(255, 'x').c_str(), 255);
       },
       {{1, "COM" + std::string(74, '7')}, {10, k77}, {35, std::string(77, 's')}, {36, k77}}},
      {"76 characters and the separator fit",
       [](Caller& c, BoardSettings& b, std::uint8_t&, host::LocalTime&) {
         // The boundary itself: 76 letters and the blank make 77, so only the "R" is lost, and a
         // full name of exactly 77 is kept whole.
         b.SysopFirstName = ShortString(std::string(76, 's').c_str(), 76);
         b.SysopLastName = "R";
         c.FullName = ShortString(std::string(77, 'x').c_str(), 77);
       },
       {{10, k77}, {35, std::string(76, 's') + " "}, {36, k77}}},
      {"a caller's LF is a blank",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.FullName = "Eve\n1"; },
       {{10, "Eve 1"}, {36, "Eve 1"}}},
  };
  // Each case starts from fresh copies of the example's values, so one case's change does not
  // carry into the next.
  CheckLayoutCases(fake_, WriteDoorSys, kExample, cases);
}

}  // namespace
}  // namespace door
