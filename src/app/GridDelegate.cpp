// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridDelegate.h"

#include "GridInteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace tamrel::gui {

// Decides, when the view asks for a tooltip, whether a cell's text fits its column, and shows a
// tooltip only for one that does not. helpEvent puts tooltip requests to isCutOff, which measures
// the text against the room the style gives it, and passes the display text through boundedToolTip
// before showing it.
QString boundedToolTip(const QString& text) {
  return QString::fromStdString(presentation::boundedToolTip(text.toStdString()));
}

bool GridDelegate::isCutOff(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (opt.text.isEmpty()) return false;
  const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
  // The style keeps a margin on either side of the text inside its rectangle.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
  // With a room of 100 pixels and a margin of 3, a text of 94 fits and one of 95 is cut off.
  return opt.fontMetrics.horizontalAdvance(opt.text) > room.width() - 2 * margin;
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  if (!index.isValid() || !isCutOff(option, index)) {
    // A tooltip still up from another cell would otherwise linger over this one.
    QToolTip::hideText();
    event->ignore();
    return true;  // a text shown whole needs no tooltip
  }
  QToolTip::showText(event->globalPos(), boundedToolTip(index.data(Qt::DisplayRole).toString()), view->viewport(),
                     option.rect);
  return true;
}

}  // namespace tamrel::gui
