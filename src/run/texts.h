#pragma once
// Every text of the run in one place: the default board name, the console lines, the fatal
// errors' messages, the reasons told on standard error, and where each console line is checked.

#include <cstddef>
#include <cstdint>

#include "host/io_code.h"
#include "text/io_result.h"
#include "text/text_file.h"

namespace run {

inline constexpr char kDefaultBbsName[] = "VORTALUX Bulletin Board System";
inline constexpr char kSourceName[] = "VXDOORS.DAT";
// The drop files in the order they are made, upper case; DORINFO's node is its eighth
// character.
inline constexpr char kDorinfoName[] = "DORINFO1.DEF";
inline constexpr std::size_t kDorinfoNodeAt = 7;
inline constexpr char kDoorSysName[] = "DOOR.SYS";
inline constexpr char kChainTxtName[] = "CHAIN.TXT";

// The usage hint; each label of the third line stands below the switch it explains.
inline constexpr char kUsageFirst[] = "Useage example:";
inline constexpr char kUsageSecond[] =
    "VXDORCNV /P C:\\VX\\DOOR1 /B Quillan Marsh's BBS /S Rolf Anvik";
inline constexpr char kUsageThird[] = "         {Write where}  {Your BBS Name}        {Sysop Name}";

inline constexpr char kReading[] = "Reading VXDOORS.DAT";
inline constexpr char kWriting[] = "Writing ";  // then the drop file's upper-case name
inline constexpr char kFinished[] = "Finished!";
inline constexpr char kCredit[] = "Converted by vxdorcnv, from the vxdorcnv project.";
inline constexpr char kAdvertisement[] =
    "Call the vxdorcnv support BBS at (555) 555-0142, 2400 to 33600 bps.";

// The fatal errors' message lines, then the halting line, its bell at its end.
inline constexpr char kSourceNotFound[] = "VXDOORS.DAT not found!";
inline constexpr char kSourceNotClosed[] = "Unable to read VXDOORS.DAT!";
inline constexpr char kTargetNotWritten[] = "Unable to create DORINFO.DEF!";
inline constexpr char kSourceNotRead[] = "An error occurred reading VXDOORS.DAT!";
inline constexpr char kHalting[] = "Halting!\a";
// The message lines of a command line that cannot be used (fatal error 5).
inline constexpr char kBadNodeNumber[] = "Bad node number!";
inline constexpr char kUnknownDropFile[] = "Unknown drop file!";
inline constexpr char kCommandLineTooLong[] = "Command line too long!";

// --help, in lines of at most 79 columns for an 80-column screen; the host's own lines
// (host/host_texts.h) follow these.
inline constexpr const char* kHelpLines[] = {
    "Usage: vxdorcnv /P directory /B board name /S sysop name",
    "Reads VXDOORS.DAT in the current directory and writes the drop files.",
    "  /P directory    where the drop files go (default: the current directory)",
    "  /B board name   the board's name, up to the next switch",
    "  /S sysop name   the sysop's first and last name, up to the next switch",
    "  /N node         1 to 35: DORINFOn.DEF, n = 1-9, then A-Z (default: 1)",
    "  /F format ...   DORINFO, DOOR.SYS and/or CHAIN.TXT (default: DORINFO)",
    "  /L              lower-case file names",
    "Exit status: 0 converted, 1 to 4 a fatal error, 5 a bad command line, 255",
    "interrupted, else the I/O code of a failed write to standard output.",
    "A failure's cause goes to standard error.",
};

// The one line on standard error after a failed run: the prefix, what failed, and for an I/O
// failure ": ", its cause and " (I/O code N)".
inline constexpr char kReasonPrefix[] = "vxdorcnv: ";
inline constexpr char kCannotOpenSource[] = "cannot open VXDOORS.DAT";
inline constexpr char kInDirectory[] = " in ";  // then the directory it was looked for in
inline constexpr char kCannotCloseSource[] = "cannot close VXDOORS.DAT";
inline constexpr char kCannotReadSource[] = "cannot read VXDOORS.DAT";
inline constexpr char kLevelNotANumber[] =
    "VXDOORS.DAT line 11, the security level, is not a number";
inline constexpr char kEndsBeforeLevel[] = "VXDOORS.DAT ends before line 11, the security level";
inline constexpr char kCommandLineCut[] =
    "the command line may have been cut at 126 characters: shorten it or use a shell that sets "
    "CMDLINE";
inline constexpr char kMinutesNotANumber[] =
    "VXDOORS.DAT line 7, the minutes left, is not a number";
inline constexpr char kCannotCreate[] = "cannot create ";  // then the drop file's name
inline constexpr char kCannotWrite[] = "cannot write ";    // then the drop file's name
inline constexpr char kCannotWriteConsole[] = "cannot write standard output";
// A bad word of the command line: what the switch takes, then the word or that there was none.
inline constexpr char kNodeTakes[] = "/N takes a node number from 1 to 35";
inline constexpr char kFormatTakes[] = "/F takes DORINFO, DOOR.SYS or CHAIN.TXT";
inline constexpr char kWordBefore[] = ", not \"";
inline constexpr char kWordAfter[] = "\"";
inline constexpr std::size_t kWordShown = 20;  // a longer word is cut
inline constexpr char kNoWord[] = ", and was given none";
inline constexpr char kCodeBefore[] = " (I/O code ";
inline constexpr char kCodeAfter[] = ")";

// The causes, in the words of the README's table of I/O codes.
struct Cause {
  host::IoCode code;
  const char* words;
};
inline constexpr Cause kCauses[] = {
    {host::kFileNotFound, "file not found"},
    {host::kPathNotFound, "path not found"},
    {host::kTooManyOpenFiles, "too many open files"},
    {host::kAccessDenied, "access denied"},
    {host::kDiskWriteError, "disk full"},
    {host::kFileNotOpen, "file not open"},
    {host::kFileNotOpenForInput, "file not open for reading"},
    {host::kFileNotOpenForOutput, "file not open for writing"},
    {host::kInvalidNumericFormat, "invalid number"},
    {host::kWriteProtected, "write-protected"},
    {host::kDriveNotReady, "drive not ready"},
    {host::kWriteFault, "write fault"},
    {host::kReadFault, "read fault"},
    {host::kGeneralFailure, "general failure"},
};
inline constexpr char kOtherDeviceError[] = "device error";  // 150 to 181 not named above
inline constexpr char kOtherError[] = "system error";
// Where the program or the host knows more than the code.
inline constexpr char kNameTooLong[] = "name longer than 79 characters";
static_assert(text::kMaxFileName == 79, "kNameTooLong names the limit");
inline constexpr char kNotRegularFile[] = "not a regular file";
inline constexpr char kReadOnly[] = "read-only";

// Where a failed console write is reported (the SSSS:OOOO of the run-time error report).
namespace site {
inline constexpr text::ErrorSite kUsageFirst{0x0001, 0x0010};
inline constexpr text::ErrorSite kUsageSecond{0x0001, 0x0011};
inline constexpr text::ErrorSite kUsageThird{0x0001, 0x0012};
inline constexpr text::ErrorSite kReading{0x0001, 0x0020};
inline constexpr text::ErrorSite kWriting{0x0001, 0x0030};  // DORINFOn.DEF
inline constexpr text::ErrorSite kWritingDoorSys{0x0001, 0x0031};
inline constexpr text::ErrorSite kWritingChainTxt{0x0001, 0x0032};
inline constexpr text::ErrorSite kFinished{0x0001, 0x0040};
inline constexpr text::ErrorSite kCredit{0x0001, 0x0041};
inline constexpr text::ErrorSite kAdvertisement{0x0001, 0x0042};
inline constexpr text::ErrorSite kFatalMessage{0x0002, 0x0010};
inline constexpr text::ErrorSite kBadNodeNumber{0x0002, 0x0011};
inline constexpr text::ErrorSite kUnknownDropFile{0x0002, 0x0012};
inline constexpr text::ErrorSite kCommandLineTooLong{0x0002, 0x0013};
inline constexpr text::ErrorSite kHalting{0x0002, 0x0020};
inline constexpr text::ErrorSite kEndOfProcess{0x0003, 0x0010};
inline constexpr text::ErrorSite kHelp{0x0004, 0x0010};
}  // namespace site

// How the line on standard error goes on after the words of what failed.
enum class ReasonTail : std::uint8_t {
  kNone,
  kWord,            // the bad word of the command line, or that it was given none
  kCode,            // " (I/O code N)"
  kCause,           // ": <cause> (I/O code N)"
  kDirectoryCause,  // " in " and the current directory, where it was looked for, then the cause
  kTargetCause,     // the drop file's name, then the cause
};

// What each failure prints: the fatal error's message line and where it is checked, then what
// failed on standard error.
struct FailureText {
  const char* message;
  text::ErrorSite site;
  const char* words;
  ReasonTail tail;
};
// By Failure, in its order.
inline constexpr FailureText kFailureTexts[] = {
    {kBadNodeNumber, site::kBadNodeNumber, kNodeTakes, ReasonTail::kWord},
    {kUnknownDropFile, site::kUnknownDropFile, kFormatTakes, ReasonTail::kWord},
    {kSourceNotFound, site::kFatalMessage, kCannotOpenSource, ReasonTail::kDirectoryCause},
    {kSourceNotClosed, site::kFatalMessage, kCannotCloseSource, ReasonTail::kCause},
    {kSourceNotRead, site::kFatalMessage, kCannotReadSource, ReasonTail::kCause},
    {kSourceNotRead, site::kFatalMessage, kLevelNotANumber, ReasonTail::kCode},
    {kSourceNotRead, site::kFatalMessage, kEndsBeforeLevel, ReasonTail::kNone},
    {kSourceNotRead, site::kFatalMessage, kMinutesNotANumber, ReasonTail::kNone},
    {kTargetNotWritten, site::kFatalMessage, kCannotCreate, ReasonTail::kTargetCause},
    {kTargetNotWritten, site::kFatalMessage, kCannotWrite, ReasonTail::kTargetCause},
    {kCommandLineTooLong, site::kCommandLineTooLong, kCommandLineCut, ReasonTail::kNone},
};

}  // namespace run
