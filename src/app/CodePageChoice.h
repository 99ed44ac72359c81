// The code page the window reads projects in: remembered in the settings, given for one run
// by "--codepage N" on the command line, and chosen in the context menu of the project
// tree's root, where it reopens the project.
#pragma once

#include <QStringList>

#include "text/CodePages.h"

namespace tamrel::gui {

class FrmTamrel;

// The remembered code page; Windows-1251 when none is remembered or the number is unknown.
const CodePage& rememberedCodePage();
void rememberCodePage(const CodePage& codePage);

// Takes "--codepage N" (or "--codepage=N") out of the program's arguments into chosen; false
// with the reason in error when the number is missing or names no code page the program knows.
bool takeCodePageArgument(QStringList& args, const CodePage*& chosen, QString& error);

// The root's context menu: one checkable entry per code page, disabled while the project has
// unsaved changes (reopening would drop them). A choice is remembered and reopens the project.
void installCodePageMenu(FrmTamrel& window);

}  // namespace tamrel::gui
