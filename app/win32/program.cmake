# The tester as a Windows GUI program: its resource script with icon 128, the manifest and the version
# block. Included by app/CMakeLists.txt for the win32 dialog backend.
enable_language(RC)

# Icon 128 as an .ico file, written from the drawing in main_icon.cpp by a program built for the target and
# run by the build (under the cross build's emulator): no stored copy that could drift from the drawing.
add_executable(vostrel-write-ico win32/write_ico_main.cpp)
target_link_libraries(vostrel-write-ico PRIVATE ico_file main_icon)
set(_vostrel_ico "${CMAKE_CURRENT_BINARY_DIR}/win32/vostrelntester.ico")
add_custom_command(
  OUTPUT "${_vostrel_ico}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/win32"
  COMMAND vostrel-write-ico "${_vostrel_ico}"
  DEPENDS vostrel-write-ico
  COMMENT "Drawing the tester's icon file"
  VERBATIM)

# The version as the version block wants it: numbers with commas, and the text "1, 0, 0, 1".
set(_vostrel_version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH})
if(PROJECT_VERSION_TWEAK STREQUAL "")
  list(APPEND _vostrel_version_parts 0)
else()
  list(APPEND _vostrel_version_parts ${PROJECT_VERSION_TWEAK})
endif()
list(JOIN _vostrel_version_parts "," VOSTREL_VERSION_NUMBERS)
list(JOIN _vostrel_version_parts ", " VOSTREL_VERSION_TEXT)
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/win32/vostrelntester_version.h" CONTENT
"/* Written by the build from the project's version. */
#define VOSTREL_VERSION_NUMBERS @VOSTREL_VERSION_NUMBERS@
#define VOSTREL_VERSION_TEXT \"@VOSTREL_VERSION_TEXT@\"
" @ONLY)

target_sources(vostrelntester PRIVATE win32/vostrelntester.rc win32/resource_ids_check.cpp)
set_source_files_properties(win32/vostrelntester.rc PROPERTIES OBJECT_DEPENDS
  "${_vostrel_ico};${CMAKE_CURRENT_SOURCE_DIR}/win32/vostrelntester.manifest;${CMAKE_CURRENT_SOURCE_DIR}/win32/resource_ids.h")
# The resource compiler finds the numbers and the manifest beside the script's helpers, the icon and the
# version where the build wrote them.
target_include_directories(vostrelntester PRIVATE
  "$<$<COMPILE_LANGUAGE:RC>:${CMAKE_CURRENT_SOURCE_DIR}/win32;${CMAKE_CURRENT_BINARY_DIR}/win32>")
set_target_properties(vostrelntester PROPERTIES WIN32_EXECUTABLE ON)
