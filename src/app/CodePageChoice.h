// SPDX-License-Identifier: GPL-3.0-or-later
// The code page the window reads a project in: given for one run by "--codepage N" on the
// command line, or chosen for that project in the context menu of the project tree's root
// (remembered by the project's file name; it reopens the project), else Windows-1251.
#pragma once

#include <QStringList>

#include <string>

#include "project/ProjectCodePages.h"
#include "text/CodePages.h"

namespace tamrel::gui {

class FrmTamrel;

// The code pages chosen for single projects, as the settings keep them.
ProjectCodePages rememberedProjectCodePages();
// Remembers the choice for the project with this file name.
void rememberProjectCodePage(const QString& projectFile, const CodePage& codePage);
// The name a project's choice is remembered by: absolute and clean.
std::string projectCodePageKey(const QString& projectFile);

// Takes "--codepage N" (or "--codepage=N") out of the program's arguments into chosen; false
// with the reason in error when the number is missing or names no code page the program knows.
bool takeCodePageArgument(QStringList& args, const CodePage*& chosen, QString& error);

// The root's context menu: one checkable entry per code page, disabled while the project has
// unsaved changes (reopening would drop them), which its caption and tooltip then say. A
// choice is remembered for the project and reopens it.
void installCodePageMenu(FrmTamrel& window);

}  // namespace tamrel::gui
