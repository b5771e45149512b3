#pragma once
// The texts that belong to the host the program is built for: the help's lines on names and the
// manual, and the words for the refusals that only this host knows. Each host brings its own file
// of them.

#include <cstddef>

#include "host/host.h"

namespace host {

// The help's last lines, without line ends; a null pointer ends the list.
extern const char* const kHelpHostLines[];

// Writes into out the host's own words for a refusal of the DOS-style name (a drive without its
// variable, too many spellings) and returns their length: 0 when the host has no words of its own
// for it, and the program's common words serve. What does not fit into capacity is cut.
std::size_t WordRefusal(Refusal refusal, const char* name, std::size_t length, char* out,
                        std::size_t capacity);

}  // namespace host
