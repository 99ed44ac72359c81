// Placeholder until the pictures land.
#include "Icons.h"

namespace tamrel::gui {
QIcon treeIcon(int) { return {}; }
QIcon buttonIcon(ButtonIcon) { return {}; }
QIcon appIcon() { return {}; }
}  // namespace tamrel::gui
