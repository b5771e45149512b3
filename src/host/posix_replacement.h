#pragma once
// How the Linux host replaces a drop file: the door directory opened once and every step taken
// relative to it, each new file unnamed until it is put in place (a named temporary only where
// the system cannot do that), every spelling of the name served, and the old file's mode and
// owner given to the new one after its bytes.

#include <cstddef>

#include "host/host.h"

namespace host {

// How many other spellings of a drop file's name beside its own are served; more refuse it.
inline constexpr std::size_t kMaxOtherSpellings = 7;

// As Host::CreateReplacement for a disk file; refusal tells the precise cause of a refusal.
IoCode CreateReplacementFile(const char* name, std::size_t length, Handle& handle,
                             Refusal& refusal);
// Whether handle is a file from CreateReplacementFile that is still open.
bool IsReplacement(Handle handle);
// Each spelling's new file gets the bytes; the least any took is the count.
Transfer WriteReplacement(Handle handle, const std::uint8_t* bytes, std::size_t count);
// As Host::Close for a file from CreateReplacementFile.
IoCode CloseReplacement(Handle handle, bool keep);
// As Host::PlaceHeldFiles.
IoCode PlaceReplacements(std::size_t& placed, Refusal& refusal);
// Removes every new file that has not taken its name, open or held; their descriptors are closed
// by the close or the placing that follows, or by the end of the process. Async-signal-safe.
void RemoveUnfinishedReplacements();

// Given by the host: puts in place the handlers that remove a named temporary when a signal ends
// the process; called before the first one is created.
void CatchSignalsForNamedTemporaries();

}  // namespace host
