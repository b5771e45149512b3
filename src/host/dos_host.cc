#include "host/dos_host.h"

#include <cstdint>
#include <cstring>

// Laid down by the linker script at offset 80h of the program segment prefix: the count of the
// command tail, then its bytes. A symbol, because the prefix starts at address 0.
extern "C" const std::uint8_t dos_psp_tail[128];
// The segment of the program's environment, at offset 2Ch of the prefix.
extern "C" const std::uint16_t dos_psp_environment;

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
// Standard input, output, error, auxiliary and printer: held when closed at start.
constexpr Handle kLastStandardHandle = 4;

constexpr std::uint16_t kDosInvalidHandle = 6;
constexpr std::uint16_t kDosFileNotFound = 2;
constexpr std::uint16_t kAttributeReadOnly = 0x01;
constexpr std::uint16_t kAttributeDirectory = 0x10;
// Hidden, system and archive: what a new drop file takes over from the old one.
constexpr std::uint8_t kAttributesKept = 0x26;
constexpr std::uint16_t kDeviceBit = 0x80;
constexpr std::size_t kMaxName = 79;
// A directory of the name and a name of our own, 8.3, in its place.
constexpr std::size_t kPathRoom = kMaxName + 12 + 1;
// The tail's room between its count and offset 100h, and CMDLINE's where a shell sets it.
constexpr std::size_t kTailRoom = 127;
constexpr std::size_t kCmdlineRoom = 512;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kCriticalVector = 0x24;

// The registers of one int 21h call, in and out.
struct Call {
  std::uint16_t ax;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t di = 0;
};

std::uint16_t Offset(const void* data) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(data));
}

// One int 21h. DOS keeps only the 16-bit halves it knows of, so every 32-bit register it may
// touch is declared changed; EBP is saved by hand, as the compiler may keep a value there.
// Returns the code of a refused call, kIoOk otherwise.
[[gnu::noinline]] IoCode Int21(Call& call) {
  dos_critical_seen = 0;
  bool carry;
  std::uint32_t ax = call.ax, bx = call.bx, cx = call.cx, dx = call.dx, di = call.di, si;
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp"
      : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+D"(di), "=S"(si)
      :
      : "memory");
  call.ax = static_cast<std::uint16_t>(ax);
  call.bx = static_cast<std::uint16_t>(bx);
  call.cx = static_cast<std::uint16_t>(cx);
  call.dx = static_cast<std::uint16_t>(dx);
  if (!carry) return kIoOk;
  // A failing device was answered with "fail" by the handler; its number tells more than the
  // code DOS hands back.
  if (dos_critical_seen != 0) return DeviceError(dos_critical_info);
  return call.ax == kDosInvalidHandle ? kFileNotOpen : call.ax;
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
  Call call{0x3E00, static_cast<std::uint16_t>(handle)};
  return Int21(call);
}

bool IsDevice(Handle handle) {
  Call call{0x4400, static_cast<std::uint16_t>(handle)};
  return Int21(call) == kIoOk && (call.dx & kDeviceBit) != 0;
}

bool IsDirectory(const char* name) {
  Call call{0x4300, 0, 0, Offset(name)};
  return Int21(call) == kIoOk && (call.cx & kAttributeDirectory) != 0;
}

// The BIOS tick count, 18.2 a second since midnight: its low word makes the names of one run
// differ from those of the runs before.
std::uint16_t Ticks() {
  std::uint32_t ax = 0, cx, dx;
  asm volatile("int $0x1A" : "+a"(ax), "=c"(cx), "=d"(dx));
  return static_cast<std::uint16_t>(dx);
}

// Names of our own, never the same two in a row: the tick count when the run made its first,
// then a count of the names made.
std::uint16_t name_base = 0;
std::uint16_t names_made = 0;

constexpr std::uint16_t kDosFileExists = 80;
// More files of our names than this in one directory are left to their owner: the creation
// fails with "file exists".
constexpr int kNameTries = 16;

// Creates a file that did not exist, under a name of our own in the directory of near (the full
// name into path), with attributes given at once: DOSBox ignores them when set later.
// int 21h 5Bh refuses a name that is taken, so nobody's file is ever opened or cut short.
IoCode CreateOurs(const char* near, std::uint8_t attributes, char* path, Handle& handle) {
  std::size_t end = std::strlen(near);
  while (end > 0 && near[end - 1] != '\\' && near[end - 1] != '/' && near[end - 1] != ':') --end;
  std::memcpy(path, near, end);
  if (names_made == 0) name_base = Ticks();
  IoCode code = kIoOk;
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::uint32_t value = static_cast<std::uint32_t>(name_base) << 16 | names_made++;
    char* at = path + end;
    for (int shift = 28; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    std::memcpy(at, ".VX$", 5);
    Call call{0x5B00, 0, attributes, Offset(path)};
    code = Int21(call);
    if (code == kIoOk) {
      handle = static_cast<Handle>(call.ax);
      return kIoOk;
    }
    if (code != kDosFileExists) break;
  }
  return code;
}

// The running check of what went into a new file, to compare with what it holds after its
// close (FNV-1a).
constexpr std::uint32_t kSumStart = 0x811C9DC5u;
[[gnu::noinline]] std::uint32_t AddToSum(std::uint32_t sum, const std::uint8_t* bytes,
                                         std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) sum = (sum ^ bytes[i]) * 0x01000193u;
  return sum;
}

// The drop file being written under a name of our own until it replaces its target.
struct Replacement {
  // kHeld: closed and checked, waiting for PlaceHeldFiles under its own name.
  enum class State : std::uint8_t { kFree, kWriting, kHeld, kRemoved };
  State state;
  bool replacing;          // the target existed when the replacement was created
  std::uint8_t keep_bits;  // the target's hidden, system and archive attributes
  Handle handle;
  std::uint32_t size;  // bytes written
  std::uint32_t sum;   // their AddToSum
  char temporary[kPathRoom];
  char target[kMaxName + 1];
};

class DosHost final : public Host {
 public:
  // The vectors first, so that a failing device is answered with "fail" from the first call on.
  bool StartUp(void (*on_interrupt)()) override {
    on_interrupt_ = on_interrupt;
    old_break_ = GetVector(kBreakVector);
    old_critical_ = GetVector(kCriticalVector);
    SetVector(kBreakVector, Ours(dos_break_entry));
    SetVector(kCriticalVector, Ours(dos_critical_entry));
    caught_ = true;
    return HoldStandardHandles();
  }

  IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) override {
    refusal_ = Refusal::kNone;
    // One file is read at a time; the handle tells Close that the file is ours to close.
    if (reading_ != kNoHandle) return kTooManyOpenFiles;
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
    Handle opened = static_cast<Handle>(call.ax);
    // CON, AUX and their kin open like files; reading one would wait for the keyboard or a line.
    if (IsDevice(opened)) {
      CloseHandle(opened);
      refusal_ = Refusal::kNotRegularFile;
      return kAccessDenied;
    }
    reading_ = opened;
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
    code = CreateOurs(slot.target, slot.keep_bits, slot.temporary, created);
    if (code != kIoOk) return code;
    // No DOS call lies between the creation and this mark, so Ctrl-Break cannot come between.
    slot.handle = created;
    slot.size = 0;
    slot.sum = kSumStart;
    slot.state = Replacement::State::kWriting;
    handle = created;
    kind = FileKind::kDisk;
    return kIoOk;
  }

  Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) override {
    Call call{0x3F00, static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(capacity),
              Offset(buffer)};
    IoCode code = Int21(call);
    return {code, code == kIoOk ? call.ax : 0u};
  }

  Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) override {
    if (handle == kStandardOutputHandle && console_closed_) return {kFileNotOpen, 0};
    // A write of no bytes would cut the file at its position.
    if (count == 0) return {kIoOk, 0};
    Call call{0x4000, static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(count),
              Offset(bytes)};
    IoCode code = Int21(call);
    std::size_t taken = code == kIoOk ? call.ax : 0;
    if (Replacement* slot = Writing(handle)) {
      slot->size += taken;
      slot->sum = AddToSum(slot->sum, bytes, taken);
    }
    return {code, taken};
  }

  // What the host opened decides, never a handle's number: DOS hands out the lowest free
  // handle, so a file of ours may well have a standard one's number.
  IoCode Close(Handle handle, bool keep) override {
    if (Replacement* writing = Writing(handle)) {
      Replacement& slot = *writing;
      if (slot.state == Replacement::State::kRemoved) {
        slot.state = Replacement::State::kFree;
        return kFileNotOpen;
      }
      // From the close until the file is held or gone a Ctrl-Break waits, so that it never
      // finds a handle that is no longer ours.
      deferring_ = true;
      IoCode code = CloseHandle(handle);
      if (code == kIoOk && keep) code = CheckWritten(slot);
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
    if (handle != kNoHandle && handle == reading_) {
      reading_ = kNoHandle;
      return CloseHandle(handle);
    }
    return kIoOk;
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

  // "C:\VX\NODE1": the current drive (int 21h 19h), then its directory from the root (47h), in
  // one asm so that the drive waits in BL; every register DOS may touch, as in Int21.
  std::size_t CurrentDirectory(char* out, std::size_t capacity) override {
    // "C:\", then DOS's at most 64 bytes with their NUL.
    if (capacity < 3 + 64) return 0;
    bool carry;
    std::uint32_t ax = 0x1900, bx, cx, dx = 0, si = Offset(out + 3), di;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "movb %%al, %%bl\n\t"
        "movb $0x47, %%ah\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "=b"(bx), "=c"(cx), "+d"(dx), "+S"(si), "=D"(di)
        :
        : "memory");
    if (carry) return 0;
    out[0] = static_cast<char>('A' + (bx & 0xFF));
    out[1] = ':';
    out[2] = '\\';
    return 3 + std::strlen(out + 3);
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
            static_cast<std::uint8_t>(again),        static_cast<std::uint8_t>(time >> 24),
            static_cast<std::uint8_t>(time >> 16),   static_cast<std::uint8_t>(time >> 8)};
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
  // DOS hands out the lowest free handle: a standard handle that the parent closed would go to
  // the next file opened, and the console's lines (or the printer's) into VXDOORS.DAT or the
  // drop file. NUL takes its place; the console itself stays one that is not open.
  bool HoldStandardHandles() {
    static constexpr char kNul[] = "NUL";
    for (Handle handle = 0; handle <= kLastStandardHandle; ++handle) {
      Call ask{0x4400, static_cast<std::uint16_t>(handle)};
      if (Int21(ask) != kFileNotOpen) continue;
      Call open{0x3D00, 0, 0, Offset(kNul)};
      if (Int21(open) != kIoOk) return false;
      if (handle == kStandardOutputHandle) console_closed_ = true;
    }
    return true;
  }

  // The file of ours being written, or removed while open, that handle belongs to.
  static Replacement* Writing(Handle handle) {
    for (Replacement& slot : slots_) {
      bool open =
          slot.state == Replacement::State::kWriting || slot.state == Replacement::State::kRemoved;
      if (open && slot.handle == handle) return &slot;
    }
    return nullptr;
  }

  // Refused with access denied: an existing target that is read-only, a directory or a device;
  // with disk full: a drive without a free cluster. DOSBox's creates and writes succeed on a
  // full disk, so this is asked before anything is created.
  IoCode RefuseUnreplaceable(Replacement& slot) {
    Call attributes{0x4300, 0, 0, Offset(slot.target)};
    IoCode code = Int21(attributes);
    slot.replacing = code == kIoOk;
    slot.keep_bits = 0;
    if (code != kIoOk && code != kDosFileNotFound) return code;
    if (slot.replacing) {
      if ((attributes.cx & kAttributeDirectory) != 0) {
        refusal_ = Refusal::kNotRegularFile;
        return kAccessDenied;
      }
      if ((attributes.cx & kAttributeReadOnly) != 0) {
        refusal_ = Refusal::kReadOnly;
        return kAccessDenied;
      }
      slot.keep_bits = attributes.cx & kAttributesKept;
    }
    // A device answers to its name in every directory and with any extension.
    Call open{0x3D00, 0, 0, Offset(slot.target)};
    if (Int21(open) == kIoOk) {
      Handle opened = static_cast<Handle>(open.ax);
      bool device = IsDevice(opened);
      CloseHandle(opened);
      if (device) {
        refusal_ = Refusal::kNotRegularFile;
        return kAccessDenied;
      }
    }
    // The drive of the name, 1 for A:, or 0 for the current one.
    std::uint16_t drive = 0;
    if (slot.target[0] != '\0' && slot.target[1] == ':') drive = (slot.target[0] | 0x20) - 'a' + 1;
    Call space{0x3600, 0, 0, drive};
    // AX is FFFFh for a drive that is not there; the creation tells what is wrong with it.
    if (Int21(space) == kIoOk && space.ax != 0xFFFF && space.bx == 0) {
      return kDiskWriteError;
    }
    return kIoOk;
  }

  // DOS and DOSBox may report a write as done and lose it at the close (a full host directory
  // under DOSBox), so nothing takes a name on faith: the file is read back and must hold exactly
  // what was written. A shorter file is a disk that ran full.
  IoCode CheckWritten(const Replacement& slot) {
    Call open{0x3D00, 0, 0, Offset(slot.temporary)};
    IoCode code = Int21(open);
    if (code != kIoOk) return code;
    Handle handle = static_cast<Handle>(open.ax);
    std::uint8_t block[128];
    std::uint32_t size = 0;
    std::uint32_t sum = kSumStart;
    for (;;) {
      Transfer read = ReadBlock(handle, block, sizeof block);
      code = read.code;
      if (read.count == 0) break;
      size += read.count;
      sum = AddToSum(sum, block, read.count);
    }
    CloseHandle(handle);
    if (code != kIoOk) return code;
    if (size < slot.size) return kDiskWriteError;
    return size == slot.size && sum == slot.sum ? kIoOk : kWriteFault;
  }

  // DOS renames only to a name that is free: the old file moves aside under a second name of our
  // own, the new one takes the target's name, and only then is the old one deleted. A failed
  // second rename puts the old file back. The aside name is created new and freed at once, so
  // that the rename takes a name nobody has.
  static IoCode PutInPlace(Replacement& slot) {
    if (!slot.replacing) return Rename(slot.temporary, slot.target);
    char aside[kPathRoom];
    Handle reserved = kNoHandle;
    IoCode code = CreateOurs(slot.target, 0, aside, reserved);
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
  static inline Handle reading_ = kNoHandle;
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

namespace {

[[gnu::noinline]] std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t byte;
  asm("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
      : "=q"(byte)
      : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
  return byte;
}

// The value of CMDLINE in the program's environment into out (capacity bytes at least 8); its
// length, or capacity when it is not there or does not fit. The environment is NUL-terminated
// strings, an empty one after the last, at most 32 KiB.
std::size_t ReadCmdline(char* out, std::size_t capacity) {
  static constexpr char kName[] = "CMDLINE=";
  constexpr std::size_t kNameLength = sizeof kName - 1;
  std::uint16_t segment = dos_psp_environment;
  std::uint16_t at = 0;
  while (segment != 0 && at < 0x8000) {
    std::size_t length = 0;
    for (char c; (c = static_cast<char>(FarByte(segment, at++))) != '\0' && at < 0x8000;) {
      if (length < capacity) out[length++] = c;
    }
    // The end of the strings, or of the room an environment may have.
    if (length == 0 || at >= 0x8000) break;
    if (length >= kNameLength && std::memcmp(out, kName, kNameLength) == 0) {
      if (length == capacity) break;
      std::memmove(out, out + kNameLength, length - kNameLength);
      return length - kNameLength;
    }
  }
  return capacity;
}

// Bytes 0 to 32 separate the words of a command line.
bool IsSeparator(char c) { return static_cast<std::uint8_t>(c) <= ' '; }

std::size_t SkipSeparators(const char* text, std::size_t at, std::size_t count) {
  while (at < count && IsSeparator(text[at])) ++at;
  return at;
}

}  // namespace

CommandTail ReadCommandTail() {
  // Copied out at once: the same bytes are DOS's default transfer area. CMDLINE goes behind.
  static char bytes[kTailRoom + kCmdlineRoom];
  std::size_t count = dos_psp_tail[0];
  if (count > kTailRoom) count = kTailRoom;
  std::memcpy(bytes, dos_psp_tail + 1, count);
  // DOS keeps 126 bytes before the CR, and a shell cuts a longer line to fit: a tail that long
  // may have lost its end. Several shells set CMDLINE to the whole line, the program's name
  // first; it serves when the tail's words are its beginning, so that one left behind by an
  // earlier command is never taken.
  if (count < kTailRoom - 1) return {bytes, count, false};
  char* line = bytes + kTailRoom;
  std::size_t length = ReadCmdline(line, kCmdlineRoom);
  if (length < kCmdlineRoom) {
    std::size_t rest = SkipSeparators(line, 0, length);
    while (rest < length && !IsSeparator(line[rest])) ++rest;
    rest = SkipSeparators(line, rest, length);
    std::size_t words = SkipSeparators(bytes, 0, count);
    if (length - rest >= count - words &&
        std::memcmp(line + rest, bytes + words, count - words) == 0) {
      return {line + rest, length - rest, false};
    }
  }
  return {bytes, count, true};
}

Host& DefaultHost() { return the_dos_host; }
// No test puts a host of its own in place here: the host in use is known when VXDORCNV.COM is
// built, and each call of it is a direct one, which costs fewer bytes than one through the table.
Host& CurrentHost() { return the_dos_host; }

}  // namespace host

// Called only from the int 23h stub, which the compiler does not see.
extern "C" [[gnu::used]] void DosBreakPressed() { host::the_dos_host.BreakPressed(); }
