#pragma once
// The conversion run: the settings and their defaults, the order of the run, every console line,
// the fatal errors, the run-time error stop and the end of the process.

#include <cstdint>

#include "run/switches.h"
#include "text/io_result.h"

namespace run {

enum class FatalError : std::uint8_t {
  kSourceNotFound = 1,    // opening VXDOORS.DAT
  kSourceNotClosed = 2,   // closing VXDOORS.DAT
  kTargetNotWritten = 3,  // creating DORINFO1.DEF, or closing it after its writes
  kSourceNotRead = 4,     // a read of VXDOORS.DAT
};

// Where a failed console write is reported (the SSSS:OOOO of the run-time error report).
namespace site {
inline constexpr text::ErrorSite kUsageFirst{0x0001, 0x0010};
inline constexpr text::ErrorSite kUsageSecond{0x0001, 0x0011};
inline constexpr text::ErrorSite kUsageThird{0x0001, 0x0012};
inline constexpr text::ErrorSite kReading{0x0001, 0x0020};
inline constexpr text::ErrorSite kWriting{0x0001, 0x0030};
inline constexpr text::ErrorSite kFinished{0x0001, 0x0040};
inline constexpr text::ErrorSite kCredit{0x0001, 0x0041};
inline constexpr text::ErrorSite kAdvertisement{0x0001, 0x0042};
inline constexpr text::ErrorSite kFatalMessage{0x0002, 0x0010};
inline constexpr text::ErrorSite kHalting{0x0002, 0x0020};
inline constexpr text::ErrorSite kEndOfProcess{0x0003, 0x0010};
inline constexpr text::ErrorSite kHelp{0x0004, 0x0010};
}  // namespace site

// The whole run; ends the process through the host and never returns.
[[noreturn]] void RunConversion(const CommandText& command);

// Prints the error's message and the halting line, then ends the process with the error's number.
[[noreturn]] void FailRun(FatalError error);

// For the interrupt handler: no message, the unfinished drop file removed, status 255.
[[noreturn]] void EndOnInterrupt();

}  // namespace run
