# Cross build for 64-bit Windows with Debian's mingw-w64 GCC. The posix thread model: the win32 one has no
# std::thread in GCC 12. The libraries come from scripts/win-deps.sh; the tests run under Wine in the
# project's own prefix (scripts/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vostrel_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vostrel_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vostrel_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_vostrel_triplet}-windres)

# The dependency prefix, through the link that win-deps.sh keeps at the one for the current versions. Its
# real path: pkg-config reports the real one, and a path outside the find root would be re-rooted.
get_filename_component(_vostrel_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
if(DEFINED ENV{VOSTREL_WIN_DEPS})
  set(_vostrel_deps "$ENV{VOSTREL_WIN_DEPS}")
else()
  set(_vostrel_deps "${_vostrel_root}/build/win-deps/current")
endif()
file(REAL_PATH "${_vostrel_deps}" _vostrel_deps)

# Libraries, headers and packages only from the prefix and the cross compiler's own tree; programs from
# the build machine.
set(CMAKE_FIND_ROOT_PATH "${_vostrel_deps}" /usr/${_vostrel_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the prefix's .pc files and none of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${_vostrel_deps}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# ctest and test discovery run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${_vostrel_root}/scripts/wine-run.sh")
