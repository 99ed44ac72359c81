// SPDX-License-Identifier: GPL-3.0-or-later
// A frame with a caption drawn on its border line, the line running through the caption's
// middle: the design places of the controls inside it (the first 240 twips down) expect the
// frame's border at the top and not, as the style would draw it, under a caption row.
#pragma once

#include <QGroupBox>

namespace tamrel::gui {

class CaptionFrame final : public QGroupBox {
  Q_OBJECT
 public:
  CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}
  // Where the caption is drawn, and the height of the border line, in the frame's pixels.
  QRect captionRect() const;
  int borderLine() const { return fontMetrics().height() / 2; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tamrel::gui
