// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace tamrel::gui {

QRect CaptionFrame::captionRect() const {
  const QFontMetrics fm = fontMetrics();
  return {8, 0, fm.horizontalAdvance(title()) + 4, fm.height()};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An etched line; the style's own group frame would keep a caption row above itself.
  qDrawShadeRect(&painter, rect().adjusted(0, borderLine(), 0, 0), palette(), true, 1);
  const QRect caption = captionRect();
  painter.fillRect(caption, palette().window());
  style()->drawItemText(&painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
}

}  // namespace tamrel::gui
