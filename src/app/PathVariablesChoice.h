// SPDX-License-Identifier: GPL-3.0-or-later
// The window's path variables ($AVEXT, $HOME...): "NAME=DIR" each, remembered in the settings
// ("variables"), given for one run by "--var NAME=DIR" on the command line, and edited in a
// small dialog from the context menu of the project (beside its code page). Without any, the
// window marks a "$NAME/..." path as it always did. The setting "extensions" makes directory
// replacements change the extension (.avx) entries too; off unless set.
#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace tamrel::gui {

class FrmTamrel;

// One "NAME=DIR" into its parts (a "$" before the name is allowed); false when the name is
// not letters, digits and "_" or the directory is empty.
bool parseVariable(const QString& mapping, QString& name, QString& dir);

QStringList rememberedVariables();
void rememberVariables(const QStringList& mappings);

bool rememberedReplaceExtensions();
void rememberReplaceExtensions(bool on);

// Takes every "--var NAME=DIR" (or "--var=NAME=DIR") out of the program's arguments into
// chosen; false with the reason in error for a missing or ill-shaped one.
bool takeVariableArguments(QStringList& args, QStringList& chosen, QString& error);

// The dialog "Переменные путей": one NAME=DIR a line. True, with mappings changed, on OK with
// every line well-shaped; an ill-shaped line is said and the dialog stays open.
bool editVariables(QWidget* parent, QStringList& mappings);

// The two entries of the project's context menu: the dialog, and the extensions' switch.
void addVariableActions(FrmTamrel& window, QMenu& menu);

}  // namespace tamrel::gui
