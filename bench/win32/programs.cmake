# The tester's start on Windows (scripts/bench.sh --windows): the probe, the empty dialog it is compared
# with, and the program that measures both. The probe and the empty dialog are GUI programs with the
# tester's manifest, so that both load the same common controls.
# Only the tester's start is measured on Windows: nothing without the dialog.
if(NOT VOSTREL_BUILD_GUI)
  return()
endif()
enable_language(RC)
# The platform layer for its handle owner only (a header): the empty dialog links none of its code.
target_link_libraries(bench_figures PUBLIC psapi PRIVATE platform)

set(_vostrel_bench_manifest_rc "${CMAKE_CURRENT_BINARY_DIR}/win32/manifest.rc")
file(CONFIGURE OUTPUT "${_vostrel_bench_manifest_rc}" CONTENT
"/* Written by the build: the tester's application manifest. */
1 24 \"${PROJECT_SOURCE_DIR}/app/win32/vostrelntester.manifest\"
" @ONLY)

add_executable(vostrel-tester-probe
  win32/tester_probe_main.cpp win32/first_paint.cpp "${_vostrel_bench_manifest_rc}")
target_link_libraries(vostrel-tester-probe PRIVATE bench_figures tester dialog comctl32)
add_executable(vostrel-empty-dialog
  win32/empty_dialog_main.cpp win32/first_paint.cpp "${_vostrel_bench_manifest_rc}")
target_link_libraries(vostrel-empty-dialog PRIVATE bench_figures cmdline comctl32)
set_target_properties(vostrel-tester-probe vostrel-empty-dialog PROPERTIES WIN32_EXECUTABLE ON)

add_executable(vostrel-measure-startup win32/measure_startup_main.cpp)
target_link_libraries(vostrel-measure-startup PRIVATE bench_startup cmdline platform_process platform_system textutil)
add_dependencies(vostrel-measure-startup vostrel-tester-probe vostrel-empty-dialog vostrel-driver-sim vostreln3)
