// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>

#include "CopyProgressText.h"
#include "WindowTexts.h"
#include "text/CodePage.h"
#include "text/Wrapping.h"

namespace tamrel::gui {

QString decoded(const std::string& bytes, const CodePage& codePage) {
  return QString::fromStdString(codePage.toUtf8(bytes));
}

std::optional<std::string> encoded(const QString& text, const CodePage& codePage) {
  return codePage.fromUtf8(text.toStdString());
}

QString messageText(const std::string& bytes) { return boxText(decoded(bytes)); }

QString boxText(QString text) {
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

bool installRussianQtTexts() {
  static QTranslator* installed = nullptr;
  if (installed) return true;
  auto* translator = new QTranslator(qApp);
  if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  installed = translator;
  return true;
}

QString qtFilter(const std::string& filter) { return qtFilterText(decoded(filter)); }

QString qtFilterText(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList choices;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" is every file on Windows; here it would pass over the names without a dot.
    for (QString& p : patterns)
      if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    const QString joined = patterns.join(QLatin1Char(' '));
    // A description that already ends with its patterns in parentheses ("Text(*.txt)") is
    // one Qt reads as it stands; another copy of them would only be said twice.
    if (parts[i].endsWith(QLatin1Char('(') + joined + QLatin1Char(')')))
      choices << parts[i];
    else
      choices << parts[i] + QStringLiteral(" (") + joined + QLatin1Char(')');
  }
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) choices << parts.back();
  return choices.join(QStringLiteral(";;"));
}

namespace {

// Plain text as rich text, with a mailto: address made a link that opens the mail program.
QString withLinks(const QString& plain) {
  QString html = plain.toHtmlEscaped();
  static const QRegularExpression mail(QStringLiteral(R"((mailto:[^\s<>&]+))"));
  html.replace(mail, QStringLiteral(R"(<a href="\1">\1</a>)"));
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return html;
}

}  // namespace

Answer QtPrompter::ask(const Message& message, Buttons buttons, Icon icon) {
  QMessageBox box(m_parent);
  box.setWindowTitle(QString::fromStdString(message.renderTitle(windowLanguage())));
  // A long path would run past the screen's edge: it is broken at its separators.
  const QString plain = boxText(QString::fromStdString(breakLongRuns(message.render(windowLanguage()))));
  if (plain.contains(QStringLiteral("mailto:"))) {
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.setText(withLinks(plain));
  } else {
    box.setTextFormat(Qt::PlainText);
    box.setText(plain);
  }
  switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
  }
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::AbortRetryIgnore:
      box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: break;
  }
  // The close box of a question box answers as its safe button.
  switch (buttons) {
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::Ok: break;
  }
  return Answer::Ok;
}

void QtFileDialog::configure(QFileDialog& dialog, bool save) {
  dialog.setWindowTitle(settings.titleText ? QString::fromStdString(settings.titleText->render(windowLanguage()))
                                            : decoded(settings.title));
  dialog.setNameFilter(settings.filterText
                           ? qtFilterText(QString::fromStdString(settings.filterText->render(windowLanguage())))
                           : qtFilter(settings.filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The dialog tests nothing about the name: the commands do (the project opening reports a
  // missing file; a new path may name a file that is still to be copied there).
  dialog.setFileMode(QFileDialog::AnyFile);
  // The commands ask their own overwrite question, with their own words and backup.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const CodePage& codePage = namesCodePage();
  const QString name = decoded(settings.fileName, codePage);
  QString dir = settings.initDir.empty() ? m_lastDir : decoded(settings.initDir, codePage);
  if (!name.isEmpty()) {
    const QFileInfo info(name);
    if (info.isAbsolute()) dir = info.absolutePath();
    dialog.selectFile(info.fileName());
  }
  if (!dir.isEmpty()) dialog.setDirectory(dir);
  if (!sidebarAdditions.isEmpty()) {
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QUrl& url : sidebarAdditions)
      if (!places.contains(url)) places.push_back(url);
    dialog.setSidebarUrls(places);
  }
}

std::optional<FileDialogResult> QtFileDialog::show(bool save) {
  QFileDialog dialog(m_parent);
  configure(dialog, save);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  const CodePage& codePage = namesCodePage();
  const auto full = encoded(chosen, codePage);
  const auto title = encoded(QFileInfo(chosen).fileName(), codePage);
  if (!full || !title) {
    m_prompter.ask(Message(MessageId::ChosenFileNotInCodePage).utf8(std::string(codePage.name())), Buttons::Ok, Icon::Exclamation);
    return std::nullopt;
  }
  m_lastDir = QFileInfo(chosen).absolutePath();
  settings.fileName = *full;
  return FileDialogResult{*full, *title};
}

QtProgress::QtProgress(QProgressBar* bar, QLabel* copyText, QPushButton* cancel, QList<QWidget*> busy)
    : m_bar(bar), m_copyText(copyText), m_cancelButton(cancel), m_busy(std::move(busy)) {
  if (m_cancelButton) QObject::connect(m_cancelButton, &QPushButton::clicked, m_cancelButton, [this] { this->cancel(); });
}

void QtProgress::startCopy(int files, std::int64_t bytes) {
  if (!m_copying) {
    // The first family of a replacement's copying: the controls wait, the cancel is new.
    m_copying = true;
    m_cancel = false;
    for (QWidget* w : m_busy) w->setEnabled(false);
    if (m_copyText) {
      m_copyText->show();
      m_copyText->raise();
    }
    if (m_cancelButton) {
      m_cancelButton->show();
      m_cancelButton->raise();
    }
  }
  m_files = files;
  m_bytes = bytes;
  m_filesDone = 0;
  m_bytesDone = 0;
  m_maximum = bytes > 0 ? bytes : 1;
  m_bar->setRange(0, 1000);
  m_bar->setValue(0);
  m_bar->show();
  showCopy();
}

void QtProgress::copied(int filesDone, std::int64_t bytesDone) {
  m_filesDone = filesDone;
  m_bytesDone = bytesDone;
  if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 30) return;
  showCopy();
}

void QtProgress::showCopy() {
  const std::int64_t clipped = std::clamp<std::int64_t>(m_bytesDone, 0, m_maximum);
  m_bar->setValue(static_cast<int>(clipped * 1000 / m_maximum));
  if (m_copyText) {
    const Message text = presentation::copyProgressMessage(m_filesDone, m_files, m_bytesDone, m_bytes);
    m_copyText->setText(QString::fromStdString(text.render(windowLanguage())));
  }
  // The window paints and takes the cancel (and any other input, which its commands refuse
  // while this one runs) between the pieces of the copy.
  QCoreApplication::processEvents();
  m_sincePaint.restart();
}

void QtProgress::finishCopy() {
  if (!m_copying) return;
  m_copying = false;
  for (QWidget* w : m_busy) w->setEnabled(true);
  if (m_copyText) m_copyText->hide();
  if (m_cancelButton) m_cancelButton->hide();
  m_bar->hide();
}

void QtProgress::start(std::int64_t maximum) {
  m_maximum = maximum > 0 ? maximum : 1;
  m_bar->setRange(0, 1000);
  m_bar->setValue(0);
  m_bar->show();
  m_bar->repaint();
  m_sincePaint.start();
}

void QtProgress::set(std::int64_t value) {
  // Reports come once a line; painting them all would cost more than the reading itself.
  if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 30) return;
  const std::int64_t clipped = value < 0 ? 0 : (value > m_maximum ? m_maximum : value);
  m_bar->setValue(static_cast<int>(clipped * 1000 / m_maximum));
  m_bar->repaint();
  m_sincePaint.restart();
}

void QtProgress::finish() {
  m_bar->setValue(m_bar->maximum());
  m_bar->hide();
}

}  // namespace tamrel::gui
