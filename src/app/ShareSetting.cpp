// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShareSetting.h"

#include "QtPlatform.h"
#include "QtSettingsStore.h"
#include "replace/Shares.h"
#include "text/PathRules.h"
#include "workspace/Workspace.h"

namespace tamrel::gui {

// Reads the shares from the window's settings and hands them on as a Qt list, in the stored order.
QStringList rememberedShares() { return qStrings(windowSettings().shares()); }

}  // namespace tamrel::gui
