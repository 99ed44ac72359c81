// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions at the window's edge: the dialog's filter and the message boxes' texts.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include <gtest/gtest.h>

#include "QtPlatform.h"
#include "WindowTexts.h"
#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel::gui {
namespace {

TEST(QtPlatform, FiltersBecomeQtChoices) {
  struct Case {
    const char* name;
    const char* filter;  // UTF-8
    const char* qt;
  };
  const Case cases[] = {
      {"project dialog", "Проект *.APR|*.apr|All Files*.*|*.*", "Проект *.APR (*.apr);;All Files*.* (*)"},
      {"export dialog: its patterns are said once", "Text(*.txt)|*.txt", "Text(*.txt)"},
      {"patterns in parentheses that are not the filter's", "Text(*.doc)|*.txt", "Text(*.doc) (*.txt)"},
      {"several patterns", "Data|*.shp;*.dbf", "Data (*.shp *.dbf)"},
      {"every file, also without a dot", "Файл *.shp|*.shp|All Files*.*|*.*", "Файл *.shp (*.shp);;All Files*.* (*)"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qtFilter(cp1251::ru(c.filter)).toStdString(), c.qt);
  }
}

TEST(QtPlatform, MessageBreaksBecomeLineBreaksAndTextIsDecoded) {
  EXPECT_EQ(messageText(cp1251::ru("Файл\n\rc:/a.apr\n\rне найден")).toStdString(), "Файл\nc:/a.apr\nне найден");
  EXPECT_EQ(messageText(cp1251::ru("Tamrel v1.1\r\n\r\n2026")).toStdString(), "Tamrel v1.1\n\n2026");
  EXPECT_EQ(decoded(cp1251::ru("города.dbf")).toStdString(), "города.dbf");
  EXPECT_FALSE(encoded(QString::fromUtf8("日本")).has_value());
  EXPECT_EQ(encoded(QString::fromUtf8("ёлка")), cp1251::ru("ёлка"));
}

TEST(QtPlatform, QtsOwnButtonsAreRussian) {
  ASSERT_TRUE(installRussianQtTexts()) << "the Russian translation of Qt (qt6-translations-l10n) is missing";
  EXPECT_TRUE(installRussianQtTexts()) << "a second call finds it installed";
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  auto shown = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(QLatin1Char('&')).toStdString(); };
  EXPECT_EQ(shown(QMessageBox::Yes), "Да");
  EXPECT_EQ(shown(QMessageBox::No), "Нет");
  EXPECT_EQ(shown(QMessageBox::Cancel), "Отмена");
}

// The dialog of the new path, answered as a user would: a name typed that no file has yet.
TEST(QtPlatform, TheOpenDialogTakesANameThatDoesNotExistYet) {
  test::TempDir dir;
  dir.write("data/roads.shp", "x");
  dir.write("data/readme", "x");
  test::ScriptedPrompter prompter;
  QtFileDialog chooser(nullptr, prompter);
  chooser.settings.filter = cp1251::ru("Файл *.shp|*.shp|All Files*.*|*.*");
  chooser.settings.fileName = "roads.shp";
  chooser.settings.initDir = dir.dir() + "data/";
  QStringList filters;
  QString shownDir, refused;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
      return;
    }
    filters = dialog->nameFilters();
    shownDir = dialog->directory().absolutePath();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name) name->setText(QStringLiteral("streets.shp"));
    // A dialog that insists on an existing file refuses with a box of its own: that box is
    // noted and closed, and the dialog cancelled, so that the test goes on to fail.
    QTimer::singleShot(0, [&refused, dialog] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        refused = box->text();
        box->reject();
        dialog->reject();
      }
    });
    QMetaObject::invokeMethod(dialog, "accept");  // the "Открыть" button
  });
  const auto chosen = chooser.showOpen();
  EXPECT_EQ(refused.toStdString(), "");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->fileName, dir.dir() + "data/streets.shp");
  EXPECT_EQ(chosen->fileTitle, "streets.shp");
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(shownDir.toStdString() + "/", dir.dir() + "data/");
  EXPECT_EQ(filters, QStringList({QString::fromUtf8("Файл *.shp (*.shp)"), QStringLiteral("All Files*.* (*)")}));
}

// A Western project's names are Windows-1252 bytes: the dialog opens on its directory and
// returns the chosen name in those bytes, umlaut and all.
TEST(QtPlatform, TheFileDialogReadsAndReturnsNamesInTheProjectsCodePage) {
  test::TempDir dir;
  const std::string folder = dir.dir() + "M\xC3\xBCller/";  // "Müller/" on disk
  std::filesystem::create_directories(folder);
  test::ScriptedPrompter prompter;
  QtFileDialog chooser(nullptr, prompter, []() -> const CodePage& { return kWindows1252; });
  chooser.settings.initDir = dir.dir() + "M\xFCller/";
  QString shownDir;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shownDir = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(QString::fromUtf8("f\xC3\xBCr.apr"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const auto chosen = chooser.showSave();
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(shownDir.toStdString() + "/", folder);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->fileName, dir.dir() + "M\xFCller/f\xFCr.apr");
  EXPECT_EQ(chosen->fileTitle, "f\xFCr.apr");
}

// The dialogs' titles and filters are the catalog's texts in the window's language, with a
// project's extension decoded in the project's code page.
TEST(QtPlatform, DialogTitlesAndFiltersFollowTheLanguageAndTheCodePage) {
  test::ScriptedPrompter prompter;
  struct Case {
    Language language;
    Message title, filter;
    const char* shownTitle;
    const char* firstFilter;
  };
  const std::vector<Case> cases = {
      {Language::Russian, Message(MessageId::DialogOpenProjectTitle), Message(MessageId::DialogOpenProjectFilter),
       "Проект ArcView", "Проект *.APR (*.apr)"},
      {Language::English, Message(MessageId::DialogOpenProjectTitle), Message(MessageId::DialogOpenProjectFilter),
       "ArcView project", "Project *.APR (*.apr)"},
      {Language::English, Message(MessageId::DialogFindFileTitle),
       Message(MessageId::DialogFindFileFilter).in(kWindows1252).text("\xE4t"), "Find file ", "File *.\xC3\xA4t (*.\xC3\xA4t)"},
      {Language::Russian, Message(MessageId::DialogFindFileTitle),
       Message(MessageId::DialogFindFileFilter).in(kWindows1250).text("\xB9x"), "Поиск файла ", "Файл *.\xC4\x85x (*.\xC4\x85x)"},
  };
  for (const Case& c : cases) {
    setWindowLanguage(c.language);
    QtFileDialog chooser(nullptr, prompter);
    chooser.settings.setTitle(c.title);
    chooser.settings.setFilter(c.filter);
    QFileDialog dialog;
    chooser.configure(dialog, false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.shownTitle);
    ASSERT_FALSE(dialog.nameFilters().isEmpty());
    EXPECT_EQ(dialog.nameFilters()[0].toStdString(), c.firstFilter);
    // A filter set as bytes afterwards is shown as those bytes, not as the catalog's text.
    chooser.settings.setFilter("Text(*.txt)|*.txt");
    chooser.configure(dialog, false);
    EXPECT_EQ(dialog.nameFilters()[0].toStdString(), "Text(*.txt)");
  }
  setWindowLanguage(Language::Russian);
}

}  // namespace
}  // namespace tamrel::gui
