# Warning, size and sanitizer settings shared by every target of the project, per compiler.
add_library(vostrel_options INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # A class with virtual functions and a public non-virtual destructor, a function that hides a base's
  # virtual of the same name, and printf-style formats that are not literals: each has hidden real faults.
  target_compile_options(vostrel_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2)
  if(VOSTREL_WERROR)
    target_compile_options(vostrel_options INTERFACE -Werror)
  endif()
  # Unused code is dropped (the static Crypto++ archive brings much that is never called).
  target_compile_options(vostrel_options INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(vostrel_options INTERFACE -Wl,--gc-sections -Wl,-O1)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Smaller programs that start faster: only the shared libraries a program calls are loaded, and the
  # relocations of position-independent code are packed, so the loader reads and the process keeps far fewer
  # pages at start-up.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VOSTREL_LINKER_PACKS_RELOCATIONS)
  target_link_options(vostrel_options INTERFACE -Wl,--as-needed)
  # Symbols bound at start and the relocated data made read-only then (full RELRO), as Debian's hardening
  # asks of every program it ships.
  target_link_options(vostrel_options INTERFACE -Wl,-z,relro -Wl,-z,now)
  # Trees built to be tested (dev and the sanitizer trees) link with mold when it is installed: linking the
  # test programs with their debug information was most of the rebuild after a one-file change. This mold
  # (1.10) packs relocations without marking the program as needing a C library that reads them, so those
  # trees keep them unpacked; the programs that are shipped and measured link with the system's linker.
  if(VOSTREL_FAST_LINK)
    find_program(VOSTREL_MOLD_PROGRAM mold)
  endif()
  if(VOSTREL_FAST_LINK AND VOSTREL_MOLD_PROGRAM)
    target_link_options(vostrel_options INTERFACE -fuse-ld=mold)
  elseif(VOSTREL_LINKER_PACKS_RELOCATIONS)
    target_link_options(vostrel_options INTERFACE -Wl,-z,pack-relative-relocs)
  endif()
elseif(MINGW)
  # The programs carry their C++ and thread runtimes: Windows has no copy of MinGW's DLLs to load. Unicode
  # Win32 calls only, and nothing of windows.h that the names min and max would clash with.
  target_link_options(vostrel_options INTERFACE -static)
  target_compile_definitions(vostrel_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                             _WIN32_WINNT=0x0A00)
endif()

if(VOSTREL_SANITIZE)
  string(REPLACE ";" "," _vostrel_sanitizers "${VOSTREL_SANITIZE}")
  # Halt on the first error, including undefined behaviour, so ctest sees a failure.
  target_compile_options(vostrel_options INTERFACE
    -fsanitize=${_vostrel_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vostrel_options INTERFACE -fsanitize=${_vostrel_sanitizers})
endif()

# The headers of a folder, reachable as "<folder>/<file>.h" only by the targets that link one of the folder's
# libraries: a folder that includes another's header without linking its library does not compile. Each
# folder gets an include directory of its own that holds just a link to it.
# The folder is the current source folder unless given as a second argument.
function(vostrel_folder_include_dir out_var)
  set(_source "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARGC GREATER 1)
    set(_source "${ARGV1}")
  endif()
  file(RELATIVE_PATH _folder "${PROJECT_SOURCE_DIR}" "${_source}")
  string(REPLACE "/" "_" _key "${_folder}")
  set(_root "${PROJECT_BINARY_DIR}/include/${_key}")
  get_filename_component(_parent "${_root}/${_folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${_parent}")
  if(NOT EXISTS "${_root}/${_folder}")
    file(CREATE_LINK "${_source}" "${_root}/${_folder}" SYMBOLIC)
  endif()
  set(${out_var} "${_root}" PARENT_SCOPE)
endfunction()

# Adds a library target for one folder of the project; `vostrel_add_library(name INTERFACE)` for headers only.
function(vostrel_add_library name)
  add_library(${name} ${ARGN})
  vostrel_folder_include_dir(_include_dir)
  if("${ARGV1}" STREQUAL "INTERFACE")
    target_include_directories(${name} INTERFACE "${_include_dir}")
  else()
    target_include_directories(${name} PUBLIC "${_include_dir}")
    target_link_libraries(${name} PUBLIC vostrel_options)
  endif()
endfunction()

# The standard library checks its own preconditions (an index past the end, front() of an empty container)
# and stops at the first fault instead of reading past the end.
if(VOSTREL_STDLIB_ASSERTIONS)
  target_compile_definitions(vostrel_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# clang-tidy over every C++ file the build compiles, with the checks in .clang-tidy; a finding fails the
# build. Slower: meant for a tree of its own (the "tidy" preset); scripts/check-tidy.sh runs the same checks
# with the dev tree's compile commands, without building again.
if(VOSTREL_CLANG_TIDY)
  find_program(VOSTREL_CLANG_TIDY_PROGRAM NAMES clang-tidy REQUIRED)
  # --quiet: no count of the findings filtered out, which every file would print.
  set(CMAKE_CXX_CLANG_TIDY "${VOSTREL_CLANG_TIDY_PROGRAM};--quiet")
endif()
