#pragma once
// vostrelctl: everything the tester's dialog does, from a script; and vostrel-read, its older name for
// reading the record.

#include "ctl/exit_status.h"

namespace vostrel {

// Runs vostrelctl with its arguments (argv[0] is the program); returns the exit status.
ExitStatus RunVostrelctl(int argc, char** argv);

// Runs vostrel-read: show, or xml with --xml, or watch with --watch, with the options and exit statuses
// it has always had.
ExitStatus RunVostrelRead(int argc, char** argv);

}  // namespace vostrel
