# Linux: POSIX shared memory files in /dev/shm, futex-based events and waits, /proc and systemd-logind,
# signals for stop requests, posix_spawn and pidfds for child processes.

target_sources(platform_system PRIVATE
  linux/program_arguments.cpp
  linux/system_info.cpp
  linux/stop_request.cpp
  linux/current_account.cpp)

target_sources(platform_process PRIVATE linux/process.cpp)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_link_libraries(platform_process PRIVATE PkgConfig::SYSTEMD)

target_sources(platform_child PRIVATE linux/child_process.cpp)

target_sources(platform PRIVATE
  linux/shared_segment.cpp
  linux/event.cpp
  linux/wait.cpp
  linux/object_diagnostics.cpp
  linux/object_path.cpp
  linux/shm_object.cpp
  linux/sha256.cpp)
# Over-long names become a SHA-256 digest.
target_link_libraries(platform PRIVATE PkgConfig::CRYPTOPP)
