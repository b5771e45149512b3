#include "host/host_texts.h"

namespace host {

// The example is quoted for a POSIX shell, which would otherwise eat its backslashes.
const char* const kHelpHostLines[] = {
    "A DOS drive X: in the directory stands for $VXDORCNV_DRIVE_X; quote backslashes",
    "for the shell, e.g.",
    "  VXDORCNV_DRIVE_C=/srv/dos vxdorcnv /P 'C:\\DOORS\\DOOR1' /B My BBS /S Jo Sysop",
    "vxdorcnv(1) lists the I/O codes and what to do about each failure.",
    nullptr,
};

const char kDriveVariableStem[] = "VXDORCNV_DRIVE_";

}  // namespace host
