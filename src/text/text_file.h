#pragma once
// TextFile: a line-oriented text file with its own 128-byte buffer, read and written through the
// host in blocks. Every failure goes to the pending I/O result; while a code is pending, reads and
// writes on every TextFile do nothing.

#include <cstdint>

#include "host/host.h"
#include "text/io_result.h"
#include "text/short_string.h"

namespace text {

inline constexpr std::size_t kTextFileBuffer = 128;
// Longer names are refused rather than cut, so that a file never appears under a wrong name.
inline constexpr std::size_t kMaxFileName = 79;

enum class FileMode : std::uint8_t { kClosed, kReading, kWriting };

// The fields belong to the operations below; callers only name, open, read, write and close.
struct TextFile {
  ShortString name;
  FileMode mode = FileMode::kClosed;
  host::FileKind kind = host::FileKind::kDisk;
  host::Handle handle{};  // only while open: nothing reads it once closed
  // Reading: the end of the file or a 0x1A was met; nothing more is ever read.
  bool at_end = false;
  // Writing: bytes were lost (a failed block, or a write dropped for a pending code); the file
  // must not take its name at closing. lost_code is the failure that lost them.
  bool incomplete = false;
  IoCode lost_code = 0;
  std::uint8_t count = 0;     // bytes in the buffer
  std::uint8_t position = 0;  // reading: the next byte to hand out
  std::uint8_t buffer[kTextFileBuffer] = {};
};

// Standard output, in writing mode once OpenConsoleOutput has run.
extern TextFile ConsoleOutput;
void OpenConsoleOutput();

void NameTextFile(TextFile& file, const ShortString& name);
void OpenForReading(TextFile& file);
// An existing file of the name is replaced only when CloseTextFile finds every write succeeded
// and PlaceHeldFiles then puts it in place.
void CreateForWriting(TextFile& file);
// A disk file being written is held, closed, for PlaceHeldFiles when every write succeeded, and
// removed otherwise.
void CloseTextFile(TextFile& file);
// Puts every file that CloseTextFile held in place, in the order they were closed. On a failure
// placed tells how many took their names before it; the rest are removed, their old files kept.
IoCode PlaceHeldFiles(std::size_t& placed);

// Up to the next CR or the end, at most 255 bytes; the CR is not consumed.
ShortString ReadText(TextFile& file);
// Past the next CR, and an LF right after it.
void SkipLine(TextFile& file);
// Skips bytes 0x00 to 0x20, then converts the first 32 bytes of the word that follows:
// [+-] digits or [+-] $ hex digits. On a malformed word: 106 pending and 0. found tells whether
// there was a word at all: false (and 0) when the readable content ended first, or nothing was
// read for a pending code or a failed block.
std::int32_t ReadNumber(TextFile& file, bool& found);
ShortString ReadTextLine(TextFile& file);
// The number that the first word of a line read as text gives by ReadNumber's rules (bytes
// 0x00 to 0x20 before it skipped, the rest of the line ignored); false when the line holds no
// word or the word is malformed. Sets no I/O result.
bool NumberOfLine(const ShortString& line, std::int32_t& value);
std::int32_t ReadNumberLine(TextFile& file, bool& found);

void WriteText(TextFile& file, const ShortString& text);
void WriteChar(TextFile& file, char c);
void WriteNumber(TextFile& file, std::int32_t value);
// CR LF; a device also gets what has collected.
void WriteLineEnd(TextFile& file);
void WriteTextLine(TextFile& file, const ShortString& text);
// The same for count bytes that need not be made a text first.
void WriteTextLine(TextFile& file, const char* bytes, std::size_t count);

// Removes every file being written that has not taken its name yet; an existing file of that
// name stays as it was. Async-signal-safe.
void RemoveUnfinishedFiles();
// For a signal handler: RemoveUnfinishedFiles, and what the console holds handed over.
// Async-signal-safe.
void AbandonFilesOnInterrupt();

}  // namespace text
