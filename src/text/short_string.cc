/*
 * Joins, slices, searches, orders and formats texts by value, relying on ShortString's Append to
 * drop whatever passes 255 bytes. CopyPiece and FindPiece take or give 1-based positions but work
 * on 0-based offsets inside. No state outlives a call.
 */
#include "text/short_string.h"

namespace text {

ShortString JoinText(const ShortString& first, const ShortString& second) {
  ShortString joined = first;
  joined.Append(second.Bytes(), second.Length());
  return joined;
}

ShortString CopyPiece(const ShortString& text, std::int16_t start, std::int16_t count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  std::size_t from = static_cast<std::size_t>(start) - 1;
  // Keeps the unsigned subtraction below from wrapping. With 5 bytes, start 4 and count 9, from is
  // 3, available 2, and 2 bytes are taken.
  if (from >= text.Length()) return ShortString();
  std::size_t available = text.Length() - from;
  std::size_t taken = static_cast<std::size_t>(count) < available ? count : available;
  return ShortString(text.Bytes() + from, taken);
}

std::uint16_t FindPiece(const ShortString& pattern, const ShortString& text) {
  std::size_t needle = pattern.Length();
  if (needle > text.Length()) return 0;
  // The bound lets an empty pattern match at offset 0 even in an empty text.
  for (std::size_t at = 0; at + needle <= text.Length(); ++at) {
    std::size_t i = 0;
    while (i < needle && pattern.At(i) == text.At(at + i)) ++i;
    if (i == needle) return static_cast<std::uint16_t>(at + 1);
  }
  return 0;
}

TextOrder CompareTexts(const ShortString& first, const ShortString& second) {
  std::size_t common = first.Length() < second.Length() ? first.Length() : second.Length();
  for (std::size_t i = 0; i < common; ++i) {
    // Where char is signed, 0x80 would otherwise sort before "A".
    auto a = static_cast<unsigned char>(first.At(i));
    auto b = static_cast<unsigned char>(second.At(i));
    if (a != b) return a < b ? TextOrder::kLess : TextOrder::kGreater;
  }
  if (first.Length() == second.Length()) return TextOrder::kEqual;
  return first.Length() < second.Length() ? TextOrder::kLess : TextOrder::kGreater;
}

char UpperCaseChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

ShortString UpperCaseText(const ShortString& text) {
  ShortString upper = text;
  for (std::size_t i = 0; i < upper.Length(); ++i) upper.Set(i, UpperCaseChar(upper.At(i)));
  return upper;
}

void AppendNumber(ShortString& text, std::int32_t value) {
  char digits[10];
  std::size_t length = 0;
  // Negated as unsigned because -2147483648 has no positive int32_t; its ten digits just fill the
  // array.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Runs at least once, so zero gives "0". Digits come lowest first: -407 is stored as 7, 0, 4 and
  // appended backwards after the sign.
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.Append('-');
  while (length > 0) text.Append(digits[--length]);
}

ShortString NumberText(std::int32_t value) {
  ShortString text;
  AppendNumber(text, value);
  return text;
}

}  // namespace text
