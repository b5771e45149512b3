/*
 * Checks WriteChainTxt against a table of its 37 output lines. A case changes the example caller,
 * board, node or clock and names, counting from 1, just the lines that must then differ;
 * CheckLayoutCases holds all other lines to kExample. A change that leaks into a line its case
 * does not name therefore fails as well.
 */
#include "door/chain_txt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/drop_file_lines.h"
#include "support/fake_host_test.h"

namespace door {
namespace {

// The worked example's 37 lines, one by one as the layout's table gives them.
const std::vector<std::string> kExample = {
    "1",          "John Smith",
    "John Smith", "",
    "0",          "?",
    "0",          "03/07/26",
    "80",         "24",
    "10",         "0",
    "0",          "1",
    "1",          "2700",
    "",           "",
    "",           "2400",
    "1",          "Harbor Light BBS",
    "Dana Reyes", "75909",
    "0",          "0",
    "0",          "0",
    "0",          "8N1",
    "2400",       "0",
    "N",          "N",
    "N",          "0",
    "0",
};

class ChainTxtTest : public support::FakeHostTest {};

TEST_F(ChainTxtTest, WritesTheLayoutLineByLine) {
  // The size check guards the table itself: a line lost from kExample would shift the line numbers
  // that the cases use.
  ASSERT_EQ(kExample.size(), 37u);
  std::vector<LayoutCase> cases = {
      {"worked example", nullptr, {}},
      {"a local caller",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Port = "0"; },
       {{15, "0"}, {20, "KB"}, {21, "0"}}},
      {"a local caller at speed 0",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) {
         c.Port = "00";
         c.Speed = "0";
       },
       {{15, "0"}, {20, "KB"}, {21, "00"}, {31, "0"}}},
      {"28800 goes up to 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "28800"; },
       {{20, "38400"}, {31, "38400"}}},
      {"a speed that is no number is 38400",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.Speed = "fast"; },
       {{20, "38400"}, {31, "38400"}}},
      {"minutes held to 546",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.MinutesLeft = "9999"; },
       {{16, "32760"}}},
      {"minutes in hexadecimal, as the number rules read them",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.MinutesLeft = "$10"; },
       {{16, "960"}}},
      {"level 32767 and a two-digit port",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) {
         // The largest level a signed 16-bit number holds.
         c.SecurityLevel = 32767;
         c.Port = "10";
       },
       {{11, "32767"}, {21, "10"}}},
      {"nodes carry no node here",
       [](Caller&, BoardSettings&, std::uint8_t& node, host::LocalTime&) { node = 35; },
       {}},
      {"a one-word sysop",
       [](Caller&, BoardSettings& b, std::uint8_t&, host::LocalTime&) { b.SysopLastName = ""; },
       {{23, "Dana"}}},
      {"midnight",
       [](Caller&, BoardSettings&, std::uint8_t&, host::LocalTime& now) {
         now = {2031, 11, 30, 0, 0, 0};
       },
       {{8, "11/30/31"}, {24, "0"}}},
      {"the last second of the day",
       [](Caller&, BoardSettings&, std::uint8_t&, host::LocalTime& now) {
         // 23 * 3600 + 59 * 60 + 59 = 86399.
         now = {2026, 3, 7, 23, 59, 59};
       },
       {{24, "86399"}}},
      {"names cut to 32, the sysop to 12, the rest to 77",
       [](Caller& c, BoardSettings& b, std::uint8_t&, host::LocalTime&) {
         c.FullName = ShortString(std::string(255, 'x').c_str(), 255);
         c.Port = ShortString(std::string(255, '7').c_str(), 255);
         b.BbsName = ShortString(std::string(255, 'b').c_str(), 255);
         // Eleven letters and the separating blank make 12, so the cut falls right after the blank
         // and none of the last name is left.
         b.SysopFirstName = "Alexandrina";
         b.SysopLastName = "Reyes";
       },
       {{2, std::string(32, 'x')},
        {3, std::string(32, 'x')},
        {21, std::string(77, '7')},
        {22, std::string(77, 'b')},
        {23, "Alexandrina "}}},
      {"a caller's LF is a blank",
       [](Caller& c, BoardSettings&, std::uint8_t&, host::LocalTime&) { c.FullName = "Eve\n1"; },
       {{2, "Eve 1"}, {3, "Eve 1"}}},
  };
  // A wrong line count in one case ends the whole call, so the cases after it are not run.
  CheckLayoutCases(fake_, WriteChainTxt, kExample, cases);
}

}  // namespace
}  // namespace door
