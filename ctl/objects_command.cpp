// objects: the state of each named object of the exchange, the first thing to look at when it stalls.
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"

int RunObjects(const Words&) { return kExitSuccess; }
