#pragma once
// What the simulated driver publishes: the XML document of a login record, built from the current machine
// and user, from command-line fields, or taken byte for byte from a file.

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/options.h"
#include "loginparams/login_params.h"

namespace vostrel {

// Fills `record` from the current machine and user: user name, host name, domain (when the machine has
// one), an identifier derived from the user id, and default server settings. Marks it valid.
void FillRecordFromMachine(VostrelLoginParams& record);

// The options that set one field of the record (--name, --port, ...), for the option parser and its help.
std::vector<vostrel::cmdline::Option> RecordFlagOptions();

// Applies one field flag ("--name", "--port", ...) with its value. Returns false with a message in `error`
// for an unknown flag or a value that is not a number where one is needed.
bool ApplyRecordFlag(VostrelLoginParams& record, std::string_view flag, std::string_view value, std::string& error);

// Reads a file to publish byte for byte, whatever it holds. Refuses, with a message, a file that cannot be
// read, anything but a regular file (a directory, a device, a FIFO) and a file of `max_size` bytes or more
// (it would not fit with its terminating NUL); never reads more than `max_size` bytes.
bool LoadRecordFile(const std::string& path, std::size_t max_size, std::string& document, std::string& error);

}  // namespace vostrel
