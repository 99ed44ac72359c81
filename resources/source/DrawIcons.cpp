// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures and writes them as the image files that both windows load:
// the PNGs of the Qt window's resource (resources/icons) and the multi-size icons of the
// Windows executables (resources/windows/icons). scripts/make-icons.sh builds and runs it;
// the files it writes are committed, so nothing else ever runs this.
//
// Every picture is drawn on a 16-unit grid and rendered at each size it is needed in. The
// PNGs hold straight (not premultiplied) alpha chosen so that premultiplying them again
// gives back exactly the pixels drawn: the window shows what this program drew, bit for bit.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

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

// Straight alpha for the premultiplied image, channel by channel the value that Qt's own
// premultiplication turns back into the pixel drawn; the rounding of a plain division would
// make some half-transparent edge pixels differ by one.
QImage straightAlpha(const QImage& premultiplied) {
  QImage straight(premultiplied.size(), QImage::Format_ARGB32);
  for (int y = 0; y < premultiplied.height(); ++y)
    for (int x = 0; x < premultiplied.width(); ++x) {
      const QRgb raw = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y))[x];
      const QRgb p = qUnpremultiply(raw);  // a first guess
      const int a = qAlpha(p);
      if (a == 0 || a == 255) {
        straight.setPixel(x, y, a == 0 ? 0u : raw);
        continue;
      }
      int channel[3] = {qRed(p), qGreen(p), qBlue(p)};
      const int want[3] = {qRed(raw), qGreen(raw), qBlue(raw)};
      for (int c = 0; c < 3; ++c)
        for (int d : {0, 1, -1, 2, -2, 3, -3}) {
          const int v = channel[c] + d;
          if (v < 0 || v > 255) continue;
          const QRgb back = qPremultiply(qRgba(v, v, v, a));
          if (qRed(back) == want[c]) {
            channel[c] = v;
            break;
          }
        }
      straight.setPixel(x, y, qRgba(channel[0], channel[1], channel[2], a));
    }
  return straight;
}

QImage drawn(int size, const Draw& draw) {
  const QImage premultiplied = render(size, draw);
  QImage straight = straightAlpha(premultiplied);
  if (straight.convertToFormat(QImage::Format_ARGB32_Premultiplied) != premultiplied) {
    std::fprintf(stderr, "draw-icons: a picture at %d px does not survive straight alpha\n", size);
    std::exit(1);
  }
  return straight;
}

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    std::fprintf(stderr, "draw-icons: cannot encode a PNG\n");
    std::exit(1);
  }
  return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    std::fprintf(stderr, "draw-icons: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

void put16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>((v >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

// One image of an .ico: up to 48 px a 32-bit bitmap (BGRA rows bottom-up, then the 1-bit
// transparency mask), which every Windows and every tool reads; from 64 px a PNG, as Windows
// Vista and later read them, a quarter of the size.
QByteArray icoImage(const QImage& image) {
  const int size = image.width();
  if (size >= 64) return pngOf(image);
  const int maskStride = (size + 31) / 32 * 4;
  QByteArray out;
  put32(out, 40);
  put32(out, static_cast<quint32>(size));
  put32(out, static_cast<quint32>(2 * size));
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, static_cast<quint32>(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      const QRgb p = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(p)));
      out.append(static_cast<char>(qGreen(p)));
      out.append(static_cast<char>(qRed(p)));
      out.append(static_cast<char>(qAlpha(p)));
    }
  for (int y = size - 1; y >= 0; --y) {
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < size; ++x)
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    out.append(row);
  }
  return out;
}

QByteArray icoOf(const Draw& draw, const std::vector<int>& sizes) {
  std::vector<QByteArray> images;
  for (int size : sizes) images.push_back(icoImage(drawn(size, draw)));
  QByteArray out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<int>(sizes.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int dim = sizes[i] >= 256 ? 0 : sizes[i];
    out.append(static_cast<char>(dim));
    out.append(static_cast<char>(dim));
    out.append('\0');
    out.append('\0');
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<quint32>(images[i].size()));
    put32(out, offset);
    offset += static_cast<quint32>(images[i].size());
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

struct Picture {
  const char* name;
  Draw draw;
};

// The sizes of the Qt window's images (16, and 32 for a screen at twice the density) and of
// the Windows icons (a size for each usual DPI scale from 100 % to 300 %).
const std::vector<int> kQtSizes = {16, 32};
const std::vector<int> kQtAppSizes = {16, 32, 48, 64, 128, 256};
const std::vector<int> kWindowsSizes = {16, 20, 24, 32, 40, 48};
const std::vector<int> kWindowsAppSizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// The Qt resource file that lists the PNGs, each under its path below resources/icons.
QByteArray qrc;

void writePng(const QDir& root, const QString& file, const QImage& image) {
  writeFile(root.filePath("icons/" + file), pngOf(image));
  qrc += "    <file>" + file.toUtf8() + "</file>\n";
}

void writeSet(const QDir& root, const char* folder, const char* windowsPrefix,
              const std::vector<Picture>& pictures) {
  root.mkpath(QString("icons/") + folder);
  root.mkpath("windows/icons");
  for (const Picture& picture : pictures) {
    for (int size : kQtSizes)
      writePng(root, QString("%1/%2-%3.png").arg(folder, picture.name).arg(size), drawn(size, picture.draw));
    writeFile(root.filePath(QString("windows/icons/%1-%2.ico").arg(windowsPrefix, picture.name)),
              icoOf(picture.draw, kWindowsSizes));
  }
}

}  // namespace

// draw-icons RESOURCES: writes every picture below the folder RESOURCES.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw-icons RESOURCES-FOLDER\n");
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  qrc = "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
        "<!-- Written by resources/source/DrawIcons.cpp (scripts/make-icons.sh). -->\n"
        "<RCC>\n  <qresource prefix=\"/icons\">\n";
  // The tree images in the order of the tree's image index, named by the tree's image keys.
  writeSet(root, "tree", "tree",
           {{"dbf", drawDbf}, {"tif", drawTif}, {"nofile", drawNofile}, {"mdb", drawMdb},
            {"other", drawOther}, {"shp", drawShp}, {"clsfold", drawClsfold}, {"glob", drawGlob},
            {"root", drawRoot}, {"lt", drawLt}});
  writeSet(root, "buttons", "button",
           {{"open", drawOpen}, {"save", drawSave}, {"saveas", drawSaveAs},
            {"export-short", drawExportShort}, {"export-full", drawExportFull}, {"exit", drawExit},
            {"sort-ascending", drawSortAscending}, {"sort-descending", drawSortDescending}});
  root.mkpath("icons/app");
  for (int size : kQtAppSizes)
    writePng(root, QString("app/tamrel-%1.png").arg(size), drawn(size, drawApp));
  writeFile(root.filePath("windows/icons/tamrel.ico"), icoOf(drawApp, kWindowsAppSizes));
  writeFile(root.filePath("icons/icons.qrc"), qrc + "  </qresource>\n</RCC>\n");
  return 0;
}
