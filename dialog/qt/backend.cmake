# Qt Widgets, with the font configuration loaded beside the application's start.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(Fontconfig REQUIRED)
target_sources(dialog PRIVATE
  qt/display_check.cpp
  qt/font_config_preload.cpp
  qt/multi_line_edit.cpp
  qt/qt_application.cpp
  qt/qt_dialog_window.cpp)
target_link_libraries(dialog PRIVATE Qt6::Widgets Fontconfig::Fontconfig Threads::Threads)

# QTest's synthetic input on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_sources(ui_driver PRIVATE qt/ui_driver.cpp)
target_link_libraries(ui_driver PRIVATE Qt6::Widgets Qt6::Test)
