# The Linux measurements: helpers shared by the measurement and stress programs, and vostrel-bench. The
# programs that drive the tester's dialog are added by the dialog's folder (bench/qt/).

add_library(bench_support STATIC
  linux/cpu_placement.cpp
  linux/latency_driver.cpp
  linux/sample_record.cpp
  linux/timing.cpp)
target_include_directories(bench_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_support PUBLIC bench_figures bench_table exchange loginparams platform_child sim
                      textutil vostrel_options)

# The wake of the notification thread by a signal from another process against a raw futex wake, and
# ReadPublishedData of a full record.
add_executable(vostrel-bench
  linux/bench_main.cpp
  linux/futex_ping_pong.cpp
  linux/notify_wake.cpp
  linux/read_published.cpp)
target_link_libraries(vostrel-bench PRIVATE bench_support cmdline exchange loginparams vostrel_options)

# The floor of a one-shot C++ tool that shows the record, with the project's compiler and link flags: the
# baseline of `vostrelctl show`.
add_executable(vostrel-copy-segment linux/copy_segment_main.cpp)
target_link_libraries(vostrel-copy-segment PRIVATE vostrel_options)
