/*
 * Serves the host's file and console requests from maps in memory and lets a test make a chosen
 * request fail. Opening, creating, reading, writing, closing and placing ask Due for a fault,
 * which also counts them. A disk file's new bytes collect in pending while it is open, move to
 * held_ when it is closed for keeping, and reach files only in PlaceHeldFiles. Device output skips
 * those stages and shows at once in device_output.
 */
#include "support/fake_host.h"

#include <cstdlib>

namespace support {

// Counts first and looks for a fault second, so with occurrence 3 two requests of that kind pass
// and the third is hit. The first matching entry wins. The result points into faults, so it holds
// only while that vector is unchanged.
const Fault* FakeHost::Due(Request request) {
  int occurrence = ++counts_[static_cast<int>(request)];
  for (const Fault& fault : faults) {
    if (fault.request != request || fault.occurrence != occurrence) continue;
    // The handler may jump away and not come back here; if it does return, the fault is handed
    // back like any other.
    if (fault.interrupt) {
      if (on_interrupt_ == nullptr) std::abort();  // the test forgot StartUp
      on_interrupt_();
    }
    return &fault;
  }
  return nullptr;
}

host::IoCode FakeHost::OpenExisting(const char* name, std::size_t length, host::Handle& handle) {
  if (const Fault* fault = Due(Request::kOpen)) return fault->code;
  std::string key(name, length);
  if (files.count(key) == 0) return host::kFileNotFound;
  handle = next_handle_++;
  open_[handle] = OpenFile{key, false, false, 0, {}};
  if (open_.size() > most_open_) most_open_ = open_.size();
  return host::kIoOk;
}

host::IoCode FakeHost::CreateReplacement(const char* name, std::size_t length, host::Handle& handle,
                                         host::FileKind& kind) {
  if (const Fault* fault = Due(Request::kCreate)) return fault->code;
  std::string key(name, length);
  bool device = device_output.count(key) != 0;
  handle = next_handle_++;
  // Bytes already in files under this name stay readable there; the new ones gather in pending.
  open_[handle] = OpenFile{key, true, device, 0, {}};
  if (open_.size() > most_open_) most_open_ = open_.size();
  if (device) device_output[key].clear();
  kind = device ? host::FileKind::kDevice : host::FileKind::kDisk;
  return host::kIoOk;
}

host::Transfer FakeHost::ReadBlock(host::Handle handle, std::uint8_t* buffer,
                                   std::size_t capacity) {
  if (const Fault* fault = Due(Request::kRead)) return {fault->code, 0};
  OpenFile& file = open_.at(handle);
  // Looked up by name at each read, so a test must leave the entry in files while the file is
  // open.
  const std::string& bytes = files.at(file.name);
  std::size_t size = capacity;
  if (!read_sizes.empty()) {
    // The turn is shared by all open files. With {3}, a file of 7 bytes gives 3, 3, 1 and then 0,
    // which marks its end.
    size = read_sizes[next_read_size_++ % read_sizes.size()];
    if (size > capacity) size = capacity;
  }
  std::size_t left = bytes.size() - file.position;
  if (size > left) size = left;
  bytes.copy(reinterpret_cast<char*>(buffer), size, file.position);
  file.position += size;
  return {host::kIoOk, size};
}

host::Transfer FakeHost::WriteBlock(host::Handle handle, const std::uint8_t* bytes,
                                    std::size_t count) {
  bool console_write = handle == kStandardOutput;
  const Fault* fault = Due(console_write ? Request::kConsoleWrite : Request::kWrite);
  // A fault with code 0 makes a short write: with taken 100, a block of 128 keeps 100 bytes and
  // still reports no error.
  std::size_t taken = fault != nullptr ? (fault->taken < count ? fault->taken : count) : count;
  std::string piece(reinterpret_cast<const char*>(bytes), taken);
  if (console_write) {
    console += piece;
    blocks.push_back({"", count});
  } else {
    OpenFile& file = open_.at(handle);
    (file.device ? device_output[file.name] : file.pending) += piece;
    // Records the size offered, not the size taken, so short writes do not blur how the caller
    // cuts its blocks.
    blocks.push_back({file.name, count});
  }
  return {fault != nullptr ? fault->code : host::kIoOk, taken};
}

host::IoCode FakeHost::Close(host::Handle handle, bool keep) {
  if (handle == kStandardOutput) return host::kIoOk;
  if (open_.count(handle) == 0) std::abort();  // the text layer closed something it never opened
  // First, while no string of ours is alive: an interrupt here jumps out of this call.
  const Fault* fault = Due(Request::kClose);
  auto it = open_.find(handle);
  OpenFile file = std::move(it->second);
  // The entry goes even when the close fails, so the handle is used up and the pending bytes are
  // lost with it.
  open_.erase(it);
  // A failed close is reported for every file, read, device or disk; what to make of it is the
  // caller's business.
  if (fault != nullptr) return fault->code;
  if (keep && file.writing && !file.device) held_.emplace_back(file.name, file.pending);
  return host::kIoOk;
}

host::IoCode FakeHost::PlaceHeldFiles(std::size_t& placed) {
  placed = 0;
  host::IoCode code = host::kIoOk;
  // Each placing is a request of its own, so that a sweep can fail or interrupt any of them.
  while (!held_.empty()) {
    const Fault* fault = Due(Request::kPlace);
    if (fault != nullptr) {
      code = fault->code;
      break;
    }
    // Oldest first, so of two held files with one name the later bytes remain.
    files[held_.front().first] = held_.front().second;
    held_.erase(held_.begin());
    ++placed;
  }
  // After a fault this drops the file that failed and those behind it. With three held and the
  // second failing, placed is 1 and the first stays in files.
  held_.clear();
  return code;
}

host::FileKind FakeHost::KindOf(host::Handle handle) {
  if (handle == kStandardOutput) return console_kind;
  return open_.at(handle).device ? host::FileKind::kDevice : host::FileKind::kDisk;
}

bool FakeHost::HostName(const char* name, std::size_t length, char* out, std::size_t capacity,
                        std::size_t& out_length) {
  auto it = host_names.find(std::string(name, length));
  // A name that does not fit is refused whole, with out and out_length left as they were.
  if (it == host_names.end() || it->second.size() > capacity) return false;
  it->second.copy(out, it->second.size());
  out_length = it->second.size();
  return true;
}

std::size_t FakeHost::CurrentDirectory(char* out, std::size_t capacity) {
  if (current_directory.size() > capacity) return 0;
  return current_directory.copy(out, current_directory.size());
}

void FakeHost::WriteErrorLine(const char* text, std::size_t length) {
  error_output.append(text, length);
  error_output += '\n';
}

void FakeHost::RemoveUnfinished() {
  for (auto& [handle, file] : open_) {
    if (file.writing && !file.device) {
      file.pending.clear();
      ++unfinished_removed;
    }
  }
  // A held file has not taken its name yet, so it counts as unfinished too.
  unfinished_removed += static_cast<int>(held_.size());
  held_.clear();
}

void FakeHost::EndProcess(int status) {
  status_ = status;
  if (end_ == nullptr) std::abort();  // a run ended outside RunUntilEnd
  // Lands at the setjmp in RunUntilEnd, which then returns status_; that is why the status is
  // stored first.
  std::longjmp(*end_, 1);
}

}  // namespace support
