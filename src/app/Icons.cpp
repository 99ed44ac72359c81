// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture is drawn on a 16-unit grid and rendered at 16 and 32 pixels, so that the
// tree and the buttons stay sharp on a high-DPI screen without any image files to ship.
#include "Icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

namespace tamrel::gui {

namespace {

using Draw = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 40);

QImage render(int size, const Draw& draw) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 16.0, size / 16.0);
  draw(p);
  p.end();
  return image;
}

QIcon iconOf(const Draw& draw, std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes) icon.addPixmap(QPixmap::fromImage(render(size, draw)));
  return icon;
}

QPen pen(const QColor& color, double width = 1.0) {
  QPen p(color, width);
  p.setJoinStyle(Qt::RoundJoin);
  p.setCapStyle(Qt::RoundCap);
  return p;
}

// A sheet of paper with a folded corner, the common ground of the file pictures.
void page(QPainter& p, const QColor& fill = Qt::white) {
  QPolygonF sheet({{3.5, 1.5}, {10.0, 1.5}, {13.5, 5.0}, {13.5, 14.5}, {3.5, 14.5}});
  p.setPen(pen(kInk));
  p.setBrush(fill);
  p.drawPolygon(sheet);
  p.setBrush(QColor(210, 210, 210));
  p.drawPolygon(QPolygonF({{10.0, 1.5}, {10.0, 5.0}, {13.5, 5.0}}));
}

void drawDbf(QPainter& p) {
  // A table: a header row and a grid of cells.
  p.setPen(pen(QColor(30, 60, 120)));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setBrush(QColor(60, 110, 200));
  p.drawRect(QRectF(1.5, 2.5, 13, 3));
  p.setPen(pen(QColor(30, 60, 120), 0.8));
  for (double y : {8.3, 11.0}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
  for (double x : {6.0, 10.3}) p.drawLine(QPointF(x, 2.5), QPointF(x, 13.5));
}

void drawTif(QPainter& p) {
  // A raster picture: sky, sun and a green hill in a frame.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 200, 245));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setBrush(QColor(250, 200, 40));
  p.drawEllipse(QPointF(11.0, 5.8), 1.8, 1.8);
  p.setBrush(QColor(60, 150, 60));
  QPainterPath hill;
  hill.moveTo(1.5, 13.5);
  hill.lineTo(1.5, 10.0);
  hill.quadTo(5.0, 6.0, 8.5, 10.0);
  hill.quadTo(11.5, 8.5, 14.5, 10.5);
  hill.lineTo(14.5, 13.5);
  hill.closeSubpath();
  p.drawPath(hill);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kInk));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

void drawNofile(QPainter& p) {
  // The missing file: a pale page struck through by a red cross.
  page(p, QColor(245, 245, 245));
  p.setPen(pen(QColor(220, 20, 20), 2.6));
  p.drawLine(QPointF(3.0, 3.0), QPointF(13.0, 13.0));
  p.drawLine(QPointF(13.0, 3.0), QPointF(3.0, 13.0));
}

void drawMdb(QPainter& p) {
  // A database: a cylinder.
  const QColor body(200, 120, 30), top(240, 175, 80);
  p.setPen(pen(QColor(110, 60, 10)));
  p.setBrush(body);
  QPainterPath cylinder;
  cylinder.moveTo(2.5, 4.0);
  cylinder.lineTo(2.5, 12.5);
  cylinder.arcTo(QRectF(2.5, 11.0, 11, 3), 180, 180);
  cylinder.lineTo(13.5, 4.0);
  cylinder.closeSubpath();
  p.drawPath(cylinder);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(2.5, 6.8, 11, 3), 180 * 16, 180 * 16);
  p.drawArc(QRectF(2.5, 9.6, 11, 3), 180 * 16, 180 * 16);
  p.setBrush(top);
  p.drawEllipse(QRectF(2.5, 2.5, 11, 3));
}

void drawOther(QPainter& p) {
  // Any other existing file: a page with lines of text.
  page(p);
  p.setPen(pen(QColor(120, 120, 120), 0.8));
  for (double y : {7.0, 9.0, 11.0, 13.0}) p.drawLine(QPointF(5.2, y), QPointF(11.8, y));
}

void drawShp(QPainter& p) {
  // A shape: a green polygon with its vertices and a line running through.
  QPolygonF polygon({{2.0, 9.0}, {6.0, 3.0}, {12.5, 4.5}, {14.0, 11.0}, {7.5, 14.0}});
  p.setPen(pen(QColor(20, 90, 20)));
  p.setBrush(QColor(120, 200, 100));
  p.drawPolygon(polygon);
  p.setPen(pen(QColor(20, 60, 170), 1.3));
  p.drawPolyline(QPolygonF({{1.5, 14.5}, {5.5, 8.5}, {9.5, 10.0}, {14.5, 1.5}}));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 90, 20));
  for (const QPointF& v : polygon) p.drawRect(QRectF(v.x() - 1.0, v.y() - 1.0, 2.0, 2.0));
}

void drawClsfold(QPainter& p) {
  // A closed folder.
  p.setPen(pen(QColor(150, 110, 10)));
  p.setBrush(QColor(235, 190, 60));
  p.drawPolygon(QPolygonF({{1.5, 3.5}, {6.0, 3.5}, {7.5, 5.0}, {14.5, 5.0}, {14.5, 13.5}, {1.5, 13.5}}));
  p.setBrush(QColor(250, 215, 100));
  p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void drawGlob(QPainter& p) {
  // A globe with its meridians and parallels.
  p.setPen(pen(QColor(10, 60, 120)));
  p.setBrush(QColor(70, 150, 230));
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(QColor(230, 240, 255), 0.8));
  p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
  p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
  p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
  p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
}

void drawRoot(QPainter& p) {
  // The project: a stack of map layers.
  auto layer = [&](double y, const QColor& fill) {
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({{8.0, y - 3.0}, {15.0, y}, {8.0, y + 3.0}, {1.0, y}}));
  };
  p.setPen(pen(QColor(30, 30, 80)));
  layer(11.5, QColor(90, 90, 200));
  layer(8.5, QColor(90, 180, 110));
  layer(5.0, QColor(240, 200, 70));
}

void drawLt(QPainter& p) {
  // A legend: coloured swatches beside their captions.
  p.setPen(pen(kInk));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  const QColor swatches[] = {QColor(220, 60, 60), QColor(60, 160, 60), QColor(60, 100, 220)};
  for (int i = 0; i < 3; ++i) {
    const double y = 3.3 + i * 3.9;
    p.setPen(pen(kInk, 0.6));
    p.setBrush(swatches[i]);
    p.drawRect(QRectF(3.0, y, 3.2, 2.6));
    p.setPen(pen(QColor(100, 100, 100), 0.9));
    p.drawLine(QPointF(7.5, y + 1.3), QPointF(12.8, y + 1.3));
  }
}

void drawOpen(QPainter& p) {
  // An open folder.
  p.setPen(pen(QColor(150, 110, 10)));
  p.setBrush(QColor(220, 170, 50));
  p.drawPolygon(QPolygonF({{1.5, 3.0}, {5.5, 3.0}, {7.0, 4.5}, {13.0, 4.5}, {13.0, 13.5}, {1.5, 13.5}}));
  p.setBrush(QColor(250, 215, 100));
  p.drawPolygon(QPolygonF({{4.0, 7.5}, {15.0, 7.5}, {13.0, 13.5}, {1.5, 13.5}}));
}

void floppy(QPainter& p) {
  p.setPen(pen(QColor(20, 40, 90)));
  p.setBrush(QColor(50, 90, 180));
  p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.0, 1.5, 7.5, 4.5));
  p.setBrush(QColor(200, 210, 230));
  p.drawRect(QRectF(3.5, 9.0, 9.0, 5.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 40, 90));
  p.drawRect(QRectF(8.5, 2.3, 1.8, 3.0));
}

void drawSave(QPainter& p) { floppy(p); }

void drawSaveAs(QPainter& p) {
  // The floppy with a pencil: save under another name.
  floppy(p);
  p.save();
  p.translate(11.0, 10.0);
  p.rotate(-45);
  p.setPen(pen(QColor(90, 50, 10), 0.7));
  p.setBrush(QColor(250, 190, 40));
  p.drawRect(QRectF(-1.3, -6.0, 2.6, 8.0));
  p.setBrush(QColor(250, 220, 170));
  p.drawPolygon(QPolygonF({{-1.3, 2.0}, {1.3, 2.0}, {0.0, 4.5}}));
  p.restore();
}

// A sheet with an arrow leaving it; lines tells how much of the listing it holds.
// The full form lies on a second sheet, so that the two buttons differ at a glance.
void exportSheet(QPainter& p, int lines, bool stacked) {
  p.setPen(pen(kInk));
  p.setBrush(Qt::white);
  if (stacked) {
    p.drawRect(QRectF(4.0, 0.5, 9.5, 12));
    p.translate(-1.0, 1.5);
  }
  p.drawRect(QRectF(1.5, 1.5, 9.5, 13));
  p.setPen(pen(QColor(90, 90, 90), 0.9));
  for (int i = 0; i < lines; ++i) {
    const double y = 4.0 + i * 1.9;
    p.drawLine(QPointF(3.3, y), QPointF(i % 2 ? 7.0 : 9.2, y));
  }
  if (stacked) p.translate(1.0, -1.5);
  p.setPen(pen(QColor(20, 130, 40), 2.0));
  p.drawLine(QPointF(7.0, 11.0), QPointF(13.0, 11.0));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 130, 40));
  p.drawPolygon(QPolygonF({{12.0, 7.8}, {15.5, 11.0}, {12.0, 14.2}}));
}

void drawExportShort(QPainter& p) { exportSheet(p, 2, false); }
void drawExportFull(QPainter& p) { exportSheet(p, 5, true); }

void drawExit(QPainter& p) {
  // A door left open with an arrow going out.
  p.setPen(pen(kInk));
  p.setBrush(QColor(170, 120, 70));
  p.drawRect(QRectF(2.5, 1.5, 7.5, 13));
  p.setBrush(QColor(120, 75, 35));
  p.drawPolygon(QPolygonF({{2.5, 1.5}, {7.0, 3.0}, {7.0, 15.0}, {2.5, 14.5}}));
  p.setPen(pen(QColor(200, 30, 30), 2.0));
  p.drawLine(QPointF(8.5, 8.0), QPointF(13.0, 8.0));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 30, 30));
  p.drawPolygon(QPolygonF({{12.0, 5.0}, {15.5, 8.0}, {12.0, 11.0}}));
}

// Bars growing (or shrinking) from top to bottom beside an arrow pointing down.
void sortBars(QPainter& p, bool ascending) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(50, 90, 180));
  for (int i = 0; i < 4; ++i) {
    const double width = 2.0 + 2.0 * (ascending ? i : 3 - i);
    p.drawRect(QRectF(1.5, 2.0 + i * 3.3, width, 2.2));
  }
  p.setPen(pen(kInk, 1.4));
  p.drawLine(QPointF(12.5, 1.8), QPointF(12.5, 12.0));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPolygon(QPolygonF({{10.0, 11.0}, {15.0, 11.0}, {12.5, 15.0}}));
}

void drawSortAscending(QPainter& p) { sortBars(p, true); }
void drawSortDescending(QPainter& p) { sortBars(p, false); }

void drawApp(QPainter& p) {
  // The program: a map sheet with a path being rerouted by an arrow.
  p.setPen(pen(QColor(20, 60, 110), 0.8));
  p.setBrush(QColor(225, 240, 225));
  p.drawRoundedRect(QRectF(0.8, 0.8, 14.4, 14.4), 2.5, 2.5);
  p.setPen(pen(QColor(150, 110, 10), 0.7));
  p.setBrush(QColor(240, 195, 70));
  p.drawPolygon(QPolygonF({{2.5, 3.0}, {5.0, 3.0}, {6.0, 4.0}, {9.0, 4.0}, {9.0, 8.5}, {2.5, 8.5}}));
  p.setPen(pen(QColor(200, 40, 40), 1.5));
  QPainterPath route;
  route.moveTo(5.5, 9.5);
  route.quadTo(5.5, 13.0, 10.5, 12.5);
  p.setBrush(Qt::NoBrush);
  p.drawPath(route);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 40));
  p.drawPolygon(QPolygonF({{10.0, 10.2}, {13.8, 12.3}, {10.4, 14.8}}));
  p.setPen(pen(QColor(20, 90, 20), 0.7));
  p.setBrush(QColor(120, 200, 100));
  p.drawPolygon(QPolygonF({{10.5, 2.5}, {14.0, 3.5}, {13.5, 8.0}, {10.0, 7.0}}));
}

}  // namespace

namespace {

// Drawn once per application: the tree asks for an icon on every repaint of every row. The
// cache belongs to the application object, so that the pixmaps go before the application does.
class IconCache final : public QObject {
 public:
  using QObject::QObject;
  std::map<int, QIcon> icons;
};

const QIcon& cached(int id, const Draw& draw, std::initializer_list<int> sizes) {
  static QPointer<IconCache> cache;
  if (!cache) cache = new IconCache(QCoreApplication::instance());
  auto it = cache->icons.find(id);
  if (it == cache->icons.end()) it = cache->icons.emplace(id, iconOf(draw, sizes)).first;
  return it->second;
}

constexpr int kButtonIds = 100;
constexpr int kAppId = 200;

}  // namespace

QIcon treeIcon(int imageIndex) {
  static const Draw draws[] = {drawDbf, drawTif,     drawNofile, drawMdb,  drawOther,
                               drawShp, drawClsfold, drawGlob,   drawRoot, drawLt};
  if (imageIndex < 1 || imageIndex > static_cast<int>(std::size(draws))) return {};
  return cached(imageIndex, draws[imageIndex - 1], {16, 32});
}

QIcon buttonIcon(ButtonIcon which) {
  static const Draw draws[] = {drawOpen,       drawSave,       drawSaveAs,        drawExportShort,
                               drawExportFull, drawExit,       drawSortAscending, drawSortDescending};
  const int i = static_cast<int>(which);
  if (i < 0 || i >= static_cast<int>(std::size(draws))) return {};
  return cached(kButtonIds + i, draws[i], {16, 32});
}

QIcon appIcon() { return cached(kAppId, drawApp, {16, 32, 48, 64, 128, 256}); }

}  // namespace tamrel::gui
