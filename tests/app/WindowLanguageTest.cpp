// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: captions, tooltips, tab names and message boxes from the catalog's
// English texts, and the choice made by --lang or the setting.
#include <QAbstractButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSettings>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>

#include "FrmChanges.h"
#include "FrmFindFiles.h"
#include "WindowFixture.h"
#include "WindowTexts.h"

namespace tamrel::test {
namespace {

// The window's language for one test, Russian again afterwards.
struct InLanguage {
  // Create it before the window or dialog under test, so that captions are made in this language;
  // destroyed in reverse order, it also outlives them.
  explicit InLanguage(Language l) { gui::setWindowLanguage(l); }
  ~InLanguage() { gui::setWindowLanguage(Language::Russian); }
};

// Looks for one character from U+0400 to U+04FF: "Файл" matches at its first letter, "Main" does
// not. The expression is static, so it is compiled once for the many calls.
bool hasCyrillic(const QString& s) {
  static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  return s.contains(cyrillic);
}

TEST(WindowLanguage, EnglishCaptionsAndMessages) {
  InLanguage english(Language::English);
  Window win;
  win.w.load(QString::fromStdString(samplePath()));
  win.w.show();
  win.settle();
  // Only the end is compared, because the project's name stands before the caption.
  EXPECT_EQ(win.w.windowTitle().endsWith(q("Change paths in a project")), true) << win.w.windowTitle().toStdString();
  auto* tabs = win.get<QTabWidget>("SSTab1");
  EXPECT_EQ(tabs->tabText(0), q("Main"));
  EXPECT_EQ(win.get<QCheckBox>("ChkCopyFile")->text(), q("Copy files"));
  EXPECT_EQ(win.get<QCheckBox>("ChkOverwrite")->text(), q("Overwrite"));
  EXPECT_EQ(win.get<QPushButton>("CmdExport_0")->toolTip(), q("Short form (Export)"));
  // No caption, tooltip or label of the window is left in Russian (the sample's own texts
  // are Latin).
  for (QWidget* widget : win.w.findChildren<QWidget*>()) {
    const std::string name = widget->objectName().toStdString();
    EXPECT_FALSE(hasCyrillic(widget->toolTip())) << name << ": " << widget->toolTip().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_FALSE(hasCyrillic(b->text())) << name;
    }
    if (auto* l = qobject_cast<QLabel*>(widget)) {
      EXPECT_FALSE(hasCyrillic(l->text())) << name << l->text().toStdString();
    }
  }
  // Tab names are texts of the tab widget, not of a child label or button, so the loop above does
  // not reach them.
  for (int i = 0; i < tabs->count(); ++i) EXPECT_FALSE(hasCyrillic(tabs->tabText(i)));
  // A grab paints only the page in front, so each tab is selected and its events handled before
  // its picture is saved. A save that fails, for example for want of the directory, fails the
  // test.
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    win.settle();
    const QString file = QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-english-tab%1.png").arg(i);
    EXPECT_TRUE(win.w.grab().save(file));
  }

  // A box: the window's prompter gets the named message, whose English text it shows.
  win.prompter.asked.clear();
  // The list was emptied just before, so the count of one belongs to this load alone. No events
  // are processed in between: the message has to be asked within load() itself.
  win.w.load(q("/nowhere/roads.apr"));
  ASSERT_EQ(win.prompter.asked.size(), 1u);
  EXPECT_EQ(win.prompter.asked[0].id, MessageId::OpenFileNotFound);
  // render() gives the catalog's text with its \n\r breaks still in place; turning them into line
  // breaks is messageText's work.
  EXPECT_EQ(win.prompter.asked[0].message.render(Language::English), "File\n\r/nowhere/roads.apr\n\rnot found");
}

// Whether a text is the Russian text of a catalog entry (no caption is written in the window
// itself, so each has its English text beside it).
bool isCatalogText(const QString& text) {
  // Walks the ids by number, which needs them to run from 0 to kMessageCount - 1 without gaps. The
  // whole text must be equal, so a caption put together from an entry and something else does not
  // count.
  for (int i = 0; i < kMessageCount; ++i) {
    const std::string_view russian = catalogEntry(static_cast<MessageId>(i)).russian;
    // The size is passed along because a string_view need not end in a null character.
    if (text == QString::fromUtf8(russian.data(), static_cast<qsizetype>(russian.size()))) return true;
  }
  return false;
}

// No language is set here: the test relies on Russian being the default and on the other tests
// putting it back. The window is not shown either, as findChildren also returns hidden widgets.
TEST(WindowLanguage, EveryRussianCaptionOfTheWindowIsACatalogText) {
  // Built in Russian, every Cyrillic caption the window shows is a catalog entry's text.
  Window win;
  win.w.load(QString::fromStdString(samplePath()));
  win.settle();
  auto* tabs = win.get<QTabWidget>("SSTab1");
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  for (QWidget* widget : win.w.findChildren<QWidget*>()) {
    captions << widget->toolTip();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) captions << b->text();
    if (auto* l = qobject_cast<QLabel*>(widget)) captions << l->text();
  }
  // Added by hand, so that these texts are checked against the catalog even if no widget carries
  // them at this moment.
  captions << q("Смена пути в проекте") << q("Старый файл") << q("Новый каталог") << q("Новый корень");
  for (const QString& c : captions)
    if (hasCyrillic(c)) {
      EXPECT_TRUE(isCatalogText(c)) << c.toStdString();
    }
  EXPECT_EQ(tabs->tabText(0), q("Главная"));  // Russian stays the window's default
  EXPECT_EQ(win.w.windowTitle(), q("sample.apr — Смена пути в проекте"));
}

// Every caption, tooltip and header a dialog shows.
QStringList dialogTexts(QWidget& dialog) {
  QStringList texts{dialog.windowTitle()};
  for (QWidget* widget : dialog.findChildren<QWidget*>()) {
    texts << widget->toolTip();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(widget)) texts << l->text();
    // Row -1 stands for the header, so one loop collects header and cells. Items never set are
    // null and are passed over.
    if (auto* t = qobject_cast<QTableWidget*>(widget))
      for (int c = 0; c < t->columnCount(); ++c)
        for (int r = -1; r < t->rowCount(); ++r)
          if (QTableWidgetItem* item = r < 0 ? t->horizontalHeaderItem(c) : t->item(r, c)) texts << item->text();
  }
  return texts;
}

TEST(WindowLanguage, TheDialogsInEnglish) {
  InLanguage english(Language::English);
  ProjectChanges changes;
  // One changed path and no SQL object, which gives the expected "paths: 1, SQL objects: 0".
  changes.paths.push_back({3, "(Path \"c:/a/x.shp\")", "(Path \"d:/b/x.shp\")"});
  gui::FrmChanges changesView(changes, kWindows1251);
  // Two files under one directory, hence "Missing files: 2 in directories: 1."
  gui::FrmFindFiles find({{"c:/gone/", {"x.shp", "y.shp"}}}, nullptr);
  struct Case {
    const char* name;
    QWidget* dialog;
    const char* expected;  // one text it shows
  };
  const Case cases[] = {{"changes", &changesView, "Saving would change paths: 1, SQL objects: 0."},
                        {"find-files", &find, "Missing files: 2 in directories: 1."}};
  for (const Case& c : cases) {
    c.dialog->show();
    EXPECT_TRUE(c.dialog->grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/english-%1.png").arg(q(c.name))));
    const QStringList texts = dialogTexts(*c.dialog);
    EXPECT_TRUE(texts.contains(q(c.expected))) << c.name << ": " << texts.join(q(" | ")).toStdString();
    for (const QString& t : texts) EXPECT_FALSE(hasCyrillic(t)) << c.name << ": " << t.toStdString();
  }
}

TEST(WindowLanguage, AFindFilesSearchInEnglish) {
  InLanguage english(Language::English);
  TempDir dir;
  // Folders remembered by an earlier run would be searched as well and could change the number of
  // places found, so the key is removed before the dialog is built and again at the end.
  QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
  dir.write("disk/a/x.shp", "x");
  dir.write("disk/b/x.shp", "x");
  // x.shp lies in both disk/a and disk/b, so it gives "in several places" and a choice of 2; n.shp
  // lies nowhere and gives "not found".
  gui::FrmFindFiles find({{"/gone/x/", {"x.shp"}}, {"/gone/none/", {"n.shp"}}}, nullptr);
  const QString disk = QString::fromStdString(dir.dir() + "disk/");
  // Stands in for the folder dialog, which would otherwise wait for a user when the add button is
  // clicked.
  find.chooseFolder = [disk] { return disk; };
  find.findChild<QPushButton*>("CmdAddFolder")->click();
  find.findChild<QPushButton*>("CmdSearch")->click();
  // The search needs the event loop to go on, so events are handled in slices of up to 20 ms.
  // After 60 seconds the loop gives up, and the ASSERT below fails instead of the test hanging.
  QElapsedTimer t;
  t.start();
  while (find.searching() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(find.searching());
  QStringList texts = dialogTexts(find);
  // dialogTexts does not look into combo boxes, so their entries are added here.
  for (auto* choices : find.findChildren<QComboBox*>())
    for (int i = 0; i < choices->count(); ++i) texts << choices->itemText(i);
  EXPECT_TRUE(find.findChild<QLabel*>("LblStatus")->text().startsWith(q("Directories looked through: ")));
  for (const char* shown : {"not found", "in several places", "choose one of the places: 2"})
    EXPECT_TRUE(texts.contains(q(shown))) << shown << ": " << texts.join(q(" | ")).toStdString();
  for (const QString& text : texts) EXPECT_FALSE(hasCyrillic(text)) << text.toStdString();
  QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).remove(QStringLiteral("findFolders"));
}

TEST(WindowLanguage, CommandLineOptionAndSettingChooseTheLanguage) {
  TempDir dir;
  // Sends the user's settings to the temporary directory. It only affects QSettings objects
  // created later, so it has to come before the first one in the loop.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
  struct Case {
    const char* name;
    QStringList args;
    const char* setting;  // nullptr: no setting
    Language language;
    QStringList left;  // the arguments that name the project
  };
  // The option is taken out together with its value, wherever it stands, and the other arguments
  // keep their order: "my", "p.apr", "--lang=en" leaves "my", "p.apr". The command line wins over
  // the setting, and an unknown setting such as "de" falls back to Russian.
  const std::vector<Case> cases = {
      {"nothing", {q("p.apr")}, nullptr, Language::Russian, {q("p.apr")}},
      {"--lang en", {q("--lang"), q("en"), q("p.apr")}, nullptr, Language::English, {q("p.apr")}},
      {"--lang=en after the name", {q("my"), q("p.apr"), q("--lang=en")}, nullptr, Language::English,
       {q("my"), q("p.apr")}},
      {"the setting", {q("p.apr")}, "en", Language::English, {q("p.apr")}},
      {"--lang ru over the setting", {q("--lang"), q("ru")}, "en", Language::Russian, {}},
      {"an unknown setting", {}, "de", Language::Russian, {}},
  };
  for (const Case& c : cases) {
    {
      // The cases share one store, so a case without a setting removes the key rather than inherit
      // the previous value. The block closes the object before the language is chosen.
      QSettings settings(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
      if (c.setting) settings.setValue(QStringLiteral("language"), QString::fromLatin1(c.setting));
      else settings.remove(QStringLiteral("language"));
    }
    // startLanguage changes the list it is given, so it gets a copy and the case stays as written.
    QStringList args = c.args;
    EXPECT_EQ(gui::startLanguage(args), c.language) << c.name;
    EXPECT_EQ(args, c.left) << c.name;
  }
}

}  // namespace
}  // namespace tamrel::test
