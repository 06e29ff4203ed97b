// The application object on Qt: one QApplication for the process's life.
#include <optional>

#include <QApplication>

#include "dialog/application.h"
#include "dialog/qt/display_check.h"
#include "dialog/qt/font_config_preload.h"

namespace vostrel {

int RunApplication(Application& app, const char* program_path) {
  if (DisplayMissing()) {
    ReportNoDisplay(program_path);
    return 1;
  }
  FontConfigPreload font_config;
  // Qt reads options such as -platform from argv; the program takes no command line, so it sees none.
  int argc = 1;
  char* argv[] = {const_cast<char*>(program_path != nullptr ? program_path : "program"), nullptr};
  std::optional<DisplayFailureGuard> display_guard(std::in_place, program_path);
  QApplication qt_app(argc, argv);
  display_guard.reset();
  font_config.Wait();
  if (!app.InitInstance()) return 0;
  return QApplication::exec();
}

}  // namespace vostrel
