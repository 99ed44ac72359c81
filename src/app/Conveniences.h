// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window offers beyond its own controls, as a desktop editor does: undo and
// redo keys, keys for the bottom frame's commands, Enter in the new-path box, the project's
// name and unsaved mark in the title, the status line after a replacement, the recent
// projects on the open button and in the open dialog, opening a dropped project, and the view
// of the changes a save would write.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QMenu;
class QPoint;
class QPushButton;

namespace tamrel::gui {

class FrmTamrel;

class Conveniences final : public QObject {
  Q_OBJECT

 public:
  explicit Conveniences(FrmTamrel& window);

  // After every command of the window: the title, the status line, the recent projects.
  void afterCommand();
  // The open sequence for a project named as on the command line (a drop, a recent project).
  void openNamed(const QString& fileName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bindKeys();
  void undoOrRedo(bool undo);
  void showRecentMenu(const QPoint& at);
  void placeStatusLine();
  void showChanges();
  // "Отчёт…": the report of the changes a save would write, to an HTML file the user names.
  void writeReport();
  void updateSidebar();

  FrmTamrel& m_window;
  QLabel* m_statusLine = nullptr;
  QPushButton* m_showChanges = nullptr;
  QPushButton* m_writeReport = nullptr;
  unsigned long m_seenHistoryEvents = 0;
  unsigned long m_seenStatus = 0;
};

}  // namespace tamrel::gui
