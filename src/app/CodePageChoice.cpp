// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePageChoice.h"

#include "CommandLineOption.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTreeView>

#include "FrmTamrel.h"
#include "PathVariablesChoice.h"
#include "QtPlatform.h"
#include "QtSettingsStore.h"
#include "TreeModel.h"
#include "WindowTexts.h"

namespace tamrel::gui {

// Finds the code page for a project from the command line or a menu and keeps choices in the
// window settings. Code pages travel as pointers and references to shared objects, not as copies,
// so the current one is recognised by its address. The menu itself stores nothing: an entry only
// calls the window's chooseCodePage.
ProjectCodePages rememberedProjectCodePages() {
  return windowSettings().projectCodePages();
}

// Relative names are resolved against the current directory and then cleaned as text, so
// /a/./b/../p and /a/p give one key. Symbolic links are not resolved: a link and its target are
// two keys.
std::string projectCodePageKey(const QString& projectFile) {
  return QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath()).toStdString();
}

void rememberProjectCodePage(const QString& projectFile, const CodePage& codePage) {
  if (projectFile.isEmpty()) return;
  windowSettings().rememberProjectCodePage(projectCodePageKey(projectFile), codePage);
}

// A repeated option overwrites chosen, so the last one wins; without the option chosen keeps what
// the caller put there and the result is true.
bool takeCodePageArgument(QStringList& args, const CodePage*& chosen, QString& error) {
  return takeOptionValues(
      args, QStringLiteral("--codepage"), caption(MessageId::OptionNoCodePageNumber),
      [&](const QString& value) {
        const CodePage* codePage = codePageOfArgument(value.toStdString());
        if (!codePage)
          return caption(Message(MessageId::OptionUnknownCodePage).utf8(value.toStdString()).utf8(codePageNumbersText()));
        chosen = codePage;
        return QString();
      },
      error);
}

void installCodePageMenu(FrmTamrel& window) {
  auto* tree = window.findChild<QTreeView*>(QStringLiteral("TreeView1"));
  if (!tree) return;
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tree, &QWidget::customContextMenuRequested, &window, [&window, tree](const QPoint& at) {
    if (TreeModel::nodeOf(tree->indexAt(at)) != 1) return;
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("CodePageMenu"));
    // popup() returns at once, so the menu has to outlive this handler and delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* pages = menu->addMenu(caption(MessageId::MenuCodePage));
    pages->setObjectName(QStringLiteral("CodePageSubmenu"));
    if (window.workspace().modified()) {
      // Reopening in another code page would drop the unsaved changes: it waits for them.
      pages->setEnabled(false);
      pages->menuAction()->setText(caption(MessageId::MenuCodePageLocked));
      pages->menuAction()->setToolTip(
          caption(MessageId::MenuCodePageLockedTip));
      menu->setToolTipsVisible(true);
    }
    auto* group = new QActionGroup(menu);
    for (const CodePage* page : kCodePages) {
      const CodePage& codePage = *page;
      const int number = codePage.number();
      QAction* action = pages->addAction(QString::fromUtf8(codePage.name().data(), qsizetype(codePage.name().size())));
      action->setObjectName(QStringLiteral("CodePage%1").arg(number));
      action->setCheckable(true);
      // Matches only when the workspace refers to the very object listed in kCodePages; an equal
      // copy elsewhere would leave every entry unchecked.
      action->setChecked(&codePage == &window.workspace().codePage());
      group->addAction(action);
      QObject::connect(action, &QAction::triggered, &window, [&window, &codePage] {
        window.chooseCodePage(codePage);
      });
    }
    addVariableActions(window, *menu);
    menu->popup(tree->viewport()->mapToGlobal(at));
  });
}

}  // namespace tamrel::gui
