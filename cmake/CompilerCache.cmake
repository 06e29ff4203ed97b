# Every tree compiles through ccache when it is installed (scripts/install-deps.sh installs it), with its
# cache in the user's cache folder: a fresh clone on the same machine, a second tree of the same sources
# (dev and tidy share their flags) and the mingw tree all reuse what was compiled before. Paths under the
# source folder are hashed relative to the build folder, so another clone's objects serve this one.
option(VOSTREL_CCACHE "Compile through ccache when it is installed" ON)
if(VOSTREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VOSTREL_CCACHE_PROGRAM ccache)
  if(VOSTREL_CCACHE_PROGRAM)
    # Sloppiness: no source uses the time macros.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=time_macros
        ${VOSTREL_CCACHE_PROGRAM})
    # No precompiled headers with the cache: GCC 12 crashed (internal compiler error) on every unit that
    # read a precompiled header which ccache had restored in a fresh clone, while the same tree built
    # cleanly where the header had been compiled. The cache already spares a warm build the parsing that the
    # header spares a cold one; a build without ccache (VOSTREL_CCACHE=OFF) still uses the header.
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endif()
