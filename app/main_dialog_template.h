#pragma once
// Dialog template 102, the tester's main dialog.

#include "dialog/dialog_template.h"

namespace vostrel {

DialogTemplate MainDialogTemplate();

}  // namespace vostrel
