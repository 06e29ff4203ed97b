# A window system without a screen, for tests only: windows are plain state in the process, driven through
# ui_driver, with an event loop of its own. Nothing uninstrumented runs in it, so ThreadSanitizer sees the
# dialog framework and its threads whole (the tsan preset chooses it). Programs built with it refuse to run.
target_sources(dialog PRIVATE
  headless/event_loop.cpp
  headless/headless_application.cpp
  headless/headless_dialog_window.cpp)
target_link_libraries(dialog PRIVATE Threads::Threads)

target_sources(ui_driver PRIVATE headless/ui_driver.cpp)
