#pragma once
// Runs a drop-file writer over the in-memory host and splits what it wrote into its lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/drop_file.h"
#include "support/fake_host.h"
#include "text/io_result.h"
#include "text/text_file.h"

namespace door {

struct Written {
  std::vector<std::string> lines;
  bool whole = false;  // every line ended in CR LF, and nothing followed the last
};

inline Written WriteWith(support::FakeHost& fake, void (*write)(text::TextFile&, const DropFacts&),
                         const DropFacts& facts) {
  text::TextFile target;
  text::NameTextFile(target, "DROP");
  text::CreateForWriting(target);
  write(target, facts);
  text::CloseTextFile(target);
  std::size_t placed = 0;
  EXPECT_EQ(text::PlaceHeldFiles(placed), 0);
  EXPECT_EQ(text::TakeIoResult(), 0);
  Written written;
  std::string bytes = fake.files.at("DROP");
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    written.lines.push_back(line);
  }
  written.whole = start == bytes.size();
  return written;
}

// The caller of the worked example; the cases change what they need.
inline Caller ExampleCaller() {
  Caller caller;
  caller.FullName = "John Smith";
  caller.FirstName = "John";
  caller.Speed = "2400";
  caller.Port = "1";
  caller.MinutesLeft = "45";
  caller.SecurityLevel = 10;
  return caller;
}

inline const BoardSettings kExampleBoard{"Harbor Light BBS", "Dana", "Reyes"};
inline constexpr host::LocalTime kExampleTime{2026, 3, 7, 21, 5, 9};

// A case of a table: what it changes from the example, and the lines (from 1) it expects.
struct LayoutCase {
  const char* label;
  void (*change)(Caller& caller, BoardSettings& board, std::uint8_t& node, host::LocalTime& now);
  std::vector<std::pair<int, std::string>> lines;
};

// Each case's lines over the example's, which every other line must keep.
inline void CheckLayoutCases(support::FakeHost& fake,
                             void (*write)(text::TextFile&, const DropFacts&),
                             const std::vector<std::string>& example,
                             const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    Caller caller = ExampleCaller();
    BoardSettings board = kExampleBoard;
    std::uint8_t node = 1;
    host::LocalTime now = kExampleTime;
    if (c.change != nullptr) c.change(caller, board, node, now);
    std::vector<std::string> expected = example;
    for (const auto& [number, line] : c.lines) expected.at(number - 1) = line;
    Written written = WriteWith(fake, write, DropFacts{board, caller, node, now});
    EXPECT_TRUE(written.whole);
    ASSERT_EQ(written.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(written.lines[i], expected[i]) << "line " << i + 1;
    }
  }
}

}  // namespace door
