#pragma once
// The command text counted and indexed by word, for the tests and fuzzers that state the switch
// rules word by word; the program itself walks the words once with NextWord.

#include <cstddef>

#include "run/switches.h"

namespace support {

inline std::size_t ArgumentCount(const run::CommandText& command) {
  run::CommandText::Cursor at;
  text::ShortString word;
  std::size_t count = 0;
  while (command.NextWord(at, word)) ++count;
  return count;
}

// The n-th word, from 1; the empty text for any n outside 1 to ArgumentCount().
inline text::ShortString Argument(const run::CommandText& command, std::size_t n) {
  run::CommandText::Cursor at;
  text::ShortString word;
  for (std::size_t i = 1; command.NextWord(at, word); ++i) {
    if (i == n) return word;
  }
  return text::ShortString();
}

}  // namespace support
