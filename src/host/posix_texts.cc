/*
 * Supplies the host's lines for the help output, ended by a null pointer that stops the loop
 * printing them, and words the refusals that only this host can explain.
 */
#include "host/host_texts.h"

#include <cstring>

#include "host/posix_replacement.h"

namespace host {

// The example is quoted for a POSIX shell, which would otherwise eat its backslashes.
const char* const kHelpHostLines[] = {
    "A DOS drive X: in the directory stands for $VXDORCNV_DRIVE_X; quote backslashes",
    "for the shell, e.g.",
    "  VXDORCNV_DRIVE_C=/srv/dos vxdorcnv /P 'C:\\DOORS\\DOOR1' /B My BBS /S Jo Sysop",
    "vxdorcnv(1) lists the I/O codes and what to do about each failure.",
    nullptr,
};

// Returns the number of characters put in out, with no terminating zero. Zero means there are no
// words for this refusal, and AddCause then picks a text of its own.
std::size_t WordRefusal(Refusal refusal, const char* name, std::size_t length, char* out,
                        std::size_t capacity) {
  // The longest wording, the one for a drive, takes 6 + 1 + 24 + 1 = 32 characters.
  char words[64];
  std::size_t count = 0;
  // A name under two characters has no drive prefix to quote and gets count 0.
  if (refusal == Refusal::kNoDriveVariable && length >= 2) {
    // "drive C: has no VXDORCNV_DRIVE_C"
    char letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 32) : name[0];
    static constexpr char kBefore[] = "drive ";
    static constexpr char kWithout[] = ": has no VXDORCNV_DRIVE_";
    std::memcpy(words, kBefore, sizeof kBefore - 1);
    count = sizeof kBefore - 1;
    words[count++] = letter;
    std::memcpy(words + count, kWithout, sizeof kWithout - 1);
    count += sizeof kWithout - 1;
    words[count++] = letter;
  } else if (refusal == Refusal::kTooManySpellings) {
    static constexpr char kWords[] = "more than 7 other spellings";
    static_assert(kMaxOtherSpellings == 7, "the words name the limit");
    std::memcpy(words, kWords, sizeof kWords - 1);
    count = sizeof kWords - 1;
  }
  // Cuts rather than fails: with capacity 10 the caller gets "drive C: h".
  if (count > capacity) count = capacity;
  std::memcpy(out, words, count);
  return count;
}

}  // namespace host
