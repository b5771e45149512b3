/*
 * Feeds made-up VXDOORS.DAT bytes to ReadDoorFile and writes the resulting Caller with
 * WriteDorinfo, both over the in-memory host. The fields are mostly judged by the DORINFO1.DEF
 * lines they lead to, so a mismatch can come from the reading or the writing side. The remaining
 * tests look at how a read ends, at the complete output and at line feeds inside a caller's
 * fields.
 */
#include "door/door_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dorinfo.h"
#include "support/fake_host_test.h"

namespace door {
namespace {

using support::FakeHost;
using support::Request;
using text::TakeIoResult;

// VXDOORS.DAT from its lines, each ended by CR LF.
std::string DoorFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string WithLines(std::string line2, std::string line4, std::string line5, std::string line6,
                      std::string line7, std::string line11) {
  return DoorFile({"1", line2, "3", line4, line5, line6, line7, "8", "9", "10", line11});
}

class DoorFileTest : public support::FakeHostTest {
 protected:
  // Reads bytes as VXDOORS.DAT.
  ReadOutcome Read(const std::string& bytes, Caller& fields) {
    fake_.files["VXDOORS.DAT"] = bytes;
    text::TextFile source;
    text::NameTextFile(source, "VXDOORS.DAT");
    text::OpenForReading(source);
    // Taking the result here keeps an error of the opening from being put down to ReadDoorFile.
    EXPECT_EQ(TakeIoResult(), 0);
    ReadOutcome outcome = ReadDoorFile(source, fields);
    EXPECT_EQ(TakeIoResult(), 0);  // the code is the outcome's, taken
    text::CloseTextFile(source);
    return outcome;
  }

  std::string Write(const BoardSettings& settings, const Caller& fields) {
    text::TextFile target;
    text::NameTextFile(target, "DORINFO1.DEF");
    text::CreateForWriting(target);
    // Node 1 and a zeroed time are fixed for all tests here; the expected lines do not vary with
    // them.
    WriteDorinfo(target, DropFacts{settings, fields, 1, {}});
    text::CloseTextFile(target);
    EXPECT_EQ(TakeIoResult(), 0);
    std::size_t placed = 0;
    // The file has to be closed and then placed before its bytes can be looked up under its name.
    EXPECT_EQ(text::PlaceHeldFiles(placed), 0);
    return fake_.files.at("DORINFO1.DEF");
  }

  // Line number (from 1) of the DORINFO1.DEF that fields give.
  std::string DorinfoLine(const Caller& fields, int number) {
    std::string bytes = Write(BoardSettings{}, fields);
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
  }
};

// The last name is the full name from its first blank on, blank included, in upper case: "John Q
// Smith" gives " Q SMITH". Without a blank the whole name is used. Only ASCII letters are raised,
// so bytes such as \xfc stay. Minutes are padded on the left to three characters, but an empty
// field stays empty.
TEST_F(DoorFileTest, ReshapesEachField) {
  struct Case {
    const char* label;
    std::string bytes;
    // Fields and output lines are held to 255 characters. In the long case "a " and 253 letters
    // survive of the name, 250 digits leave room for just " BAUD", and "COM" leaves room for 252
    // digits of the port.
    std::string last_name, first_name, speed, port, minutes;
    // The level wraps to a signed 16-bit number: 40000 - 65536 = -25536, and 70000 - 65536 = 4464.
    std::int16_t level;
  } cases[] = {
      {"worked example", WithLines("John Smith", "John", "2400", "1", "45", "10"), " SMITH", "John",
       "2400 BAUD,N,8,1", "COM1", " 45", 10},
      {"no blank in the name", WithLines("smith", "john", "", "", "5", "-5"), "SMITH", "john",
       " BAUD,N,8,1", "COM", "  5", -5},
      {"middle initial", WithLines("John Q Smith", "John", "9600", "2", "120", "+7"), " Q SMITH",
       "John", "9600 BAUD,N,8,1", "COM2", "120", 7},
      {"leading blank", WithLines(" john smith", "x", "1", "1", "1440", "007"), " JOHN SMITH", "x",
       "1 BAUD,N,8,1", "COM1", "1440", 7},
      {"only blank is the last", WithLines("john ", "x", "1", "1", "", "10 more words"), " ", "x",
       "1 BAUD,N,8,1", "COM1", "", 10},
      {"high bytes stay",
       WithLines("j\xe9r\xf4me d\xfcrst", "j\xe9r\xf4me", "1", "1", " ", "32768"), " D\xfcRST",
       "j\xe9r\xf4me", "1 BAUD,N,8,1", "COM1", "   ", -32768},
      {"wrap of 40000", WithLines("a b", "a", "1", "1", "12", "40000"), " B", "a", "1 BAUD,N,8,1",
       "COM1", " 12", -25536},
      {"wrap of 65536", WithLines("a b", "a", "1", "1", "12", "65536"), " B", "a", "1 BAUD,N,8,1",
       "COM1", " 12", 0},
      {"wrap of 65535 and 70000", WithLines("a b", "a", "1", "1", "12", "65535"), " B", "a",
       "1 BAUD,N,8,1", "COM1", " 12", -1},
      {"70000", WithLines("a b", "a", "1", "1", "12", "70000"), " B", "a", "1 BAUD,N,8,1", "COM1",
       " 12", 4464},
      {"number on a later line",
       DoorFile({"1", "a b", "3", "a", "1", "1", "1", "8", "9", "10", "  ", "", "\t99 x"}), " B",
       "a", "1 BAUD,N,8,1", "COM1", "  1", 99},
      {"lines after 11 change nothing",
       DoorFile({"1", "a b", "3", "a", "1", "1", "1", "8", "9", "10", "3", "junk", "12abc"}), " B",
       "a", "1 BAUD,N,8,1", "COM1", "  1", 3},
      {"long lines are cut",
       WithLines("a " + std::string(300, 'b'), "a", std::string(250, '9'), std::string(254, '7'),
                 std::string(256, '6'), "1"),
       " " + std::string(253, 'B'), "a", std::string(250, '9') + " BAUD",
       "COM" + std::string(252, '7'), std::string(255, '6'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Caller fields;
    // Values from before the read, which would show up in the output if ReadDoorFile left either
    // field alone.
    fields.FirstName = "stale";
    fields.SecurityLevel = 12345;
    ReadOutcome outcome = Read(c.bytes, fields);
    // Ends the test at a read that did not complete, since the lines below would then compare
    // half-filled fields.
    ASSERT_EQ(outcome.end, ReadEnd::kComplete);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(DorinfoLine(fields, 8), c.last_name);
    EXPECT_EQ(DorinfoLine(fields, 7), c.first_name);
    EXPECT_EQ(DorinfoLine(fields, 5), c.speed);
    EXPECT_EQ(DorinfoLine(fields, 4), c.port);
    EXPECT_EQ(DorinfoLine(fields, 12), c.minutes);
    EXPECT_EQ(DorinfoLine(fields, 11), std::to_string(c.level));
  }
}

TEST_F(DoorFileTest, StopsAtTheFirstFailingRead) {
  struct Case {
    const char* label;
    std::string bytes;
    ReadEnd end;
    text::IoCode code;
  } cases[] = {
      {"level no number", WithLines("a b", "a", "1", "1", "1", "12abc"), ReadEnd::kLevelNotANumber,
       106},
      {"first word after a blank line 11 no number",
       DoorFile({"1", "a b", "3", "a", "1", "1", "1", "8", "9", "10", "", "x"}),
       ReadEnd::kLevelNotANumber, 106},
      // Cut off before the number of line 11: the door would get a caller of level 0.
      {"empty file", "", ReadEnd::kEndsBeforeLevel, 0},
      {"ten lines", DoorFile({"1", "a b", "3", "a", "1", "1", "12", "8", "9", "10"}),
       ReadEnd::kEndsBeforeLevel, 0},
      {"LF line ends are one line", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
       ReadEnd::kEndsBeforeLevel, 0},
      {"Ctrl-Z ends the file", "1\r\nann lee\r\n3\r\nann\x1a\r\n2400\r\n",
       ReadEnd::kEndsBeforeLevel, 0},
      {"Ctrl-Z right before the number",
       DoorFile({"1", "a b", "3", "a", "1", "1", "1", "8", "9", "10"}) + " \x1a" + "10\r\n",
       ReadEnd::kEndsBeforeLevel, 0},
      {"blank line 11 to the end",
       DoorFile({"1", "a b", "3", "a", "1", "1", "1", "8", "9", "10", " ", "", "\t"}),
       ReadEnd::kEndsBeforeLevel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Caller fields;
    // What the fields hold after a failed read is not checked, so nothing here promises that they
    // stay unchanged.
    ReadOutcome outcome = Read(c.bytes, fields);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.code, c.code);
  }

  // A failing block read: the lines behind it are not asked for.
  std::string bytes = WithLines("a b", "a", "1", "1", "1", "1") + std::string(300, 'z');
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    // A new host drops the earlier faults and starts the count of requests at zero; Read then
    // stores the file again.
    fake_ = FakeHost();
    // Short reads keep the level out of reach until after the third one, so each of the three
    // faults strikes while lines are still being asked for.
    fake_.read_sizes = {4};
    fake_.faults = {{Request::kRead, failing, host::kReadFault}};
    Caller fields;
    ReadOutcome outcome = Read(bytes, fields);
    EXPECT_EQ(outcome.end, ReadEnd::kReadFailed);
    EXPECT_EQ(outcome.code, host::kReadFault);
    // A count equal to the failing read shows that no further read was tried after it.
    EXPECT_EQ(fake_.Count(Request::kRead), failing);
  }
}

TEST_F(DoorFileTest, WritesTheTwelveLines) {
  Caller fields;
  ASSERT_EQ(Read(WithLines("John Smith", "John", "2400", "1", "45", "10"), fields).end,
            ReadEnd::kComplete);
  BoardSettings settings{"VORTALUX Bulletin Board System", "Rolf", "Anvik"};
  EXPECT_EQ(Write(settings, fields),
            "VORTALUX Bulletin Board System\r\nRolf\r\nAnvik\r\nCOM1\r\n2400 BAUD,N,8,1\r\n 0\r\n"
            "John\r\n SMITH\r\n\r\n 1\r\n10\r\n 45\r\n");

  // The caller as empty lines of each would give it.
  Caller empty;
  // The fixed texts "COM" and " BAUD,N,8,1" stay without a value beside them, and the level is 0.
  EXPECT_EQ(Write(BoardSettings{}, empty),
            "\r\n\r\n\r\nCOM\r\n BAUD,N,8,1\r\n 0\r\n\r\n\r\n\r\n 1\r\n0\r\n\r\n");
}

TEST_F(DoorFileTest, ACallersLineFeedsCannotStartALine) {
  Caller fields;
  // Lines ending in LF alone stay inside one line of VXDOORS.DAT.
  ASSERT_EQ(
      Read(WithLines("Eve x\n\n32767", "Eve\n32767", "2400\n", "1", "45\n", "-1"), fields).end,
      ReadEnd::kComplete);
  BoardSettings settings{"Board", "Sy", "Sop"};
  // Each LF becomes one blank, so two in a row give two. A bare LF would look like a line end to a
  // program that accepts it and would shift the lines after it. The LF also counts towards the
  // width: "45\n" is already three characters and comes out as "45 " without padding.
  EXPECT_EQ(Write(settings, fields),
            "Board\r\nSy\r\nSop\r\nCOM1\r\n2400  BAUD,N,8,1\r\n 0\r\nEve 32767\r\n"
            " X  32767\r\n\r\n 1\r\n-1\r\n45 \r\n");
}

}  // namespace
}  // namespace door
