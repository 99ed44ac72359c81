// SPDX-License-Identifier: GPL-3.0-or-later
// The projects opened last, newest first, kept in the program's settings file (organisation
// "Tamrel", application "tamrel") so that the open button can offer them again. Without a
// settings file the list is empty.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tamrel::gui {

class RecentProjects {
 public:
  // The remembered projects, newest first; those no longer on disk are left out.
  static QStringList list();
  // Puts the project (made absolute) first, drops an older mention of it and keeps ten
  // (presentation::Settings holds the rule).
  static void add(const QString& projectFile);
  // The directories of the remembered projects, for the open dialog's side bar.
  static QList<QUrl> directories();
};

}  // namespace tamrel::gui
