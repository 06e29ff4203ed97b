/*
 * Turns each platform Error into a short English name for messages and test output.
 */
#include "platform/error.h"

namespace vostrel::platform {

const char* ErrorName(Error error) {
  switch (error) {
    case Error::kNone:
      return "none";
    case Error::kInvalidName:
      return "invalid name";
    case Error::kInvalidArgument:
      return "invalid argument";
    case Error::kNotFound:
      return "not found";
    case Error::kAccessDenied:
      return "access denied";
    case Error::kIncompatible:
      return "incompatible object";
    case Error::kBusy:
      return "busy";
    case Error::kOutOfResources:
      return "out of resources";
    case Error::kSystem:
      return "system error";
  }
  // A value outside the listed enumerators, such as one cast from an integer, leaves the switch
  // and reads as "unknown".
  return "unknown";
}

}  // namespace vostrel::platform
