#pragma once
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
  // The object exists but belongs to another account, or is open to other accounts than its owner's.
  kAccessDenied,
  // An object of that name exists but is not one this layer made (wrong format or kind).
  kIncompatible,
  // Other processes kept creating and removing the object; no stable state was reached in bounded tries.
  kBusy,
  // Out of memory, descriptors or shared-memory space.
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
