#pragma once
// An in-memory host for tests and fuzzers: files by exact name, standard output captured, every
// request countable and failable, and the end of the process turned into a jump back to the test.

#include <csetjmp>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"

namespace support {

// kPlace: one held file put in place by PlaceHeldFiles.
enum class Request { kOpen, kCreate, kRead, kWrite, kConsoleWrite, kClose, kPlace };

// Makes the occurrence-th request of its kind (from 1) fail with code; a write may first take
// `taken` bytes of its block. With interrupt, the request is interrupted instead, as a signal
// arriving during it would: the handler given to StartUp runs.
struct Fault {
  Request request;
  int occurrence;
  host::IoCode code;
  std::size_t taken = 0;
  bool interrupt = false;
};

struct BlockRecord {
  std::string file;  // "" for standard output
  std::size_t size;
};

class FakeHost final : public host::Host {
 public:
  // Disk files, by exact name; what a test reads back after the run.
  std::map<std::string, std::string> files;
  // Names that are devices: writes to them collect in device_output and are never short.
  std::map<std::string, std::string> device_output;
  std::string console;
  host::FileKind console_kind = host::FileKind::kDevice;
  std::vector<Fault> faults;
  // Sizes the reads hand out in turn (cycled); empty means as much as asked.
  std::vector<std::size_t> read_sizes;
  // Every block handed over by a write, in order.
  std::vector<BlockRecord> blocks;
  bool interrupts_blocked = false;
  // What LastRefusal gives after a refused request.
  host::Refusal refusal = host::Refusal::kNone;
  // Host names by DOS-style name, for the names the host spells differently.
  std::map<std::string, std::string> host_names;
  // What CurrentDirectory gives; empty: the host cannot tell it.
  std::string current_directory;
  // The lines written to standard error, each ending in "\n".
  std::string error_output;
  int unfinished_removed = 0;
  // What ReadClock gives, and how often it was asked.
  host::LocalTime clock = {2026, 3, 7, 21, 5, 9};
  int clock_reads = 0;

  int Count(Request request) const { return counts_[static_cast<int>(request)]; }
  // Files opened or created and not closed; the most there were at once.
  std::size_t OpenHandles() const { return open_.size(); }
  std::size_t MostOpenHandles() const { return most_open_; }
  // Files closed for keeping that PlaceHeldFiles has not yet put in place.
  std::size_t HeldFiles() const { return held_.size(); }

  bool StartUp(void (*on_interrupt)()) override {
    on_interrupt_ = on_interrupt;
    return true;
  }
  host::IoCode OpenExisting(const char* name, std::size_t length, host::Handle& handle) override;
  host::IoCode CreateReplacement(const char* name, std::size_t length, host::Handle& handle,
                                 host::FileKind& kind) override;
  host::Transfer ReadBlock(host::Handle handle, std::uint8_t* buffer,
                           std::size_t capacity) override;
  host::Transfer WriteBlock(host::Handle handle, const std::uint8_t* bytes,
                            std::size_t count) override;
  host::IoCode Close(host::Handle handle, bool keep) override;
  host::IoCode PlaceHeldFiles(std::size_t& placed) override;
  host::Handle StandardOutput() override { return kStandardOutput; }
  host::FileKind KindOf(host::Handle handle) override;
  host::Refusal LastRefusal() override { return refusal; }
  bool HostName(const char* name, std::size_t length, char* out, std::size_t capacity,
                std::size_t& out_length) override;
  std::size_t CurrentDirectory(char* out, std::size_t capacity) override;
  void WriteErrorLine(const char* text, std::size_t length) override;
  void RemoveUnfinished() override;
  void BlockInterrupts() override { interrupts_blocked = true; }
  [[noreturn]] void EndProcess(int status) override;
  host::LocalTime ReadClock() override {
    ++clock_reads;
    return clock;
  }

  // Runs body with this host in place; returns the status the process ended with, or -1 when
  // body returned without ending it.
  template <typename Body>
  int RunUntilEnd(Body body) {
    std::jmp_buf end;
    host::Host& previous = host::CurrentHost();
    host::UseHost(*this);
    end_ = &end;
    if (setjmp(end) == 0) {
      body();
      status_ = -1;
    }
    end_ = nullptr;
    host::UseHost(previous);
    return status_;
  }

 private:
  static constexpr host::Handle kStandardOutput = 1;
  struct OpenFile {
    std::string name;
    bool writing;
    bool device;
    std::size_t position = 0;
    std::string pending;  // a created disk file's bytes until it takes its name
  };

  // The code of a fault due now, or kIoOk; counts the request.
  const Fault* Due(Request request);

  int counts_[7] = {};
  std::map<host::Handle, OpenFile> open_;
  std::size_t most_open_ = 0;
  // Name and bytes, in the order they were held.
  std::vector<std::pair<std::string, std::string>> held_;
  host::Handle next_handle_ = 5;
  std::size_t next_read_size_ = 0;
  void (*on_interrupt_)() = nullptr;
  std::jmp_buf* end_ = nullptr;
  int status_ = -1;
};

}  // namespace support
