// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own small pictures: the ten tree images, the picture buttons' icons and the
// application icon, loaded from the image files compiled into the program.
#pragma once

#include <QIcon>

namespace tamrel::gui {

// The tree image with the 1-based index of the image list (tree/Tree.h, Image); an empty
// icon for 0.
QIcon treeIcon(int imageIndex);

enum class ButtonIcon { Open, Save, SaveAs, ExportShort, ExportFull, Exit, SortAscending, SortDescending };
QIcon buttonIcon(ButtonIcon which);

QIcon appIcon();

}  // namespace tamrel::gui
