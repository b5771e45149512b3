#include "host/host_texts.h"

namespace host {

// Under DOS a drive and backslashes are the system's own, and COMMAND.COM quotes nothing.
const char* const kHelpHostLines[] = {
    "A drive and backslashes in the directory are DOS's own, e.g.",
    "  VXDORCNV /P C:\\DOORS\\DOOR1 /B My BBS /S Jo Sysop",
    "/L changes nothing: DOS names have one letter case.",
    "VXDORCNV.DOC lists the I/O codes and what to do about each failure.",
    nullptr,
};

// DOS has its drives itself, so it never refuses a name for a missing variable.
const char kDriveVariableStem[] = "";

}  // namespace host
