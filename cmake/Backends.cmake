# The backend of each seam, chosen here once for the whole build. Every folder that has backends keeps one
# subfolder per backend under the same file names, and a backend.cmake there that lists its sources and
# finds what only it needs.

if(WIN32)
  set(_vostrel_default_platform win32)
  set(_vostrel_default_dialog win32)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_vostrel_default_platform linux)
  set(_vostrel_default_dialog qt)
else()
  message(FATAL_ERROR "No platform backend for ${CMAKE_SYSTEM_NAME}: the project builds for Linux and Windows")
endif()

# Kernel objects (segments, events, waiting), process services, stop requests and the other OS facilities.
set(VOSTREL_PLATFORM_BACKEND "${_vostrel_default_platform}" CACHE STRING "Backend of platform/: linux or win32")
set_property(CACHE VOSTREL_PLATFORM_BACKEND PROPERTY STRINGS linux win32)
# The window system behind the dialog framework. "headless" is for tests only: a window system without a
# screen, all of it our own code (the ThreadSanitizer tree uses it, so that nothing uninstrumented runs
# between the dialog's threads); programs built with it show no window and refuse to run.
set(VOSTREL_DIALOG_BACKEND "${_vostrel_default_dialog}" CACHE STRING "Backend of dialog/: qt, win32 or headless")
set_property(CACHE VOSTREL_DIALOG_BACKEND PROPERTY STRINGS qt win32 headless)
# Whether the dialog's windows reach a real window system: the measurements of the dialog need one.
if(VOSTREL_DIALOG_BACKEND STREQUAL "headless")
  set(VOSTREL_DIALOG_SHOWS_WINDOWS OFF)
else()
  set(VOSTREL_DIALOG_SHOWS_WINDOWS ON)
endif()

set(_vostrel_seams platform)
if(VOSTREL_BUILD_GUI)
  list(APPEND _vostrel_seams dialog)
endif()
foreach(_seam IN LISTS _vostrel_seams)
  string(TOUPPER "${_seam}" _upper)
  if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${_seam}/${VOSTREL_${_upper}_BACKEND}/backend.cmake")
    message(FATAL_ERROR "${_seam}/ has no backend '${VOSTREL_${_upper}_BACKEND}'")
  endif()
endforeach()
