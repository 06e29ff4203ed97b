#include "ctl/vostrelctl.h"

int main(int argc, char** argv) { return RunVostrelctl(argc, argv); }
