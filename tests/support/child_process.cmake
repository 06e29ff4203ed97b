# Included from the top folder: the measurements in bench/ use this part of the test support also in builds
# without the tests.

# Test sources, and the measurements, reach the headers they share as "tests/<folder>/<file>.h".
add_library(vostrel_test_headers INTERFACE)
vostrel_folder_include_dir(_vostrel_tests_include_dir "${PROJECT_SOURCE_DIR}/tests")
target_include_directories(vostrel_test_headers INTERFACE "${_vostrel_tests_include_dir}")

# A program run as a child process and driven through pipes; the backend's half chosen like platform/'s.
# It builds on the platform backend's internals (descriptor and handle owners, the program start).
add_library(platform_child STATIC
  tests/support/child_process.cpp
  tests/support/${VOSTREL_PLATFORM_BACKEND}/child_process.cpp)
target_link_libraries(platform_child PUBLIC vostrel_options vostrel_test_headers PRIVATE platform_process
                      platform_system)
if(VOSTREL_PLATFORM_BACKEND STREQUAL "win32")
  # psapi: a child's peak working set.
  target_link_libraries(platform_child PRIVATE psapi)
endif()
