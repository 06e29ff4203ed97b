/*
 * Gives no description of named objects here: every call returns an empty string.
 */
#include "platform/object_diagnostics.h"

namespace platform {

std::string DescribeNamedObject(ObjectType, std::u16string_view) { return {}; }

}  // namespace platform
