#include "CodePageChoice.h"

#include "CommandLineOption.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>
#include <QTreeView>

#include "FrmTamrel.h"
#include "PathVariablesChoice.h"
#include "TreeModel.h"

namespace tamrel::gui {

namespace {

constexpr int kNumbers[] = {1250, 1251, 1252, 1253, 1254, 1257, 866};

QSettings settings() { return QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")); }

}  // namespace

const CodePage& rememberedCodePage() {
  bool ok = false;
  const int number = settings().value(QStringLiteral("codePage"), 1251).toInt(&ok);
  const CodePage* codePage = ok ? CodePage::byNumber(number) : nullptr;
  return codePage ? *codePage : kWindows1251;
}

void rememberCodePage(const CodePage& codePage) {
  settings().setValue(QStringLiteral("codePage"), codePage.number());
}

bool takeCodePageArgument(QStringList& args, const CodePage*& chosen, QString& error) {
  return takeOptionValues(
      args, QStringLiteral("--codepage"), QString::fromUtf8("после --codepage не указан номер кодовой страницы"),
      [&](const QString& value) {
        bool ok = false;
        const int number = value.toInt(&ok);
        const CodePage* codePage = ok ? CodePage::byNumber(number) : nullptr;
        if (!codePage)
          return QString::fromUtf8("неизвестная кодовая страница \"%1\" (можно 1250, 1251, 1252, 1253, 1254, 1257, 866)")
              .arg(value);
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* pages = menu->addMenu(QString::fromUtf8("Кодовая страница проекта"));
    pages->setEnabled(!window.workspace().modified());
    auto* group = new QActionGroup(menu);
    for (int number : kNumbers) {
      const CodePage& codePage = *CodePage::byNumber(number);
      QAction* action = pages->addAction(QString::fromUtf8(codePage.name().data(), qsizetype(codePage.name().size())));
      action->setObjectName(QStringLiteral("CodePage%1").arg(number));
      action->setCheckable(true);
      action->setChecked(&codePage == &window.workspace().codePage());
      group->addAction(action);
      QObject::connect(action, &QAction::triggered, &window, [&window, &codePage] {
        rememberCodePage(codePage);
        window.setCodePage(codePage);
      });
    }
    addVariableActions(window, *menu);
    menu->popup(tree->viewport()->mapToGlobal(at));
  });
}

}  // namespace tamrel::gui
