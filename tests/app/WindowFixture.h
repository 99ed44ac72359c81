// The real main window with scripted dialogs, and the helpers the window tests share.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeView>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FrmTamrel.h"
#include "Scripted.h"

namespace tamrel::test {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The tree's node with that text, searched through every level; invalid when there is none.
inline QModelIndex nodeNamed(QTreeView* tree, const char* text) {
  const QAbstractItemModel* m = tree->model();
  const auto found = m->match(m->index(0, 0), Qt::DisplayRole, q(text), 1, Qt::MatchRecursive | Qt::MatchExactly);
  return found.isEmpty() ? QModelIndex() : found.front();
}

// The image of the file node with that name.
inline int imageOf(const Workspace& ws, const std::string& file) {
  for (int i = 1; i <= ws.tree.count(); ++i)
    if (ws.tree.node(i).key[0] == 'f' && ws.tree.node(i).text == file) return ws.tree.node(i).image;
  ADD_FAILURE() << "no node " << file;
  return 0;
}

inline std::string samplePath() { return std::string(TAMREL_SOURCE_DIR) + "/examples/sample/sample.apr"; }

// The shipped sample, data files and all, copied into dir: its project's name there.
inline QString copyOfSample(const TempDir& dir) {
  std::filesystem::copy(std::filesystem::path(TAMREL_SOURCE_DIR) / "examples" / "sample", dir.path(),
                        std::filesystem::copy_options::recursive);
  return QString::fromStdString((dir.path() / "sample.apr").string());
}

struct Window {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  ScriptedChooser chooser;
  gui::FrmTamrel w;

  explicit Window(double dpi = 0) : w(gui::Injected{&prompter, &dialog, &chooser, dpi}) {}

  template <class T>
  T* get(const char* name) {
    T* control = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QString text(const char* name) { return get<QLineEdit>(name)->text(); }
  QString label(const char* name) { return get<QLabel>(name)->text(); }
  void click(const char* name) { get<QPushButton>(name)->click(); }
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

// The shipped sample copied into a temporary directory and opened in the shown window.
struct OpenedSample {
  TempDir dir;
  Window win;
  std::string original;  // the sample's bytes
  OpenedSample() {
    std::filesystem::copy(std::filesystem::path(TAMREL_SOURCE_DIR) / "examples" / "sample", dir.path(),
                          std::filesystem::copy_options::recursive);
    original = dir.read("sample.apr");
    win.w.show();
    win.w.load(QString::fromStdString((dir.path() / "sample.apr").string()));
    win.settle();
    QApplication::setActiveWindow(&win.w);
  }
};

// The window opened on a project and showing its SQL tab, the grid holding the focus.
struct SqlWindow : Window {
  QTableView* grid = nullptr;
  QLineEdit* editor = nullptr;
  explicit SqlWindow(const std::string& project = samplePath()) {
    w.load(QString::fromStdString(project));
    w.show();
    settle();
    get<QTabWidget>("SSTab1")->setCurrentIndex(1);
    grid = get<QTableView>("MSFlexGrid1");
    editor = get<QLineEdit>("TxtEditCell");
    QApplication::setActiveWindow(&w);
    grid->setFocus();
    settle();
  }
  QModelIndex index(int r, int c) { return grid->model()->index(r, c); }
  QString cell(int r, int c) { return grid->model()->data(index(r, c)).toString(); }
  void select(int r, int c) { grid->setCurrentIndex(index(r, c)); }
  QPoint centre(int r, int c) { return grid->visualRect(index(r, c)).center(); }
  // A double-click of the mouse, on the header row's section for row 0.
  void doubleClick(int r, int c) {
    QWidget* target = grid->viewport();
    QPoint at;
    if (r == 0) {
      QHeaderView* header = grid->horizontalHeader();
      target = header->viewport();
      at = QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
    } else {
      grid->scrollTo(index(r, c));
      at = centre(r, c);
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
  }
};

}  // namespace tamrel::test
