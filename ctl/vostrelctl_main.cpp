/*
 * Passes the arguments to RunVostrelctl and turns its status into the process exit code.
 */
#include "ctl/vostrelctl.h"

int main(int argc, char** argv) { return ExitCode(RunVostrelctl(argc, argv)); }
