#pragma once
// The tester's application object: shows the main dialog modally, then lets the process end.

#include "dialog/application.h"

namespace vostrel {

class CVostrelntesterApp : public Application {
 public:
  // Runs the main dialog to its end and returns false, so that no further event loop runs.
  bool InitInstance() override;
};

// The one application object of the process.
extern CVostrelntesterApp theApp;

}  // namespace vostrel
