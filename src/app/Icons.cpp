// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures are image files (resources/icons, drawn by resources/source/DrawIcons.cpp)
// compiled into the program as the Qt resource "/icons", each at 16 and 32 pixels (the
// application icon from 16 to 256), so that the tree and the buttons stay sharp on a high-DPI
// screen. The Windows window carries the same pictures as icon resources.
#include "Icons.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>

#include "tree/Tree.h"

#include <array>
#include <initializer_list>
#include <map>

// The resource lives in a static library: naming its initializer here links it into every
// program that shows an icon.
static void initIconResource() { Q_INIT_RESOURCE(icons); }

namespace tamrel::gui {

namespace {

// Loaded once per application: the tree asks for an icon on every repaint of every row. The
// cache belongs to the application object, so that the pixmaps go before the application does.
class IconCache final : public QObject {
 public:
  using QObject::QObject;
  std::map<int, QIcon> icons;
};

// The icon of the files ":/icons/FOLDER/NAME-SIZE.png".
const QIcon& cached(int id, const char* folder, const char* name, std::initializer_list<int> sizes) {
  static QPointer<IconCache> cache;
  if (!cache) {
    initIconResource();
    cache = new IconCache(QCoreApplication::instance());
  }
  auto it = cache->icons.find(id);
  if (it == cache->icons.end()) {
    QIcon icon;
    for (int size : sizes)
      icon.addFile(QString(":/icons/%1/%2-%3.png").arg(folder, name).arg(size), QSize(size, size));
    it = cache->icons.emplace(id, icon).first;
  }
  return it->second;
}

constexpr int kButtonIds = 100;
constexpr int kAppId = 200;

}  // namespace

QIcon treeIcon(int imageIndex) {
  // The files are named by the tree's image keys.
  if (imageIndex < 1 || imageIndex > kImageCount) return {};
  return cached(imageIndex, "tree", imageKey(static_cast<Image>(imageIndex)), {16, 32});
}

QIcon buttonIcon(ButtonIcon which) {
  static constexpr std::array names = {"open",        "save", "saveas",         "export-short",
                                       "export-full", "exit", "sort-ascending", "sort-descending"};
  const int i = static_cast<int>(which);
  if (i < 0 || i >= static_cast<int>(names.size())) return {};
  return cached(kButtonIds + i, "buttons", names[static_cast<std::size_t>(i)], {16, 32});
}

QIcon appIcon() { return cached(kAppId, "app", "tamrel", {16, 32, 48, 64, 128, 256}); }

}  // namespace tamrel::gui
