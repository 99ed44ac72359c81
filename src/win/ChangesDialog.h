// SPDX-License-Identifier: GPL-3.0-or-later
// "Изменения…": every line a save would change, in a modal window over the main one, from
// the presentation layer's rows of the pending changes.
#pragma once

#include <windows.h>

#include "MainForm.h"

namespace tamrel::win {

// Shows the changes until the user closes the window.
void showChangesDialog(HWND owner, const presentation::MainForm& form, HFONT font);

}  // namespace tamrel::win
