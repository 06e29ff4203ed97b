# Linux: POSIX shared memory files in /dev/shm, futex-based events and waits, /proc and systemd-logind,
# signals for stop requests.

target_sources(platform_system PRIVATE
  linux/program_arguments.cpp
  linux/system_info.cpp
  linux/stop_request.cpp
  linux/standard_stream.cpp
  linux/current_account.cpp
  linux/output_file.cpp)

target_sources(platform_process PRIVATE linux/process.cpp linux/sd_login.cpp)
# sd-login's header only: the library is loaded when a session is first asked for (linux/sd_login.h).
pkg_check_modules(SYSTEMD REQUIRED libsystemd)
target_include_directories(platform_process PRIVATE ${SYSTEMD_INCLUDE_DIRS})
target_link_libraries(platform_process PRIVATE ${CMAKE_DL_LIBS})

target_sources(platform PRIVATE
  linux/shared_segment.cpp
  linux/event.cpp
  linux/wait.cpp
  linux/account_name.cpp
  linux/object_diagnostics.cpp
  linux/object_holders.cpp
  linux/object_path.cpp
  linux/shm_object.cpp
  linux/sha256.cpp
  linux/instance_lock.cpp)
# Over-long names become a SHA-256 digest.
target_link_libraries(platform PRIVATE PkgConfig::CRYPTOPP)
