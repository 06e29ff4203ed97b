#pragma once

namespace vostrel {
// One vocabulary for the failures of the platform layer, the same for every backend.
//
// Operations report failure through their result (false, an invalid owner); those that take an `Error*`
// also say why, for callers and tests that need to tell the cases apart.

namespace platform {

enum class Error {
  kNone = 0,
  // The name is empty, holds a backslash or NUL after its name space, or is 260 characters or longer.
  kInvalidName,
  // A size of zero, an invalid handle, too many or no handles to wait on.
  kInvalidArgument,
  // No object of that name exists (open-only operations and probes).
  kNotFound,
  // The object exists but belongs to another account (also for root, which uses only its own), or is open
  // to other accounts than its owner's. platform/object_diagnostics.h tells whose it is.
  kAccessDenied,
  // Something of that name exists but is not an object this layer made: wrong format or kind, or the name
  // is taken by something other than an object file (a directory, FIFO, symbolic link, socket...).
  kIncompatible,
  // Another process holds the object locked or keeps creating and removing it; no stable state was reached
  // within a short, bounded wait.
  kBusy,
  // Out of memory, descriptors or shared-memory space (a full /dev/shm).
  kOutOfResources,
  // Any other failure of the operating system.
  kSystem,
};

// A short English name for `error`, for messages and test output.
const char* ErrorName(Error error);

// Stores `value` through `out` when the caller asked for it.
inline void SetError(Error* out, Error value) {
  if (out != nullptr) *out = value;
}

}  // namespace platform

}  // namespace vostrel
