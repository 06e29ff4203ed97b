# Win32 dialogs from in-memory templates, with the common controls.
target_sources(dialog PRIVATE
  win32/accessible_name.cpp
  win32/dialog_template_memory.cpp
  win32/edit_line_ends.cpp
  win32/message_loop.cpp
  win32/win32_application.cpp
  win32/win32_dialog_window.cpp
  win32/win32_icon.cpp
  win32/window_dpi.cpp)
# ole32 for the annotation service of the accessible names; reading them back (oleacc, oleaut32) is the UI
# driver's, so that a program does not load those libraries at start.
target_link_libraries(dialog PRIVATE user32 gdi32 comctl32 ole32)

# The UI driver posts input as the keyboard would queue it and reads the windows back.
target_sources(ui_driver PRIVATE win32/ui_driver.cpp win32/accessible_name_reader.cpp)
target_link_libraries(ui_driver PRIVATE user32 gdi32 comctl32 ole32 oleaut32 oleacc)
