# Windows: file mappings on the paging file, kernel events and WaitForMultipleObjects, Toolhelp and
# Terminal Services session ids, CreateProcessW.
target_sources(platform_process PRIVATE
  win32/process.cpp
  win32/child_process.cpp
  win32/stop_request.cpp
  win32/current_account.cpp
  win32/system_info.cpp
  win32/spawn.cpp
  win32/stop_event.cpp
  win32/owner_only_security.cpp)
# advapi32: tokens, SIDs and ACLs; wtsapi32: the console session; psapi: a child's peak working set;
# bcrypt: random bytes.
target_link_libraries(platform_process PRIVATE advapi32 wtsapi32 psapi bcrypt)

target_sources(platform PRIVATE
  win32/shared_segment.cpp
  win32/event.cpp
  win32/wait.cpp
  win32/object_diagnostics.cpp
  win32/native_name.cpp
  win32/win32_error.cpp)
# ntdll: an event's mode and state, and a section's size, which kernel32 does not tell.
target_link_libraries(platform PRIVATE advapi32 ntdll)
