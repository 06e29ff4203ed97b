#include "ctl/vostrelctl.h"

int main(int argc, char** argv) { return ExitCode(RunVostrelRead(argc, argv)); }
