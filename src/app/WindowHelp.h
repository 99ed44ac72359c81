// SPDX-License-Identifier: GPL-3.0-or-later
// What `tamrel --help` prints: how the window is started and the options it takes (the
// manual page tamrel.1 names each of them, which a test checks).
#pragma once

#include <string_view>

namespace tamrel::gui {

inline constexpr std::string_view kWindowHelp =
    "Usage:\n"
    "  tamrel [OPTION...] [PROJECT.apr]\n"
    "\n"
    "Opens the ArcView 3.x project in the window (without one, the open dialog asks for it):\n"
    "its data files as a tree, the paths to replace, the SQL queries to edit.\n"
    "\n"
    "Options:\n"
    "  --lang en|ru        the window's language (default: the setting \"language\", else Russian)\n"
    "  --codepage N        reads and writes projects in code page N: 1250, 1251, 1252, 1253,\n"
    "                      1254, 1257 or 866 (default: the one chosen for the project, else 1251)\n"
    "  --drive c:=DIR      paths on drive c: are looked up under DIR (repeatable; default: the\n"
    "                      setting \"drives\")\n"
    "  --var NAME=DIR      a path beginning with $NAME is looked up in DIR (repeatable; default:\n"
    "                      the setting \"variables\")\n"
    "  --version           the version and the licence\n"
    "  --help              this text\n"
    "\n"
    "Settings: ~/.config/Tamrel/tamrel.conf. Batch work: tamrel-cli --help.\n";

}  // namespace tamrel::gui
