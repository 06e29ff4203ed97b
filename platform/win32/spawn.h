#pragma once
// Starting a program on Windows with exactly the standard handles given, and no other handle inherited.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace platform::win32 {

// Appends `argument` to a command line so that the C runtime's parser (and CommandLineToArgvW) reads it
// back unchanged: quoted when empty or holding blanks or quotes, backslashes doubled before a quote.
// `always_quote` for the program's path, which may hold blanks and never holds a quote.
void AppendQuotedArgument(std::wstring& command_line, std::wstring_view argument, bool always_quote = false);

// The command line a program is started with when it gets no arguments: its path quoted and one blank, as
// the companion has always been started. A path without a folder is looked up by the system (the starting
// program's folder, the system folders, PATH), ".exe" added.
std::wstring ProgramCommandLine(std::wstring_view path);

// The null device, for a stream that a program must not share with us; invalid on failure.
UniqueHandle OpenNull(DWORD access);

// A private copy of our standard input, output or error (`which`: STD_INPUT_HANDLE...) for a program we
// start, whatever the inheritance flag of ours is; invalid when we have none.
UniqueHandle OwnStandardHandle(DWORD which);

struct StandardHandles {
  // Null for a stream the program does not get; all null: the program gets nothing of ours passed.
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
};

struct SpawnedProcess {
  UniqueHandle process;
  UniqueHandle thread;
  DWORD id = 0;
};

// CreateProcessW on `command_line` (the program is its first argument, looked up as the system does),
// with `flags`. The given handles need not be inheritable: each is inheritable only while this one child
// is created. False when the program cannot be started.
bool Spawn(std::wstring command_line, const StandardHandles& handles, DWORD flags, SpawnedProcess& spawned);

}  // namespace platform::win32

}  // namespace vostrel
