// SPDX-License-Identifier: GPL-3.0-or-later
// The view of what a save would write, before it is written: every changed Path: line and
// every changed SQL object's query and connect line, each as its old and new text, with the
// counts above them (presentation::changesRows makes the rows). It only shows; nothing in it
// changes the project.
#pragma once

#include <QDialog>

#include "ChangesRows.h"
#include "project/Changes.h"
#include "text/CodePages.h"

class QLabel;
class QTableWidget;

namespace tamrel::gui {

class FrmChanges final : public QDialog {
  Q_OBJECT

 public:
  // The columns of the list: the line's number in the file (from 1), what the line is, its
  // text in the file now and the text the save would put there.
  enum Column { LineColumn, KindColumn, OldColumn, NewColumn };
  // The exact line texts (tabs and all) are each cell's user data; the cells show them with
  // their tabs as spaces.
  static constexpr int kLineRole = Qt::UserRole;

  FrmChanges(const ProjectChanges& changes, const CodePage& codePage, QWidget* parent = nullptr);

 private:
  void addRow(const presentation::ChangesRow& row);

  QLabel* m_summary = nullptr;
  QTableWidget* m_list = nullptr;
};

}  // namespace tamrel::gui
