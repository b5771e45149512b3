#pragma once
// The failure codes of file and console operations, shared by the host and the text layer.

#include <cstdint>

namespace host {

using IoCode = std::uint16_t;

inline constexpr IoCode kIoOk = 0;
inline constexpr IoCode kFileNotFound = 2;
inline constexpr IoCode kPathNotFound = 3;
inline constexpr IoCode kTooManyOpenFiles = 4;
inline constexpr IoCode kAccessDenied = 5;
inline constexpr IoCode kDiskWriteError = 101;
inline constexpr IoCode kFileNotOpen = 103;
inline constexpr IoCode kFileNotOpenForInput = 104;
inline constexpr IoCode kFileNotOpenForOutput = 105;
inline constexpr IoCode kInvalidNumericFormat = 106;

// A failing device: 150 plus the device-error number, taken in its low five bits.
inline constexpr IoCode kDeviceErrorBase = 150;
inline constexpr IoCode DeviceError(unsigned number) { return kDeviceErrorBase + (number & 0x1F); }
inline constexpr IoCode kWriteProtected = DeviceError(0);
inline constexpr IoCode kDriveNotReady = DeviceError(2);
inline constexpr IoCode kWriteFault = DeviceError(10);
inline constexpr IoCode kReadFault = DeviceError(11);
inline constexpr IoCode kGeneralFailure = DeviceError(12);

}  // namespace host
