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

// The press of "Заменить" (changePath) followed, when the old path is on a drive or share of
// `shares`, by the same replacement of its other spelling.
void changePathOnShares(Workspace& ws, const QStringList& shares);

}  // namespace tamrel::gui
