#include "host/dos_host.h"

#include <cstdint>
#include <cstring>

// Laid down by the linker script at offset 80h of the program segment prefix: the count of the
// command tail, then its bytes. A symbol, because the prefix starts at address 0.
extern "C" const std::uint8_t dos_psp_tail[128];

// Written by the critical-error stub below: that it ran during the latest call, and DI as it
// found it, whose low byte is the device-error number.
extern "C" volatile std::uint8_t dos_critical_seen;
extern "C" volatile std::uint16_t dos_critical_info;
volatile std::uint8_t dos_critical_seen = 0;
volatile std::uint16_t dos_critical_info = 0;

extern "C" void DosBreakPressed();
extern "C" char dos_break_entry[];
extern "C" char dos_critical_entry[];

// The two interrupt handlers. Int 23h comes with the registers of the int 21h call that noticed
// Ctrl-Break, so the run's own stack and segments; the compiler's code also wants the direction
// flag clear. Int 24h runs inside DOS on DOS's stack: it only notes the error, with CS as its
// segment, and answers "fail" (AL = 3), so that nobody is asked "Abort, Retry, Fail?".
asm(R"(
  .pushsection .text.dos_handlers,"ax"
  .globl dos_break_entry
dos_break_entry:
  pushal
  pushw %ds
  pushw %es
  pushw %cs
  popw %ds
  pushw %cs
  popw %es
  cld
  calll DosBreakPressed
  popw %es
  popw %ds
  popal
  iretw
  .globl dos_critical_entry
dos_critical_entry:
  movw %di, %cs:dos_critical_info
  movb $1, %cs:dos_critical_seen
  movb $3, %al
  iretw
  .popsection
)");

namespace host {

namespace {

constexpr Handle kStandardOutputHandle = 1;
constexpr Handle kStandardErrorHandle = 2;
// Standard input, output, error, auxiliary and printer: never closed.
constexpr Handle kLastStandardHandle = 4;

constexpr std::uint16_t kDosInvalidHandle = 6;
constexpr std::uint16_t kDosFileNotFound = 2;
constexpr std::uint16_t kAttributeReadOnly = 0x01;
constexpr std::uint16_t kAttributeDirectory = 0x10;
constexpr std::uint16_t kDeviceBit = 0x80;
constexpr std::size_t kMaxName = 79;
// A directory, ".\" where it ends in a drive or is empty, and the 13 bytes DOS adds for a
// unique name.
constexpr std::size_t kPathRoom = kMaxName + 2 + 13 + 1;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kCriticalVector = 0x24;

// The registers of one int 21h call, in and out.
struct Call {
  std::uint32_t ax;
  std::uint32_t bx = 0;
  std::uint32_t cx = 0;
  std::uint32_t dx = 0;
  std::uint32_t di = 0;
};

std::uint32_t Offset(const void* data) { return reinterpret_cast<std::uintptr_t>(data); }

// One int 21h. DOS keeps only the 16-bit halves it knows of, so every 32-bit register it may
// touch is declared changed; EBP is saved by hand, as the compiler may hold the frame there.
// Returns the code of a refused call, kIoOk otherwise.
[[gnu::noinline]] IoCode Int21(Call& call) {
  dos_critical_seen = 0;
  bool carry;
  std::uint32_t si;
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp"
      : "=@ccc"(carry), "+a"(call.ax), "+b"(call.bx), "+c"(call.cx), "+d"(call.dx), "+D"(call.di),
        "=S"(si)
      :
      : "memory");
  if (!carry) return kIoOk;
  // A failing device was answered with "fail" by the handler; its number tells more than the
  // code DOS hands back.
  if (dos_critical_seen != 0) return DeviceError(dos_critical_info);
  std::uint16_t error = static_cast<std::uint16_t>(call.ax);
  return error == kDosInvalidHandle ? kFileNotOpen : error;
}

// Int 21h 2Ah (the date: CX year, DH month, DL day) or 2Ch (the time: CH hour, CL minute,
// DH second): CX in the high half, DX in the low. Neither can fail.
std::uint32_t ClockCall(std::uint32_t ax) {
  std::uint32_t cx, dx;
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp"
      : "+a"(ax), "=c"(cx), "=d"(dx)
      :
      : "ebx", "esi", "edi", "memory");
  return (cx & 0xFFFF) << 16 | (dx & 0xFFFF);
}

struct FarPointer {
  std::uint16_t offset;
  std::uint16_t segment;
};

FarPointer GetVector(std::uint8_t number) {
  std::uint32_t ax = 0x3500u | number;
  std::uint32_t bx, cx;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%cx\n\t"
      "popw %%es"
      : "+a"(ax), "=b"(bx), "=c"(cx)
      :
      : "memory");
  return {static_cast<std::uint16_t>(bx), static_cast<std::uint16_t>(cx)};
}

void SetVector(std::uint8_t number, FarPointer handler) {
  std::uint32_t ax = 0x2500u | number;
  std::uint32_t bx = handler.segment;
  std::uint32_t dx = handler.offset;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%bx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "+b"(bx), "+d"(dx)
      :
      : "memory");
}

FarPointer Ours(const char* entry) {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return {static_cast<std::uint16_t>(Offset(entry)), segment};
}

// A name as DOS takes it: NUL-terminated, at most 79 bytes, and no NUL of its own, which would
// cut it short.
IoCode AsciiZ(const char* name, std::size_t length, char* out) {
  if (length > kMaxName || std::memchr(name, '\0', length) != nullptr) return kPathNotFound;
  std::memcpy(out, name, length);
  out[length] = '\0';
  return kIoOk;
}

IoCode Rename(const char* from, const char* to) {
  Call call{0x5600, 0, 0, Offset(from), Offset(to)};
  return Int21(call);
}

IoCode Delete(const char* name) {
  Call call{0x4100, 0, 0, Offset(name)};
  return Int21(call);
}

IoCode CloseHandle(Handle handle) {
  Call call{0x3E00, static_cast<std::uint32_t>(handle)};
  return Int21(call);
}

bool IsDevice(Handle handle) {
  Call call{0x4400, static_cast<std::uint32_t>(handle)};
  return Int21(call) == kIoOk && (call.dx & kDeviceBit) != 0;
}

bool IsDirectory(const char* name) {
  Call call{0x4300, 0, 0, Offset(name)};
  return Int21(call) == kIoOk && (call.cx & kAttributeDirectory) != 0;
}

// The directory part of name (up to its last "\", "/" or ":") into path, made into one that
// int 21h 5Ah takes: a drive alone or nothing becomes that drive's current directory.
void DirectoryOf(const char* name, char* path) {
  std::size_t end = std::strlen(name);
  while (end > 0 && name[end - 1] != '\\' && name[end - 1] != '/' && name[end - 1] != ':') --end;
  std::memcpy(path, name, end);
  if (end == 0 || name[end - 1] == ':') {
    path[end++] = '.';
    path[end++] = '\\';
  }
  path[end] = '\0';
}

// Creates a new file under a name DOS makes up in the directory of near; the full name goes
// into path.
IoCode CreateUnique(const char* near, char* path, Handle& handle) {
  DirectoryOf(near, path);
  Call call{0x5A00, 0, 0, Offset(path)};
  IoCode code = Int21(call);
  if (code == kIoOk) handle = static_cast<Handle>(call.ax & 0xFFFF);
  return code;
}

// The drop file being written under a unique name until it replaces its target.
struct Replacement {
  // kHeld: closed, waiting for PlaceHeldFiles under its unique name.
  enum class State : std::uint8_t { kFree, kWriting, kHeld, kRemoved };
  State state;
  bool replacing;  // the target existed when the replacement was created
  Handle handle;
  char temporary[kPathRoom];
  char target[kMaxName + 1];
};

class DosHost final : public Host {
 public:
  IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) override {
    refusal_ = Refusal::kNone;
    char path[kMaxName + 1];
    IoCode code = AsciiZ(name, length, path);
    if (code != kIoOk) return code;
    Call call{0x3D00, 0, 0, Offset(path)};
    code = Int21(call);
    if (code != kIoOk) {
      // DOS denies a directory as it denies a file it may not open; its attribute tells which.
      if (code == kAccessDenied && IsDirectory(path)) refusal_ = Refusal::kNotRegularFile;
      return code;
    }
    Handle opened = static_cast<Handle>(call.ax & 0xFFFF);
    // CON, AUX and their kin open like files; reading one would wait for the keyboard or a line.
    if (IsDevice(opened)) {
      CloseHandle(opened);
      refusal_ = Refusal::kNotRegularFile;
      return kAccessDenied;
    }
    handle = opened;
    return kIoOk;
  }

  IoCode CreateReplacement(const char* name, std::size_t length, Handle& handle,
                           FileKind& kind) override {
    refusal_ = Refusal::kNone;
    Replacement* free = nullptr;
    for (Replacement& slot : slots_) {
      if (slot.state == Replacement::State::kFree) free = &slot;
    }
    if (free == nullptr) return kTooManyOpenFiles;
    Replacement& slot = *free;
    IoCode code = AsciiZ(name, length, slot.target);
    if (code != kIoOk) return code;
    code = RefuseUnreplaceable(slot);
    if (code != kIoOk) return code;
    Handle created = kNoHandle;
    code = CreateUnique(slot.target, slot.temporary, created);
    if (code != kIoOk) return code;
    // No DOS call lies between the creation and this mark, so Ctrl-Break cannot come between.
    slot.handle = created;
    slot.state = Replacement::State::kWriting;
    handle = created;
    kind = FileKind::kDisk;
    return kIoOk;
  }

  Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) override {
    Call call{0x3F00, static_cast<std::uint32_t>(handle), capacity, Offset(buffer)};
    IoCode code = Int21(call);
    return {code, code == kIoOk ? call.ax & 0xFFFF : 0};
  }

  Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) override {
    if (handle == kStandardOutputHandle && console_closed_) return {kFileNotOpen, 0};
    // A write of no bytes would cut the file at its position.
    if (count == 0) return {kIoOk, 0};
    Call call{0x4000, static_cast<std::uint32_t>(handle), count, Offset(bytes)};
    IoCode code = Int21(call);
    return {code, code == kIoOk ? call.ax & 0xFFFF : 0};
  }

  IoCode Close(Handle handle, bool keep) override {
    if (handle >= 0 && handle <= kLastStandardHandle) return kIoOk;
    Replacement* ours = nullptr;
    for (Replacement& slot : slots_) {
      bool open =
          slot.state == Replacement::State::kWriting || slot.state == Replacement::State::kRemoved;
      if (open && slot.handle == handle) ours = &slot;
    }
    if (ours == nullptr) return CloseHandle(handle);
    Replacement& slot = *ours;
    if (slot.state == Replacement::State::kRemoved) {
      slot.state = Replacement::State::kFree;
      return kFileNotOpen;
    }
    // From the close until the file is held or gone a Ctrl-Break waits, so that it never finds
    // a handle that is no longer ours.
    deferring_ = true;
    IoCode code = CloseHandle(handle);
    if (code == kIoOk && keep) {
      slot.state = Replacement::State::kHeld;
      held_[held_count_++] = &slot;
    } else {
      Delete(slot.temporary);
      slot.state = Replacement::State::kFree;
    }
    EndDeferring();
    return code;
  }

  IoCode PlaceHeldFiles(std::size_t& placed) override {
    refusal_ = Refusal::kNone;
    placed = 0;
    IoCode code = kIoOk;
    // From the first rename to the last a Ctrl-Break waits, so that it never finds some drop
    // files new and the others old, or one half in place.
    deferring_ = true;
    for (std::size_t i = 0; i < held_count_; ++i) {
      Replacement& slot = *held_[i];
      if (slot.state != Replacement::State::kHeld) {
        if (code == kIoOk) code = kFileNotOpen;
        continue;
      }
      if (code == kIoOk) code = PutInPlace(slot);
      if (code == kIoOk) {
        ++placed;
      } else {
        Delete(slot.temporary);
      }
      slot.state = Replacement::State::kFree;
    }
    held_count_ = 0;
    EndDeferring();
    return code;
  }

  Handle StandardOutput() override { return kStandardOutputHandle; }

  // A console that is not open fails at its first line, before anything is written.
  FileKind KindOf(Handle handle) override {
    if (handle == kStandardOutputHandle && console_closed_) return FileKind::kDevice;
    return IsDevice(handle) ? FileKind::kDevice : FileKind::kDisk;
  }

  Refusal LastRefusal() override { return refusal_; }

  // DOS does its own drives and letter case: the name is the name.
  bool HostName(const char*, std::size_t, char*, std::size_t, std::size_t&) override {
    return false;
  }

  void WriteErrorLine(const char* text, std::size_t length) override {
    static constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};
    WriteBlock(kStandardErrorHandle, reinterpret_cast<const std::uint8_t*>(text), length);
    WriteBlock(kStandardErrorHandle, kLineEnd, sizeof kLineEnd);
  }

  void RemoveUnfinished() override {
    for (Replacement& slot : slots_) {
      if (slot.state == Replacement::State::kWriting) {
        // DOS must not keep a handle on a file that is gone: its close would write a directory
        // entry for it.
        CloseHandle(slot.handle);
        Delete(slot.temporary);
        slot.state = Replacement::State::kRemoved;
      } else if (slot.state == Replacement::State::kHeld) {
        Delete(slot.temporary);
        slot.state = Replacement::State::kFree;
      }
    }
  }

  void CatchInterrupts(void (*on_interrupt)()) override {
    on_interrupt_ = on_interrupt;
    old_break_ = GetVector(kBreakVector);
    old_critical_ = GetVector(kCriticalVector);
    SetVector(kBreakVector, Ours(dos_break_entry));
    SetVector(kCriticalVector, Ours(dos_critical_entry));
    caught_ = true;
  }

  // A Ctrl-Break from now on is ignored: DOS repeats the call it came in, and the run ends as
  // it was ending.
  void BlockInterrupts() override { blocked_ = true; }

  [[noreturn]] void EndProcess(int status) override {
    blocked_ = true;
    if (caught_) {
      SetVector(kBreakVector, old_break_);
      SetVector(kCriticalVector, old_critical_);
    }
    std::uint32_t ax = 0x4C00u | (static_cast<std::uint32_t>(status) & 0xFF);
    asm volatile("int $0x21" : : "a"(ax) : "memory");
    __builtin_unreachable();
  }

  // Midnight may pass between the date and the time: when the date read again differs, the
  // time is read again too, so that the two belong together.
  LocalTime ReadClock() override {
    std::uint32_t date = ClockCall(0x2A00);
    std::uint32_t time = ClockCall(0x2C00);
    std::uint32_t again = ClockCall(0x2A00);
    if (again != date) time = ClockCall(0x2C00);
    return {static_cast<std::uint16_t>(again >> 16), static_cast<std::uint8_t>(again >> 8),
            static_cast<std::uint8_t>(again), static_cast<std::uint8_t>(time >> 24),
            static_cast<std::uint8_t>(time >> 16), static_cast<std::uint8_t>(time >> 8)};
  }

  // DOS hands out the lowest free handle: a standard handle that the parent closed would go to
  // the next file opened, and the console's lines into VXDOORS.DAT or the drop file. NUL takes
  // its place; the console itself stays one that is not open.
  bool HoldStandardHandles() override {
    static constexpr char kNul[] = "NUL";
    for (Handle handle = 0; handle <= kStandardErrorHandle; ++handle) {
      Call ask{0x4400, static_cast<std::uint32_t>(handle)};
      if (Int21(ask) != kFileNotOpen) continue;
      Call open{0x3D00, 0, 0, Offset(kNul)};
      if (Int21(open) != kIoOk) return false;
      if (handle == kStandardOutputHandle) console_closed_ = true;
    }
    return true;
  }

  void BreakPressed() {
    if (blocked_) return;
    if (deferring_) {
      break_pending_ = true;
      return;
    }
    BreakNow();
  }

 private:
  // Refused with access denied: an existing target that is read-only, a directory or a device.
  IoCode RefuseUnreplaceable(Replacement& slot) {
    Call attributes{0x4300, 0, 0, Offset(slot.target)};
    IoCode code = Int21(attributes);
    slot.replacing = code == kIoOk;
    if (code != kIoOk && code != kDosFileNotFound) return code;
    if (slot.replacing && (attributes.cx & kAttributeDirectory) != 0) {
      refusal_ = Refusal::kNotRegularFile;
      return kAccessDenied;
    }
    if (slot.replacing && (attributes.cx & kAttributeReadOnly) != 0) {
      refusal_ = Refusal::kReadOnly;
      return kAccessDenied;
    }
    // A device answers to its name in every directory and with any extension.
    Call open{0x3D00, 0, 0, Offset(slot.target)};
    if (Int21(open) == kIoOk) {
      Handle opened = static_cast<Handle>(open.ax & 0xFFFF);
      bool device = IsDevice(opened);
      CloseHandle(opened);
      if (device) {
        refusal_ = Refusal::kNotRegularFile;
        return kAccessDenied;
      }
    }
    return kIoOk;
  }

  // DOS renames only to a name that is free: the old file moves aside under a second unique
  // name, the new one takes the target's name, and only then is the old one deleted. A failed
  // second rename puts the old file back.
  static IoCode PutInPlace(Replacement& slot) {
    if (!slot.replacing) return Rename(slot.temporary, slot.target);
    char aside[kPathRoom];
    Handle reserved = kNoHandle;
    IoCode code = CreateUnique(slot.target, aside, reserved);
    if (code != kIoOk) return code;
    CloseHandle(reserved);
    Delete(aside);
    code = Rename(slot.target, aside);
    if (code != kIoOk) return code;
    code = Rename(slot.temporary, slot.target);
    if (code != kIoOk) {
      Rename(aside, slot.target);
      return code;
    }
    Delete(aside);
    return kIoOk;
  }

  void EndDeferring() {
    deferring_ = false;
    if (break_pending_) BreakNow();
  }

  void BreakNow() {
    blocked_ = true;  // a second Ctrl-Break while this one ends the run is the same one
    on_interrupt_();
  }

  void (*on_interrupt_)() = nullptr;
  // Static, apart from the object with its table of virtual functions: zero-initialized, they
  // take no room in the image.
  static inline Replacement slots_[kMaxHeldFiles] = {};
  static inline Replacement* held_[kMaxHeldFiles] = {};
  static inline std::size_t held_count_ = 0;
  Refusal refusal_ = Refusal::kNone;
  FarPointer old_break_ = {};
  FarPointer old_critical_ = {};
  bool caught_ = false;
  bool console_closed_ = false;
  volatile bool blocked_ = false;
  volatile bool deferring_ = false;
  volatile bool break_pending_ = false;
};

constinit DosHost the_dos_host;

}  // namespace

CommandTail ReadCommandTail() {
  // Copied out at once: the same bytes are DOS's default transfer area.
  static char bytes[127];
  std::size_t count = dos_psp_tail[0];
  // DOS keeps at most 126 bytes there, followed by the CR before offset 100h.
  if (count > sizeof bytes - 1) count = sizeof bytes - 1;
  std::memcpy(bytes, dos_psp_tail + 1, count);
  return {bytes, count};
}

Host& DefaultHost() { return the_dos_host; }
// No test puts a host of its own in place here: the host in use is known when VXDORCNV.COM is
// built, and each call of it is a direct one, which costs fewer bytes than one through the table.
Host& CurrentHost() { return the_dos_host; }

}  // namespace host

// Called only from the int 23h stub, which the compiler does not see.
extern "C" [[gnu::used]] void DosBreakPressed() { host::the_dos_host.BreakPressed(); }
