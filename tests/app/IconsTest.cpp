// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures, image files in a Qt resource: every tree image and button icon
// exists at both sizes, no two look alike, the missing-file mark is red, and a contact sheet
// is saved to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "Icons.h"
#include "tree/Tree.h"

namespace tamrel::gui {
namespace {

// Renders icons to plain pixel images and judges them by counting pixels, so no reference pictures
// are needed. treeIcons and buttonIcons pair each icon with a name for failure messages,
// expectDrawnAndDistinct checks one such list at 16 and 32 pixels, and saveSheet draws the same
// list into one PNG. The limits are shares of the image area, so they hold at each size. A device
// pixel ratio of 1.0 makes the requested size count in real pixels, and the common ARGB32 format
// makes the colour values comparable.
QImage imageOf(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Any alpha above zero counts, so soft, half transparent edges are included.
int opaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

// How many pixels of a and b differ noticeably; two icons that differ in a handful only
// would not be told apart on screen.
int differingPixels(const QImage& a, const QImage& b) {
  // The loops follow a's size, so b must be at least as large; expectDrawnAndDistinct has checked
  // both sizes beforehand.
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
      // The four channel differences are added up: 30 in each gives 120 and counts, while 80 in
      // red alone does not.
      n += d > 96;
    }
  return n;
}

struct Named {
  std::string name;
  QIcon icon;
};

std::vector<Named> treeIcons() {
  std::vector<Named> icons;
  // Tree images are numbered from 1; 0 and kImageCount + 1 have to give a null icon.
  for (int i = 1; i <= kImageCount; ++i) icons.push_back({imageKey(static_cast<Image>(i)), treeIcon(i)});
  return icons;
}

std::vector<Named> buttonIcons() {
  return {{"open", buttonIcon(ButtonIcon::Open)},
          {"save", buttonIcon(ButtonIcon::Save)},
          {"saveas", buttonIcon(ButtonIcon::SaveAs)},
          {"export-short", buttonIcon(ButtonIcon::ExportShort)},
          {"export-full", buttonIcon(ButtonIcon::ExportFull)},
          {"exit", buttonIcon(ButtonIcon::Exit)},
          {"sort-ascending", buttonIcon(ButtonIcon::SortAscending)},
          {"sort-descending", buttonIcon(ButtonIcon::SortDescending)}};
}

// A failed ASSERT leaves only this helper, so the calling test still goes on to save its sheet.
void expectDrawnAndDistinct(const std::vector<Named>& icons) {
  for (int size : {16, 32}) {
    std::vector<QImage> images;
    for (const Named& n : icons) {
      QImage image = imageOf(n.icon, size);
      ASSERT_FALSE(n.icon.isNull()) << n.name;
      // QIcon may return a smaller pixmap than requested, so this catches a picture missing at
      // this size.
      ASSERT_EQ(image.size(), QSize(size, size)) << n.name;
      // A picture, not a speck and not a filled square.
      EXPECT_GT(opaquePixels(image), size * size / 5) << n.name << " at " << size;
      images.push_back(image);
    }
    // Each pair is compared once, 45 pairs for ten icons. More than 32 of 256 pixels must differ
    // at size 16, and more than 128 of 1024 at size 32.
    for (std::size_t i = 0; i < images.size(); ++i)
      for (std::size_t j = i + 1; j < images.size(); ++j)
        EXPECT_GT(differingPixels(images[i], images[j]), size * size / 8)
            << icons[i].name << " and " << icons[j].name << " look alike at " << size;
  }
}

void saveSheet(const std::vector<Named>& icons, const QString& file) {
  const int cell = 40;
  QImage sheet(cell * static_cast<int>(icons.size()), cell * 2, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const int x = static_cast<int>(i) * cell;
    // The offsets centre each picture across its 40 pixel cell: (40 - 16) / 2 = 12 and (40 - 32) /
    // 2 = 4.
    p.drawImage(x + 12, 8, imageOf(icons[i].icon, 16));
    p.drawImage(x + 4, cell + 4, imageOf(icons[i].icon, 32));
  }
  // Painting has to end before the image is saved.
  p.end();
  QDir().mkpath(TAMREL_SCREENSHOT_DIR);
  ASSERT_TRUE(sheet.save(QString(TAMREL_SCREENSHOT_DIR) + "/" + file));
}

TEST(Icons, TheTenTreeImagesAreDrawnAndDistinct) {
  EXPECT_TRUE(treeIcon(0).isNull());
  EXPECT_TRUE(treeIcon(kImageCount + 1).isNull());
  const auto icons = treeIcons();
  ASSERT_EQ(icons.size(), 10u);
  expectDrawnAndDistinct(icons);
  saveSheet(icons, "tree-icons.png");
}

TEST(Icons, TheMissingFileIsMarkedInRed) {
  for (int size : {16, 32}) {
    const QImage nofile = imageOf(treeIcon(static_cast<int>(Image::nofile)), size);
    int red = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = nofile.pixel(x, y);
        // Only strong, nearly opaque red counts: (220, 30, 30) does, an orange of (255, 160, 0)
        // does not. At size 16 more than 25 such pixels are needed, at size 32 more than 102.
        red += qAlpha(p) > 200 && qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
      }
    EXPECT_GT(red, size * size / 10) << "at " << size;
    // The file that exists carries no such mark.
    const QImage other = imageOf(treeIcon(static_cast<int>(Image::other)), size);
    int otherRed = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = other.pixel(x, y);
        otherRed += qAlpha(p) > 200 && qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
      }
    // A single red pixel is enough to fail here.
    EXPECT_EQ(otherRed, 0) << "at " << size;
  }
}

TEST(Icons, ButtonIconsAndTheApplicationIconAreDrawnAndDistinct) {
  auto icons = buttonIcons();
  expectDrawnAndDistinct(icons);
  saveSheet(icons, "button-icons.png");

  const QIcon application = appIcon();
  ASSERT_FALSE(application.isNull());
  for (int size : {16, 32, 48, 256}) {
    const QImage image = imageOf(application, size);
    EXPECT_EQ(image.size(), QSize(size, size));
    // The application icon must cover more than half of its square, 128 pixels at size 16, a
    // stricter limit than the fifth asked of the small icons.
    EXPECT_GT(opaquePixels(image), size * size / 2) << "at " << size;
  }
  QDir().mkpath(TAMREL_SCREENSHOT_DIR);
  EXPECT_TRUE(imageOf(application, 128).save(QString(TAMREL_SCREENSHOT_DIR) + "/app-icon.png"));
}

}  // namespace
}  // namespace tamrel::gui
