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

// DOS has its drives itself and one spelling of each name: it never refuses for either.
std::size_t WordRefusal(Refusal, const char*, std::size_t, char*, std::size_t) { return 0; }

}  // namespace host
