// SPDX-License-Identifier: GPL-3.0-or-later
// How the SQL grid's cells are drawn and explained: a cell whose text its column cuts off
// shows that text as a tooltip, shortened and wrapped so that it never covers the screen.
#pragma once

#include <QStyledItemDelegate>

namespace tamrel::gui {

// A long text as a tooltip shows it (the grid's rule of presentation::boundedToolTip).
QString boundedToolTip(const QString& text);

class GridDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Whether the cell's text is wider than the room the cell gives it.
  bool isCutOff(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace tamrel::gui
