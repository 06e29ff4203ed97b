#pragma once
// Dialog template 102, the tester's main dialog.

#include "dialog/dialog_template.h"

DialogTemplate MainDialogTemplate();
