// The application object on Qt: one QApplication for the process's life.
#include <QApplication>

#include "dialog/application.h"

int RunApplication(Application& app, const char* program_path) {
  // Qt reads options such as -platform from argv; the program takes no command line, so it sees none.
  int argc = 1;
  char* argv[] = {const_cast<char*>(program_path != nullptr ? program_path : "program"), nullptr};
  QApplication qt_app(argc, argv);
  if (!app.InitInstance()) return 0;
  return QApplication::exec();
}
