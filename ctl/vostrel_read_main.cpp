#include "ctl/vostrelctl.h"

int main(int argc, char** argv) { return RunVostrelRead(argc, argv); }
