// The real main window with scripted dialogs, and the helpers the window tests share.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeView>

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

inline std::string samplePath() { return std::string(TAMREL_SOURCE_DIR) + "/examples/sample/sample.apr"; }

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

}  // namespace tamrel::test
