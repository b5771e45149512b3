#include "text/text_file.h"

#include <atomic>
#include <cstring>

namespace text {

constinit TextFile ConsoleOutput;

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfText = 0x1A;
constexpr std::size_t kNumberWindow = 32;
constexpr int kEnd = -1;

host::Host& Os() { return host::CurrentHost(); }

// Makes sure the buffer holds a byte at position; false at the end of the file, or after a failed
// block read, which leaves the reader at the end with what it took so far.
bool Fill(TextFile& file) {
  if (file.at_end) return false;
  if (file.position < file.count) return true;
  host::Transfer got = Os().ReadBlock(file.handle, file.buffer, kTextFileBuffer);
  file.position = 0;
  file.count = 0;
  if (got.code != host::kIoOk) SetIoResult(got.code);
  if (got.code != host::kIoOk || got.count == 0) {
    file.at_end = true;
    return false;
  }
  file.count = static_cast<std::uint8_t>(got.count);
  return true;
}

// A 0x1A ends the readable text for good: DOS editors put one after the last line, and whatever
// stands behind it is no longer part of the file.
int PeekByte(TextFile& file) {
  if (!Fill(file)) return kEnd;
  std::uint8_t byte = file.buffer[file.position];
  if (byte == kEndOfText) {
    file.at_end = true;
    return kEnd;
  }
  return byte;
}

// The position of the first CR or 0x1A in the buffer from position up to limit, else limit.
std::size_t FindLineStop(const TextFile& file, std::size_t limit) {
  const std::uint8_t* buffer = file.buffer;
  std::size_t at = file.position;
  while (at < limit && buffer[at] != kCarriageReturn && buffer[at] != kEndOfText) ++at;
  return at;
}

void Consume(TextFile& file) { ++file.position; }

bool MayRead(TextFile& file) {
  if (IoResultPending()) return false;
  if (file.mode != FileMode::kReading) {
    SetIoResult(host::kFileNotOpenForInput);
    return false;
  }
  return true;
}

void MarkLost(TextFile& file, IoCode code) {
  file.incomplete = true;
  if (file.lost_code == host::kIoOk) file.lost_code = code;
}

bool MayWrite(TextFile& file) {
  if (IoResultPending()) {
    // The file would miss these bytes; it must not replace a complete one later.
    if (file.mode == FileMode::kWriting) MarkLost(file, PendingIoResult());
    return false;
  }
  if (file.mode != FileMode::kWriting) {
    SetIoResult(host::kFileNotOpenForOutput);
    return false;
  }
  return true;
}

// The interrupt handler hands over what the console's buffer holds: it must see the bytes before
// the count that covers them, and never a count that covers bytes already handed over. Signal
// fences order the two for a handler on the same thread; no lock could be taken there.
void SetCount(TextFile& file, std::size_t count) {
  std::atomic_signal_fence(std::memory_order_release);
  file.count = static_cast<std::uint8_t>(count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The buffer is emptied whether or not the host took it: a failed block is lost, and the pending
// code keeps later writes from pretending otherwise.
void HandOver(TextFile& file) {
  if (file.count == 0) return;
  std::size_t offered = file.count;
  SetCount(file, 0);
  host::Transfer put = Os().WriteBlock(file.handle, file.buffer, offered);
  IoCode code = put.code;
  // A handle refused for writing is, as far as the program can tell, one not open for writing;
  // so a failed console write never ends the run with status 5, which an unusable command line
  // ends with.
  if (code == host::kAccessDenied) code = host::kFileNotOpenForOutput;
  if (code == host::kIoOk && file.kind == host::FileKind::kDisk && put.count < offered) {
    code = host::kDiskWriteError;
  }
  if (code != host::kIoOk) {
    SetIoResult(code);
    MarkLost(file, code);
  }
}

// Adds bytes to the buffer, handing it over whenever it is full; false once a block has failed,
// and the rest of the bytes are dropped as any later write would be.
bool PutBytes(TextFile& file, const char* bytes, std::size_t count) {
  std::size_t used = file.count;
  if (count < kTextFileBuffer - used) {  // the usual case: it fits, and the buffer is not full
    std::memcpy(file.buffer + used, bytes, count);
    SetCount(file, used + count);
    return true;
  }
  while (count > 0) {
    std::size_t room = kTextFileBuffer - file.count;
    std::size_t piece = count < room ? count : room;
    std::memcpy(file.buffer + file.count, bytes, piece);
    SetCount(file, file.count + piece);
    bytes += piece;
    count -= piece;
    if (file.count == kTextFileBuffer) {
      HandOver(file);
      if (IoResultPending()) return false;
    }
  }
  return true;
}

// CR LF; a device also gets what has collected, so that each console line shows as it ends.
void PutLineEnd(TextFile& file) {
  std::size_t used = file.count;
  if (used + 2 < kTextFileBuffer) {
    file.buffer[used] = kCarriageReturn;
    file.buffer[used + 1] = kLineFeed;
    SetCount(file, used + 2);
  } else if (!PutBytes(file, "\r\n", 2)) {
    return;
  }
  if (file.kind == host::FileKind::kDevice) HandOver(file);
}

bool IsValidName(const ShortString& name) { return name.Length() <= kMaxFileName; }

bool ConvertNumber(const char* digits, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  bool hexadecimal = i < length && digits[i] == '$';
  if (hexadecimal) ++i;
  if (i == length) return false;
  // Hexadecimal takes up to 32 bits, decimal up to 2147483647. A step past 32 bits is caught
  // as it happens, so the value never needs 64-bit arithmetic, which costs 16-bit code dearly.
  std::uint32_t base = hexadecimal ? 16 : 10;
  std::uint32_t most = hexadecimal ? 0xFFFFFFFFu : 2147483647u;
  std::uint32_t bits = 0;
  for (; i < length; ++i) {
    char c = digits[i];
    char letter = static_cast<char>(c | 0x20);  // only 'A' to 'F' and 'a' to 'f' give 'a' to 'f'
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (letter >= 'a' && letter <= 'f') {
      digit = static_cast<std::uint32_t>(letter - 'a' + 10);
    } else {
      return false;
    }
    if (digit >= base || __builtin_mul_overflow(bits, base, &bits) ||
        __builtin_add_overflow(bits, digit, &bits) || bits > most) {
      return false;
    }
  }
  // Hexadecimal is the 32 bits as two's complement, so $FFFFFFFF is -1 and -$80000000 wraps.
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace

void OpenConsoleOutput() {
  ConsoleOutput.handle = Os().StandardOutput();
  ConsoleOutput.kind = Os().KindOf(ConsoleOutput.handle);
  ConsoleOutput.mode = FileMode::kWriting;
  ConsoleOutput.count = 0;
  ConsoleOutput.incomplete = false;
  ConsoleOutput.lost_code = host::kIoOk;
}

void NameTextFile(TextFile& file, const ShortString& name) { file.name = name; }

void OpenForReading(TextFile& file) {
  if (!IsValidName(file.name)) {
    SetIoResult(host::kPathNotFound);
    return;
  }
  host::Handle handle = host::kNoHandle;
  IoCode code = Os().OpenExisting(file.name.Bytes(), file.name.Length(), handle);
  if (code != host::kIoOk) {
    SetIoResult(code);
    return;
  }
  file.handle = handle;
  file.mode = FileMode::kReading;
  file.kind = host::FileKind::kDisk;
  file.at_end = false;
  file.count = 0;
  file.position = 0;
}

void CreateForWriting(TextFile& file) {
  if (!IsValidName(file.name)) {
    SetIoResult(host::kPathNotFound);
    return;
  }
  host::Handle handle = host::kNoHandle;
  host::FileKind kind = host::FileKind::kDisk;
  IoCode code = Os().CreateReplacement(file.name.Bytes(), file.name.Length(), handle, kind);
  if (code != host::kIoOk) {
    SetIoResult(code);
    return;
  }
  file.handle = handle;
  file.kind = kind;
  file.mode = FileMode::kWriting;
  file.incomplete = false;
  file.lost_code = host::kIoOk;
  file.count = 0;
}

void CloseTextFile(TextFile& file) {
  if (file.mode == FileMode::kClosed) {
    SetIoResult(host::kFileNotOpen);
    return;
  }
  if (file.mode == FileMode::kWriting) {
    HandOver(file);
    bool keep = !file.incomplete;
    IoCode code = Os().Close(file.handle, keep);
    if (code != host::kIoOk) {
      SetIoResult(code);
    } else if (!keep && !IoResultPending()) {
      // The failure was taken before the close, but the file still did not take its name.
      SetIoResult(file.lost_code);
    }
  } else {
    // Nothing read can be lost by closing; its answer does not matter.
    Os().Close(file.handle, false);
  }
  file.mode = FileMode::kClosed;
  file.count = 0;
}

ShortString ReadText(TextFile& file) {
  ShortString text;
  if (!MayRead(file)) return text;
  while (!text.IsFull() && Fill(file)) {
    // Take the run of the buffer up to the line's end or a 0x1A at once.
    std::size_t from = file.position;
    std::size_t limit = file.count;
    if (limit - from > ShortString::kCapacity - text.Length()) {
      limit = from + ShortString::kCapacity - text.Length();
    }
    std::size_t to = FindLineStop(file, limit);
    text.Append(reinterpret_cast<const char*>(file.buffer + from), to - from);
    file.position = static_cast<std::uint8_t>(to);
    if (to == limit) continue;  // the buffer is used up, or the text is full
    if (file.buffer[to] == kEndOfText) file.at_end = true;
    break;
  }
  return text;
}

void SkipLine(TextFile& file) {
  if (!MayRead(file)) return;
  for (;;) {
    if (!Fill(file)) return;
    std::size_t to = FindLineStop(file, file.count);
    file.position = static_cast<std::uint8_t>(to);
    if (to == file.count) continue;
    if (file.buffer[to] == kEndOfText) {
      file.at_end = true;
      return;
    }
    Consume(file);  // the CR
    break;
  }
  if (PeekByte(file) == kLineFeed) Consume(file);
}

std::int32_t ReadNumber(TextFile& file, bool& found) {
  found = false;
  if (!MayRead(file)) return 0;
  int byte = PeekByte(file);
  while (byte != kEnd && byte <= 0x20) {
    Consume(file);
    byte = PeekByte(file);
  }
  if (byte == kEnd) return 0;
  found = true;
  char digits[kNumberWindow];
  std::size_t length = 0;
  while (byte != kEnd && byte > 0x20) {
    if (length < kNumberWindow) digits[length++] = static_cast<char>(byte);
    Consume(file);
    byte = PeekByte(file);
  }
  std::int32_t value = 0;
  if (!ConvertNumber(digits, length, value)) {
    SetIoResult(host::kInvalidNumericFormat);
    return 0;
  }
  return value;
}

bool NumberOfLine(const ShortString& line, std::int32_t& value) {
  std::size_t at = 0;
  while (at < line.Length() && static_cast<std::uint8_t>(line.At(at)) <= 0x20) ++at;
  std::size_t end = at;
  while (end < line.Length() && static_cast<std::uint8_t>(line.At(end)) > 0x20) ++end;
  if (end == at) return false;
  std::size_t length = end - at < kNumberWindow ? end - at : kNumberWindow;
  value = 0;
  return ConvertNumber(line.Bytes() + at, length, value);
}

ShortString ReadTextLine(TextFile& file) {
  ShortString text = ReadText(file);
  SkipLine(file);
  return text;
}

std::int32_t ReadNumberLine(TextFile& file, bool& found) {
  std::int32_t value = ReadNumber(file, found);
  SkipLine(file);
  return value;
}

void WriteText(TextFile& file, const ShortString& text) {
  if (MayWrite(file)) PutBytes(file, text.Bytes(), text.Length());
}

void WriteChar(TextFile& file, char c) {
  if (MayWrite(file)) PutBytes(file, &c, 1);
}

void WriteNumber(TextFile& file, std::int32_t value) { WriteText(file, NumberText(value)); }

void WriteLineEnd(TextFile& file) {
  if (MayWrite(file)) PutLineEnd(file);
}

// WriteText then WriteLineEnd, with the test for a pending code made once. A line that fits in
// the buffer with its CR LF, as nearly every line does, goes in with one copy and one count.
void WriteTextLine(TextFile& file, const char* bytes, std::size_t count) {
  if (!MayWrite(file)) return;
  std::size_t used = file.count;
  if (count + 2 < kTextFileBuffer - used) {
    std::memcpy(file.buffer + used, bytes, count);
    file.buffer[used + count] = kCarriageReturn;
    file.buffer[used + count + 1] = kLineFeed;
    SetCount(file, used + count + 2);
    if (file.kind == host::FileKind::kDevice) HandOver(file);
  } else if (PutBytes(file, bytes, count)) {
    PutLineEnd(file);
  }
}

void WriteTextLine(TextFile& file, const ShortString& text) {
  WriteTextLine(file, text.Bytes(), text.Length());
}

IoCode PlaceHeldFiles(std::size_t& placed) { return Os().PlaceHeldFiles(placed); }

void RemoveUnfinishedFiles() { Os().RemoveUnfinished(); }

void AbandonFilesOnInterrupt() {
  RemoveUnfinishedFiles();
  // Only what the buffer certainly holds; the interrupted code may be in the middle of a write.
  std::size_t count = ConsoleOutput.count;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (ConsoleOutput.mode == FileMode::kWriting && count > 0 && count <= kTextFileBuffer) {
    Os().WriteBlock(ConsoleOutput.handle, ConsoleOutput.buffer, count);
  }
}

}  // namespace text
