// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt faces of the platform interfaces: message boxes, the shared file dialog, and the
// progress bar of the bottom frame.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QUrl>
#include <QString>
#include <functional>

#include "platform/FileDialog.h"
#include "platform/Progress.h"
#include "platform/Prompter.h"
#include "text/CodePages.h"

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tamrel::gui {

// A core text for a widget, and back; nothing when the code page cannot hold it. The program's
// own texts are Windows-1251; a project's texts are in the workspace's code page.
QString decoded(const std::string& bytes, const CodePage& codePage = kWindows1251);
std::optional<std::string> encoded(const QString& text, const CodePage& codePage = kWindows1251);

// A message text of the core as the box shows it: its "\n\r" (and CR LF) breaks as line breaks.
QString messageText(const std::string& bytes);
QString boxText(QString text);

// Qt's own texts (the standard buttons "Да", "Нет", "Отмена", the file dialog) in Russian, as
// the rest of the window is: Qt's translation installed into the application, once.
// False when the system has no Russian translation of Qt; the texts then stay English.
bool installRussianQtTexts();

// "desc|pattern|desc|pattern" as Qt's "desc (pattern);;desc (pattern)".
QString qtFilter(const std::string& filter);
// The same of a filter already in Unicode (a catalog text rendered in the window's language).
QString qtFilterText(const QString& filter);

class QtPrompter final : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent) : m_parent(parent) {}
  // The box shows the message in the window's language.
  Answer ask(const Message& message, Buttons buttons, Icon icon) override;

 private:
  QWidget* m_parent;
};

// One instance for the whole window, so that what one use leaves (the file name, the last
// directory) is what the next use starts from.
class QtFileDialog final : public FileDialog {
 public:
  // The names' bytes are in the code page `codePage` gives at each show: the project's.
  using CodePageSource = std::function<const CodePage&()>;
  QtFileDialog(QWidget* parent, Prompter& prompter, CodePageSource codePage = {})
      : m_parent(parent), m_prompter(prompter), m_codePage(std::move(codePage)) {}
  std::optional<FileDialogResult> showOpen() override { return show(false); }
  std::optional<FileDialogResult> showSave() override { return show(true); }
  // Places the side bar offers beside the usual ones (the recent projects' directories).
  QList<QUrl> sidebarAdditions;
  // The Qt dialog set up from the settings, as a show would set it up.
  void configure(QFileDialog& dialog, bool save);

 private:
  std::optional<FileDialogResult> show(bool save);
  QWidget* m_parent;
  const CodePage& namesCodePage() const { return m_codePage ? m_codePage() : kWindows1251; }
  Prompter& m_prompter;
  CodePageSource m_codePage;
  QString m_lastDir;
};

// The bottom frame's progress bar. A copy of data files also shows what it has copied in
// `copyText` and offers `cancel`; the window keeps painting and answering meanwhile, with
// the `busy` controls disabled.
class QtProgress final : public Progress {
 public:
  explicit QtProgress(QProgressBar* bar, QLabel* copyText = nullptr, QPushButton* cancel = nullptr,
                      QList<QWidget*> busy = {});
  void start(std::int64_t maximum) override;
  void set(std::int64_t value) override;
  void finish() override;

  void startCopy(int files, std::int64_t bytes) override;
  void copied(int filesDone, std::int64_t bytesDone) override;
  void finishCopy() override;
  bool cancelRequested() override { return m_cancel; }
  // What the cancel button does: the copying stops before its next file.
  void cancel() override { m_cancel = true; }
  bool copying() const { return m_copying; }
  // Another control that waits while a copy runs.
  void addBusy(QWidget* control) { m_busy.push_back(control); }

 private:
  void showCopy();
  QProgressBar* m_bar;
  QLabel* m_copyText;
  QPushButton* m_cancelButton;
  QList<QWidget*> m_busy;
  std::int64_t m_maximum = 0;
  QElapsedTimer m_sincePaint;
  bool m_copying = false;
  bool m_cancel = false;
  int m_files = 0, m_filesDone = 0;
  std::int64_t m_bytes = 0, m_bytesDone = 0;
};

}  // namespace tamrel::gui
