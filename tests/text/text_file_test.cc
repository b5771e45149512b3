/*
 * Drives the text file layer against the in-memory host and checks the lines, numbers, result
 * codes and blocks that come out. Failures land in one pending code shared by all files, and
 * TakeIoResult hands it over and clears it, so a test takes it after the steps it judges. Output
 * passes through stages in a fixed order: writes fill a buffer, CloseTextFile hands over what is
 * left, and PlaceHeldFiles gives a disk file its name.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_host_test.h"

namespace text {
namespace {

using support::FakeHost;
using support::Fault;
using support::Request;

std::string Bytes(const ShortString& text) { return std::string(text.Bytes(), text.Length()); }

// OpenWith and Create both take the result code after opening, so a test starts its own steps with
// none pending. OpenWith puts the bytes on the host first, since opening a name that is not there
// fails.
class TextFileTest : public support::FakeHostTest {
 protected:
  TextFile OpenWith(const std::string& bytes, const std::string& name = "IN.DAT") {
    fake_.files[name] = bytes;
    TextFile file;
    NameTextFile(file, ShortString(name.data(), name.size()));
    OpenForReading(file);
    EXPECT_EQ(TakeIoResult(), 0);
    return file;
  }

  // Puts the held files in place; how many took their names.
  static std::size_t Place() {
    std::size_t placed = 0;
    EXPECT_EQ(PlaceHeldFiles(placed), 0);
    return placed;
  }
  TextFile Create(const std::string& name = "OUT.DEF") {
    TextFile file;
    NameTextFile(file, ShortString(name.data(), name.size()));
    CreateForWriting(file);
    EXPECT_EQ(TakeIoResult(), 0);
    return file;
  }
};

// CR ends a line, and an LF right after it belongs to that line end; an LF elsewhere is data. So
// AB CR CR LF CD gives "AB", an empty line and "CD". Characters past 255 are dropped, but the next
// read still starts on the next line. Ctrl-Z ends the file even in the middle of a line.
TEST_F(TextFileTest, ReadsLinesByTheirLineEnds) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;  // then every further line reads empty
  } cases[] = {
      {"CR LF", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"LF inside a line", "AB\nCD\r\n", {"AB\nCD"}},
      {"CR alone", "AB\rCD\r", {"AB", "CD"}},
      {"CR CR LF", "AB\r\r\nCD", {"AB", "", "CD"}},
      {"LF CR is a line end and an LF", "AB\n\rCD", {"AB\n", "CD"}},
      {"last line without line end", "AB\r\nCD", {"AB", "CD"}},
      {"300 characters", std::string(300, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"255 characters then CR", std::string(255, 'y') + "\rnext", {std::string(255, 'y'), "next"}},
      {"Ctrl-Z mid-line",
       "AB\r\nC\x1a"
       "D\r\nEF\r\n",
       {"AB", "C"}},
      {"Ctrl-Z at the start",
       "\x1a"
       "AB\r\n",
       {}},
      {"empty file", "", {}},
      {"NUL and high bytes", std::string("\0\x80\xff", 3) + "\r\n", {std::string("\0\x80\xff", 3)}},
  };
  for (const Case& c : cases) {
    // With blocks of 1, a CR and its LF arrive in separate reads, so the pair must be recognised
    // across a block border. The lines must come out the same for each size.
    for (std::size_t block : {1, 3, 127, 128}) {
      SCOPED_TRACE(testing::Message() << c.label << ", blocks of " << block);
      fake_.read_sizes = {block};
      TextFile file = OpenWith(c.bytes);
      for (const std::string& line : c.lines) EXPECT_EQ(Bytes(ReadTextLine(file)), line);
      // Reading on at the end is no error: lines are empty, numbers are 0 and no code is set.
      for (int more = 0; more < 3; ++more) {
        EXPECT_EQ(Bytes(ReadTextLine(file)), "");
        bool found = false;
        EXPECT_EQ(ReadNumberLine(file, found), 0);
      }
      EXPECT_EQ(TakeIoResult(), 0);
      CloseTextFile(file);
      EXPECT_EQ(TakeIoResult(), 0);
    }
  }
}

// Blanks and line ends before the number are skipped, and its text runs to the next blank, line
// end or Ctrl-Z. That text must convert as a whole, so "12abc" fails rather than giving 12. Forty
// digits ending in 1234 give 0 without an error because only the front of an overlong text counts;
// 32 digits ending in 9 still give 9.
TEST_F(TextFileTest, ReadsNumbersInTheirOwnRules) {
  struct Case {
    std::string bytes;
    // Hexadecimal takes any 32-bit pattern, so $FFFFFFFF is -1. Decimal digits must fit as a
    // positive number before the sign applies, so -2147483648 fails while -$80000000 gives that
    // same value.
    std::int32_t value;
    // 106 marks a text that does not convert, with the value then 0. No text at all is code 0 with
    // found false, which is how a caller tells a missing number from a real 0.
    IoCode code;
    bool found = true;  // a number text was there, whether or not it converts
  } cases[] = {
      {"7", 7, 0},
      {"  \t7\r\n", 7, 0},
      {"\r\n\r\n   42 and more", 42, 0},
      {"+7", 7, 0},
      {"0042", 42, 0},
      {"-5", -5, 0},
      {"$1f", 31, 0},
      {"$1F", 31, 0},
      {"-$10", -16, 0},
      {"$FFFFFFFF", -1, 0},
      {"$7FFFFFFF", 2147483647, 0},
      {"-$80000000", -2147483647 - 1, 0},
      {"$000000000001", 1, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {std::string(36, '0') + "1234", 0, 0},
      {std::string(31, '0') + "9", 9, 0},
      {"", 0, 0, false},
      {" \r\n \t ", 0, 0, false},
      {"\x1a"
       "5",
       0, 0, false},
      {" \r\n\x1a"
       "5",
       0, 0, false},
      {"5\x1a"
       "6",
       5, 0},
      {"2147483648", 0, 106},
      {"-2147483648", 0, 106},
      {"$100000000", 0, 106},
      {"12abc", 0, 106},
      {"1.5", 0, 106},
      {"-", 0, 106},
      {"$", 0, 106},
      {"-$", 0, 106},
      {"+-1", 0, 106},
      {"$G", 0, 106},
      {"0x10", 0, 106},
      {"1$", 0, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextFile file = OpenWith(c.bytes);
    // Starts as the opposite of what is expected, so a call that leaves found alone fails the
    // check.
    bool found = !c.found;
    EXPECT_EQ(ReadNumber(file, found), c.value);
    EXPECT_EQ(TakeIoResult(), c.code);
    EXPECT_EQ(found, c.found);
    CloseTextFile(file);
  }
}

TEST_F(TextFileTest, NumberLineDropsTheRestOfItsLine) {
  TextFile file = OpenWith("  10 levels up\r\nnext\r\n");
  bool found = false;
  // The read takes " levels up" and the line end along with the number; otherwise the next line
  // would be that remainder.
  EXPECT_EQ(ReadNumberLine(file, found), 10);
  EXPECT_EQ(Bytes(ReadTextLine(file)), "next");
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextFileTest, APendingCodeBlocksEveryFileUntilTaken) {
  TextFile first = OpenWith("one\r\n", "A");
  TextFile second = OpenWith("two\r\n", "B");
  TextFile out = Create();
  // Occurrence 1 is the read for first below, since opening the two files has not read anything
  // yet.
  fake_.faults = {{Request::kRead, 1, host::kReadFault}};
  EXPECT_EQ(Bytes(ReadTextLine(first)), "");
  // Noted after the failure, so the comparison below shows that the calls on second did not reach
  // the host. Its line is still there once the code is taken.
  int reads = fake_.Count(Request::kRead);
  EXPECT_EQ(Bytes(ReadTextLine(second)), "");
  bool found = false;
  EXPECT_EQ(ReadNumberLine(second, found), 0);
  WriteTextLine(out, "lost");
  WriteNumber(out, 5);
  WriteChar(out, 'x');
  EXPECT_EQ(fake_.Count(Request::kRead), reads);
  EXPECT_EQ(TakeIoResult(), host::kReadFault);
  EXPECT_EQ(Bytes(ReadTextLine(second)), "two");
  CloseTextFile(out);
  // out missed bytes while the code was pending, so it must not take its name.
  EXPECT_NE(TakeIoResult(), 0);
  EXPECT_EQ(fake_.files.count("OUT.DEF"), 0u);
}

TEST_F(TextFileTest, CloseRules) {
  // A file that was not given a name or opened counts as closed, and closing it is an error.
  TextFile never_opened;
  CloseTextFile(never_opened);
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpen);

  // Closing a file in reading mode leaves whatever is pending, and never fails itself.
  TextFile in = OpenWith("x");
  SetIoResult(42);
  fake_.faults = {{Request::kClose, 1, host::kWriteFault}};
  CloseTextFile(in);
  EXPECT_EQ(TakeIoResult(), 42);
  EXPECT_EQ(fake_.OpenHandles(), 0u);

  // What the buffer holds is handed over at closing even with a code pending.
  TextFile out = Create();
  WriteText(out, "abc");
  // Set after the write, because a code already pending would have kept "abc" out of the buffer.
  SetIoResult(7);
  CloseTextFile(out);
  EXPECT_EQ(TakeIoResult(), 7);
  // Held, not yet in place: the old file, if any, is what a reader finds until it is placed.
  EXPECT_EQ(fake_.files.count("OUT.DEF"), 0u);
  EXPECT_EQ(Place(), 1u);
  EXPECT_EQ(fake_.files.at("OUT.DEF"), "abc");
  CloseTextFile(out);
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpen);

  // A device written to reports its failed close as a disk file does.
  fake_.device_output["PRN"] = "";
  TextFile device = Create("PRN");
  WriteTextLine(device, "x");
  // Faults count from the start of the test, so the current count plus 1 aims at the very next
  // close.
  fake_.faults = {{Request::kClose, fake_.Count(Request::kClose) + 1, host::kWriteFault}};
  CloseTextFile(device);
  EXPECT_EQ(TakeIoResult(), host::kWriteFault);
  EXPECT_EQ(fake_.OpenHandles(), 0u);
}

// The code tells which direction was missing, not which mode the file is in: writing to a closed
// file gives the same code as writing to one open for reading.
TEST_F(TextFileTest, ModeMismatchCodes) {
  TextFile in = OpenWith("x");
  WriteText(in, "no");
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForOutput);
  WriteLineEnd(in);
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForOutput);
  TextFile out = Create();
  EXPECT_EQ(Bytes(ReadText(out)), "");
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForInput);
  SkipLine(out);
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForInput);
  bool found = false;
  EXPECT_EQ(ReadNumber(out, found), 0);
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForInput);
  TextFile closed;
  WriteChar(closed, 'x');
  EXPECT_EQ(TakeIoResult(), host::kFileNotOpenForOutput);
}

TEST_F(TextFileTest, WritesNumbersInPlainDecimal) {
  TextFile out = Create();
  // The smallest value is the awkward one, since its positive counterpart does not fit in 32 bits.
  // It is spelled as a subtraction because 2147483648 is no int.
  for (std::int32_t value : {0, -32768, 123, -1, 2147483647, -2147483647 - 1}) {
    WriteNumber(out, value);
    WriteChar(out, '|');
  }
  CloseTextFile(out);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(Place(), 1u);
  EXPECT_EQ(fake_.files.at("OUT.DEF"), "0|-32768|123|-1|2147483647|-2147483648|");
}

TEST_F(TextFileTest, DiskFilesGetBlocksOf128AndDevicesEachLine) {
  fake_.device_output["PRN"] = "";
  TextFile disk = Create("DISK");
  TextFile device = Create("PRN");
  for (int line = 0; line < 25; ++line) {
    WriteTextLine(disk, "0123456789");
    WriteTextLine(device, "0123456789");
  }
  CloseTextFile(disk);
  CloseTextFile(device);
  EXPECT_EQ(TakeIoResult(), 0);
  std::vector<std::size_t> disk_blocks, device_blocks;
  for (const support::BlockRecord& block : fake_.blocks) {
    (block.file == "DISK" ? disk_blocks : device_blocks).push_back(block.size);
  }
  // 25 lines of 10 characters plus CR LF are 300 bytes: two full blocks of 128, then 44 at
  // closing. The device gets each line of 12 as its own block.
  EXPECT_EQ(disk_blocks, (std::vector<std::size_t>{128, 128, 44}));
  EXPECT_EQ(device_blocks, std::vector<std::size_t>(25, 12));
  // One, not two: a device has nothing to put in place.
  EXPECT_EQ(Place(), 1u);
  EXPECT_EQ(fake_.files.at("DISK").size(), 300u);
  EXPECT_EQ(fake_.device_output.at("PRN").size(), 300u);
}

// Each run writes 30 lines of 12 bytes, 360 in all, so the first two blocks go out during the loop
// and the second can be made to fail there. A short write carries code 0 from the host; the text
// layer itself turns it into kDiskWriteError for a disk file.
TEST_F(TextFileTest, AFailedBlockLosesItsBytesAndStopsLaterWrites) {
  struct Case {
    const char* label;
    Fault fault;
    IoCode code;
  } cases[] = {
      {"short write", {Request::kWrite, 1, 0, 100}, host::kDiskWriteError},
      {"short write of the second block", {Request::kWrite, 2, 0, 3}, host::kDiskWriteError},
      {"nothing taken", {Request::kWrite, 1, 0, 0}, host::kDiskWriteError},
      {"device not ready", {Request::kWrite, 1, host::kDriveNotReady}, 152},
      {"write-protected", {Request::kWrite, 1, host::kWriteProtected}, 150},
      {"failing close", {Request::kClose, 1, host::kWriteFault}, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new host per case sets the request counts back to 0, so occurrences start from 1 again.
    // The object stays the same one, so it remains the host in use.
    fake_ = FakeHost();
    fake_.faults = {c.fault};
    TextFile out = Create();
    for (int line = 0; line < 30; ++line) WriteTextLine(out, "0123456789");
    // Taken before the last line and the close, so a block sent by either would show in the
    // comparison below.
    int writes = fake_.Count(Request::kWrite);
    WriteTextLine(out, "after");
    CloseTextFile(out);
    EXPECT_EQ(TakeIoResult(), c.code);
    // A file that lost bytes is not kept, whether a write or the close itself failed.
    EXPECT_EQ(fake_.files.count("OUT.DEF"), 0u);
    EXPECT_EQ(fake_.OpenHandles(), 0u);
    if (c.fault.request == Request::kWrite) {
      // Nothing more reaches the host once a block has failed, not even at closing.
      EXPECT_EQ(fake_.Count(Request::kWrite), writes);
      EXPECT_EQ(writes, c.fault.occurrence);
    }
  }
}

TEST_F(TextFileTest, ADeviceTakingFewerBytesIsNoFailure) {
  fake_.device_output["PRN"] = "";
  // The device takes 2 of 12 bytes with code 0, the kind of short write that is an error on a disk
  // file.
  fake_.faults = {{Request::kWrite, 1, 0, 2}};
  TextFile device = Create("PRN");
  WriteTextLine(device, "0123456789");
  CloseTextFile(device);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextFileTest, FailedRequestsLeaveTheFileClosed) {
  struct Case {
    Request request;
    IoCode code;
  } cases[] = {
      {Request::kOpen, 2}, {Request::kOpen, 5}, {Request::kCreate, 3}, {Request::kCreate, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fake_ = FakeHost();
    // The file exists, so an open can fail only through the fault.
    fake_.files["F"] = "x";
    fake_.faults = {{c.request, 1, c.code}};
    TextFile file;
    NameTextFile(file, "F");
    if (c.request == Request::kOpen) {
      OpenForReading(file);
    } else {
      CreateForWriting(file);
    }
    // The host's code comes through unchanged, and the file is left as if it had not been opened,
    // so closing it has nothing to release.
    EXPECT_EQ(TakeIoResult(), c.code);
    EXPECT_EQ(file.mode, FileMode::kClosed);
    CloseTextFile(file);
    EXPECT_EQ(TakeIoResult(), host::kFileNotOpen);
  }
}

TEST_F(TextFileTest, NamesOver79CharactersAreRefusedNotCut) {
  for (std::size_t length : {79, 80, 255}) {
    SCOPED_TRACE(length);
    fake_ = FakeHost();
    std::string name(length, 'N');
    fake_.files[name] = "";
    // A file also exists under the first 79 characters, so a name cut to fit would open the wrong
    // file without an error. The refusal must come before the host is asked, which the request
    // counts show.
    fake_.files[name.substr(0, 79)] = "";
    TextFile in;
    NameTextFile(in, ShortString(name.data(), name.size()));
    OpenForReading(in);
    TextFile out;
    NameTextFile(out, ShortString(name.data(), name.size()));
    CreateForWriting(out);
    if (length <= 79) {
      EXPECT_EQ(TakeIoResult(), 0);
    } else {
      EXPECT_EQ(TakeIoResult(), host::kPathNotFound);
      EXPECT_EQ(fake_.Count(Request::kOpen) + fake_.Count(Request::kCreate), 0);
      EXPECT_EQ(in.mode, FileMode::kClosed);
      EXPECT_EQ(out.mode, FileMode::kClosed);
    }
  }
}

// The handler below captures nothing, so it leaves what it was given in these two for the test to
// read after the jump.
IoCode stopped_code = 0;
ErrorSite stopped_site{};

TEST_F(TextFileTest, StopOnIoErrorStopsOnlyWhenACodeIsPending) {
  SetRunTimeErrorStop([](IoCode code, ErrorSite site) {
    stopped_code = code;
    stopped_site = site;
    host::EndProcess(code);
  });
  // -1 says the body came back by itself: with no code pending the handler is not called.
  EXPECT_EQ(fake_.RunUntilEnd([] { StopOnIoError({1, 2}); }), -1);
  EXPECT_EQ(stopped_code, 0);
  SetIoResult(101);
  // The handler ends the process with the code as its status, so 101 shows that it ran and what it
  // received.
  EXPECT_EQ(fake_.RunUntilEnd([] { StopOnIoError({0x12, 0x34}); }), 101);
  EXPECT_EQ(stopped_code, 101);
  EXPECT_EQ(stopped_site.segment, 0x12);
  EXPECT_EQ(stopped_site.offset, 0x34);
  // The handler outlives the test unless it is taken out, and would then act on later tests.
  SetRunTimeErrorStop(nullptr);
}

TEST_F(TextFileTest, ConsoleOnAFileGetsBlocksAndTheRestAtClosing) {
  fake_.console_kind = host::FileKind::kDisk;
  OpenConsoleOutput();
  for (int line = 0; line < 20; ++line) WriteTextLine(ConsoleOutput, "0123456789");
  // 20 lines of 12 bytes are 240. One full block has gone out and 112 bytes wait in the buffer
  // until closing, where a console that is a device would get each line at once.
  EXPECT_EQ(fake_.console.size(), 128u);
  CloseTextFile(ConsoleOutput);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(fake_.console.size(), 240u);
}

}  // namespace
}  // namespace text
