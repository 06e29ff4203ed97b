// The tester takes no command line: only the program's own path is passed on.
#include "app/vostrelntester_app.h"

int main(int /*argc*/, char** argv) { return RunApplication(theApp, argv[0]); }
