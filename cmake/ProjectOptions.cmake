# Warning and sanitizer settings shared by every target of the project.
add_library(vostrel_options INTERFACE)
target_compile_options(vostrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(VOSTREL_WERROR)
  target_compile_options(vostrel_options INTERFACE -Werror)
endif()

# Smaller programs that start faster: unused code is dropped (the static Crypto++ archive brings much that
# is never called), and the relocations of position-independent code are packed, so the loader reads and
# the process keeps far fewer pages at start-up.
target_compile_options(vostrel_options INTERFACE -ffunction-sections -fdata-sections)
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VOSTREL_LINKER_PACKS_RELOCATIONS)
target_link_options(vostrel_options INTERFACE -Wl,--gc-sections -Wl,-O1 -Wl,--as-needed)
if(VOSTREL_LINKER_PACKS_RELOCATIONS)
  target_link_options(vostrel_options INTERFACE -Wl,-z,pack-relative-relocs)
endif()

if(VOSTREL_SANITIZE)
  string(REPLACE ";" "," _vostrel_sanitizers "${VOSTREL_SANITIZE}")
  # Halt on the first error, including undefined behaviour, so ctest sees a failure.
  target_compile_options(vostrel_options INTERFACE
    -fsanitize=${_vostrel_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vostrel_options INTERFACE -fsanitize=${_vostrel_sanitizers})
endif()

# Adds a library target for one folder of the project.
function(vostrel_add_library name)
  add_library(${name} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vostrel_options)
endfunction()
