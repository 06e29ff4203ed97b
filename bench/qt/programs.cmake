# The measurements that drive the tester's Qt dialog, on the Linux helpers (bench/linux/).
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The tester's start, ended at the first paint of its report; and the empty dialog it is compared with.
add_executable(vostrel-tester-probe qt/tester_probe_main.cpp)
target_link_libraries(vostrel-tester-probe PRIVATE bench_figures tester Qt6::Widgets)
add_executable(vostrel-empty-dialog qt/empty_dialog_main.cpp)
target_link_libraries(vostrel-empty-dialog PRIVATE bench_figures cmdline Qt6::Widgets)

# The table of figures against their baselines.
add_executable(vostrel-measure
  qt/measure_main.cpp
  qt/update_latency.cpp
  linux/cipher_cost.cpp
  linux/companion_cost.cpp
  linux/idle_cost.cpp
  linux/idle_processes.cpp
  linux/recorder_beside.cpp
  linux/request_round_trip.cpp
  linux/show_cost.cpp)
target_link_libraries(vostrel-measure PRIVATE bench_support bench_startup cmdline ctl tester ui_driver Qt6::Widgets
                      PkgConfig::CRYPTOPP)
add_dependencies(vostrel-measure vostrel-tester-probe vostrel-empty-dialog vostrelntester vostrel-driver-sim
                 vostreln3 vostrelctl vostrel-copy-segment)

# Stress and fault runs of the tester, with their figures.
add_executable(vostrel-stress
  qt/stress_main.cpp
  linux/stress_cycles.cpp
  linux/stress_faults.cpp
  linux/stress_report.cpp
  linux/stress_storm.cpp)
target_link_libraries(vostrel-stress PRIVATE bench_support cmdline tester ui_driver Qt6::Widgets)
add_dependencies(vostrel-stress vostrel-driver-sim vostreln3)
