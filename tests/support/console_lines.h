#pragma once
// The console lines of a run, byte for byte, as the tests expect them.

#include <string>

namespace support {

inline const std::string kHint =
    "Useage example:\r\n"
    "VXDORCNV /P C:\\VX\\DOOR1 /B Quillan Marsh's BBS /S Rolf Anvik\r\n"
    "         {Write where}  {Your BBS Name}        {Sysop Name}\r\n";
inline const std::string kReading = "Reading VXDOORS.DAT\r\n";
inline const std::string kWriting = "Writing DORINFO1.DEF\r\n";
inline const std::string kClosing =
    "Finished!\r\n"
    "Converted by vxdorcnv, from the vxdorcnv project.\r\n"
    "Call the vxdorcnv support BBS at (555) 555-0142, 2400 to 33600 bps.\r\n";
inline const std::string kHalting = "Halting!\a\r\n";

}  // namespace support
