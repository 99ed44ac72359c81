// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathVariablesChoice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "CommandLineOption.h"
#include "FrmTamrel.h"
#include "QtSettingsStore.h"
#include "WindowTexts.h"

namespace tamrel::gui {

// Carries the path variables between the command line, the settings, the edit dialog and the
// window. They travel as lists of NAME=DIR strings, and parseVariable checks those typed in the
// dialog or given as arguments. An edit from the menu goes to the settings and then to the window,
// while command line values only reach the caller's list.
bool parseVariable(const QString& mapping, QString& name, QString& dir) {
  const auto parsed = presentation::parseVariableMapping(mapping.toStdString());
  // A rejected mapping leaves name and dir as the caller had them.
  if (!parsed) return false;
  name = QString::fromStdString(parsed->name);
  dir = QString::fromStdString(parsed->directory);
  return true;
}

QStringList rememberedVariables() { return qStrings(windowSettings().variables()); }

void rememberVariables(const QStringList& mappings) { windowSettings().rememberVariables(utf8Strings(mappings)); }

bool rememberedReplaceExtensions() { return windowSettings().replaceExtensions(); }
void rememberReplaceExtensions(bool on) { windowSettings().rememberReplaceExtensions(on); }

bool takeVariableArguments(QStringList& args, QStringList& chosen, QString& error) {
  return takeOptionValues(
      args, QStringLiteral("--var"), caption(MessageId::CliNoVariableValue),
      [&](const QString& value) {
        QString name, dir;
        if (!parseVariable(value, name, dir))
          return caption(Message(MessageId::CliBadVariable).utf8(value.toStdString()));
        // Only the check uses the parsed parts; the value is kept as it was given.
        chosen.append(value);
        return QString();
      },
      error);
}

bool editVariables(QWidget* parent, QStringList& mappings) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FrmVariables"));
  dialog.setWindowTitle(caption(MessageId::VariablesTitle));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(caption(MessageId::VariablesHelp),
                           &dialog);
  layout->addWidget(label);
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName(QStringLiteral("TxtVariables"));
  text->setPlainText(mappings.join(QLatin1Char('\n')));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QStringList result;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Capturing the locals by reference works because the dialog runs and ends within this call.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // An earlier OK that stopped at a bad line may have left the good lines before it here;
    // without the clearing they would be doubled.
    result.clear();
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString line = lines[i].trimmed();
      if (line.isEmpty()) continue;
      QString name, dir;
      if (!parseVariable(line, name, dir)) {
        // Blank lines count towards the number, so that it matches the text on screen: a bad line
        // after one good and one blank line is reported as 3.
        QMessageBox::warning(&dialog, dialog.windowTitle(),
                             caption(Message(MessageId::VariablesBadLine).number(i + 1).utf8(line.toStdString())));
        return;
      }
      result.append(name + QLatin1Char('=') + dir);
    }
    dialog.accept();
  });
  dialog.resize(480, 240);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's list changes only here, so Cancel leaves it alone; OK on an emptied text gives an
  // empty list.
  mappings = result;
  return true;
}

void addVariableActions(FrmTamrel& window, QMenu& menu) {
  QAction* variables = menu.addAction(caption(MessageId::MenuVariables));
  variables->setObjectName(QStringLiteral("PathVariablesAction"));
  QObject::connect(variables, &QAction::triggered, &window, [&window] {
    QStringList mappings = window.variables();
    if (!editVariables(&window, mappings)) return;
    rememberVariables(mappings);
    window.setVariables(mappings);
  });
  QAction* extensions = menu.addAction(caption(MessageId::MenuReplaceExtensions));
  extensions->setObjectName(QStringLiteral("ReplaceExtensionsAction"));
  extensions->setCheckable(true);
  // Set before toggled is connected, so that showing the current state does not write it back to
  // the settings.
  extensions->setChecked(window.form().replaceExtensions());
  QObject::connect(extensions, &QAction::toggled, &window, [&window](bool on) {
    rememberReplaceExtensions(on);
    window.form().setReplaceExtensions(on);
  });
}

}  // namespace tamrel::gui
