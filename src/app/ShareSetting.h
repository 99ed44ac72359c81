// SPDX-License-Identifier: GPL-3.0-or-later
// Drives and shares that are one place in the window: the setting "shares" (entries like
// "Z:=\\srv\gis", as tamrel-cli's --share takes them). With it, "Заменить" also replaces the
// other spelling of the old path; without it the window replaces as it always did.
#pragma once

#include <QStringList>

#include <functional>

namespace tamrel {
class Workspace;
}

namespace tamrel::gui {

// The remembered shares; none when there is no setting.
QStringList rememberedShares();

}  // namespace tamrel::gui
