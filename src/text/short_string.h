#pragma once
// ShortString, a text of at most 255 bytes held by value, and the operations the program applies
// to texts. Nothing here allocates or fails: a result that would be longer keeps its first 255.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace text {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;

  // Empty. Written out so that ShortString() does not zero the whole value first; only where
  // the compiler builds the value itself (a text of static storage) are the bytes filled, so
  // that such a text needs no code at start.
  constexpr ShortString() {
    if (std::is_constant_evaluated()) {
      for (char& c : bytes_) c = '\0';
    }
  }
  // The making and copying of texts are never inlined: in VXDORCNV.COM's 16-bit code a call is
  // far fewer bytes than the copy that the compiler would repeat at every use.
  [[gnu::noinline]] constexpr ShortString(const char* bytes, std::size_t count) {
    Append(bytes, count);
  }
  // Literals of the program convert without ceremony; their terminating NUL is not part of them.
  template <std::size_t N>
  constexpr ShortString(const char (&literal)[N]) : ShortString(literal, N - 1) {}

  // Copies move only the bytes in use: most texts are short, and a whole value is 256 bytes.
  [[gnu::noinline]] constexpr ShortString(const ShortString& other) {
    Assign(other.bytes_, other.length_);
  }
  [[gnu::noinline]] constexpr ShortString& operator=(const ShortString& other) {
    if (this != &other) Assign(other.bytes_, other.length_);
    return *this;
  }

  constexpr std::size_t Length() const { return length_; }
  constexpr const char* Bytes() const { return bytes_; }
  // 0-based; index must be below Length().
  constexpr char At(std::size_t index) const { return bytes_[index]; }
  constexpr bool IsFull() const { return length_ == kCapacity; }

  // Drops what does not fit.
  constexpr void Append(char c) {
    if (length_ < kCapacity) bytes_[length_++] = c;
  }
  constexpr void Append(const char* bytes, std::size_t count) {
    std::size_t room = kCapacity - length_;
    if (count > room) count = room;
    if (std::is_constant_evaluated()) {
      for (std::size_t i = 0; i < count; ++i) bytes_[length_ + i] = bytes[i];
    } else if (count > 0) {
      std::memcpy(bytes_ + length_, bytes, count);
    }
    length_ = static_cast<std::uint8_t>(length_ + count);
  }
  constexpr void Clear() { length_ = 0; }
  [[gnu::noinline]] constexpr void Assign(const char* bytes, std::size_t count) {
    length_ = 0;
    Append(bytes, count);
  }
  constexpr void Set(std::size_t index, char c) { bytes_[index] = c; }
  // Keeps the first length bytes; a text no longer than that stays as it is.
  constexpr void Cut(std::size_t length) {
    if (length < length_) length_ = static_cast<std::uint8_t>(length);
  }

 private:
  std::uint8_t length_ = 0;
  // Only the first length_ bytes are ever read; filling the rest would cost every text made.
  char bytes_[kCapacity];
};

enum class TextOrder : std::int8_t { kLess = -1, kEqual = 0, kGreater = 1 };

ShortString JoinText(const ShortString& first, const ShortString& second);
// 1-based start; a start below 1 counts as 1, a negative count as 0; the end of text cuts short.
ShortString CopyPiece(const ShortString& text, std::int16_t start, std::int16_t count);
// 1-based position of the first occurrence of pattern in text, 0 when absent; 1 for an empty one.
std::uint16_t FindPiece(const ShortString& pattern, const ShortString& text);
// Bytes compared as unsigned values; a proper prefix is the lesser.
TextOrder CompareTexts(const ShortString& first, const ShortString& second);
// Only a to z change; bytes from 0x80 up stay as they are.
char UpperCaseChar(char c);
ShortString UpperCaseText(const ShortString& text);
// Decimal: a "-" before a negative value, no "+", no leading zeros; 0 for zero.
ShortString NumberText(std::int32_t value);
// NumberText's digits added to text, what does not fit dropped.
void AppendNumber(ShortString& text, std::int32_t value);

}  // namespace text
