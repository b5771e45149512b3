#pragma once
// The texts that belong to the host the program is built for: the help's lines on names and the
// manual, and how the variable of a DOS drive is named. Each host brings its own file of them.

namespace host {

// The help's last lines, without line ends; a null pointer ends the list.
extern const char* const kHelpHostLines[];

// The environment variable that names the directory of drive X is this stem followed by X.
extern const char kDriveVariableStem[];

}  // namespace host
