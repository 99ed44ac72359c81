// SPDX-License-Identifier: GPL-3.0-or-later
// Design places are kept in twips (1440 to one logical inch of the screen), so that the
// window's resize arithmetic stays exact; they become pixels only when a widget is placed.
#pragma once

#include <cmath>

namespace tamrel::gui {

struct TwipRect {
  double left = 0, top = 0, width = 0, height = 0;
};

class Twips {
 public:
  explicit Twips(double dpiX = 96, double dpiY = 96) : m_dpiX(dpiX), m_dpiY(dpiY) {}
  int xPixels(double twips) const { return static_cast<int>(std::lround(twips * m_dpiX / 1440.0)); }
  int yPixels(double twips) const { return static_cast<int>(std::lround(twips * m_dpiY / 1440.0)); }
  // A whole number of twips, as the window's size memory keeps it.
  int xTwips(int pixels) const { return static_cast<int>(std::lround(pixels * 1440.0 / m_dpiX)); }
  int yTwips(int pixels) const { return static_cast<int>(std::lround(pixels * 1440.0 / m_dpiY)); }

 private:
  double m_dpiX, m_dpiY;
};

}  // namespace tamrel::gui
