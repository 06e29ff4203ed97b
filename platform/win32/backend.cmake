# Windows: file mappings on the paging file, kernel events and WaitForMultipleObjects, Toolhelp and
# Terminal Services session ids, CreateProcessW, a stop event per process and console control handlers.

# The owner-only security of created objects and the stop event of a process live here, with the stop
# requests and the account that need them; the other targets link this one for them.
target_sources(platform_system PRIVATE
  win32/program_arguments.cpp
  win32/system_info.cpp
  win32/stop_request.cpp
  win32/standard_stream.cpp
  win32/current_account.cpp
  win32/owner_only_security.cpp
  win32/stop_event.cpp
  win32/output_file.cpp)
# advapi32: tokens, SIDs and ACLs, random bytes; shell32: splitting the wide command line; wtsapi32: the
# session's user.
target_link_libraries(platform_system PRIVATE advapi32 shell32 wtsapi32)

target_sources(platform_process PRIVATE
  win32/process.cpp
  win32/spawn.cpp)
# wtsapi32: the console session.
target_link_libraries(platform_process PRIVATE wtsapi32)

target_sources(platform PRIVATE
  win32/shared_segment.cpp
  win32/event.cpp
  win32/wait.cpp
  win32/object_diagnostics.cpp
  win32/object_holders.cpp
  win32/native_name.cpp
  win32/win32_error.cpp
  win32/instance_lock.cpp)
# ntdll: an event's mode and state, and a section's size, which kernel32 does not tell.
target_link_libraries(platform PRIVATE platform_system advapi32 ntdll)
