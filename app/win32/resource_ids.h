/* Numbers of the tester's resources for the resource script, which the C preprocessor reads: plain
   macros. resource_ids_check.cpp checks them against app/resource.h. */
#pragma once

namespace vostrel {

#define VOSTREL_IDI_MAIN 128

}  // namespace vostrel
