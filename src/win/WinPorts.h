// SPDX-License-Identifier: GPL-3.0-or-later
// The core's ports in Win32: message boxes, the open and save dialogs, the folder chooser
// and the progress bar of the bottom frame with its cancel button.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/DirectoryChooser.h"
#include "platform/FileDialog.h"
#include "platform/Progress.h"
#include "platform/Prompter.h"

namespace tamrel {
class CodePage;
}

namespace tamrel::win {

// The code page that names on disk and the project's texts are spelled in at this moment.
using CodePageSource = std::function<const CodePage&()>;

class WinPrompter final : public Prompter {
 public:
  explicit WinPrompter(HWND owner) : m_owner(owner) {}
  void setOwner(HWND owner) { m_owner = owner; }
  Answer ask(const Message& message, Buttons buttons, Icon icon) override;

 private:
  HWND m_owner;
};

class WinFileDialog final : public FileDialog {
 public:
  WinFileDialog(HWND owner, Prompter& prompter, CodePageSource codePage)
      : m_owner(owner), m_prompter(prompter), m_codePage(std::move(codePage)) {}
  void setOwner(HWND owner) { m_owner = owner; }
  std::optional<FileDialogResult> showOpen() override { return show(false); }
  std::optional<FileDialogResult> showSave() override { return show(true); }

 private:
  std::optional<FileDialogResult> show(bool save);
  HWND m_owner;
  Prompter& m_prompter;
  CodePageSource m_codePage;
};

// The shell's folder chooser, opened at the preset's directory (or drive); it lists the
// machine's drives and its network places itself.
class WinDirectoryChooser final : public DirectoryChooser {
 public:
  WinDirectoryChooser(HWND owner, Prompter& prompter, CodePageSource codePage)
      : m_owner(owner), m_prompter(prompter), m_codePage(std::move(codePage)) {}
  void setOwner(HWND owner) { m_owner = owner; }
  std::string choose(const ChooserPreset& preset) override;

 private:
  HWND m_owner;
  Prompter& m_prompter;
  CodePageSource m_codePage;
};

// The bottom frame's progress bar, the copy's text and its cancel button. While a copy
// runs, the window's messages are pumped between the pieces, so that it paints and takes
// the cancel; the controls listed as busy are disabled meanwhile.
class WinProgress final : public Progress {
 public:
  WinProgress(HWND bar, HWND copyText, HWND cancelButton, std::vector<HWND> busy)
      : m_bar(bar), m_copyText(copyText), m_cancelButton(cancelButton), m_busy(std::move(busy)) {}
  void start(std::int64_t maximum) override;
  void set(std::int64_t value) override;
  void finish() override;
  void startCopy(int files, std::int64_t bytes) override;
  void copied(int filesDone, std::int64_t bytesDone) override;
  void finishCopy() override;
  bool cancelRequested() override { return m_cancel; }
  void cancel() { m_cancel = true; }
  bool copying() const { return m_copying; }

 private:
  void showCopy();
  void setBar(std::int64_t value);
  HWND m_bar, m_copyText, m_cancelButton;
  std::vector<HWND> m_busy;
  std::int64_t m_maximum = 1;
  int m_files = 0, m_filesDone = 0;
  std::int64_t m_bytes = 0, m_bytesDone = 0;
  bool m_copying = false, m_cancel = false;
  ULONGLONG m_lastPaint = 0;
};

// The shell's folder chooser, opened at `start` when it names a folder: the chosen folder
// (without a closing separator except at a root), or nothing when the user cancelled.
std::wstring browseForFolder(HWND owner, const std::wstring& title, std::wstring start);

// Lets the window handle what is waiting in its queue (a paint, the cancel button).
void pumpMessages();

}  // namespace tamrel::win

namespace tamrel::win {

// Registers a window class of the program's own (arrow cursor, the window's face) once.
void registerOwnClass(const wchar_t* name, WNDPROC proc);
// A modal window's life: the owner waits, disabled, while the thread's messages are
// dispatched (the window's dialog keys first) until `done` says so; a quit that comes
// meanwhile is put back for the loop that runs the program.
void runModal(HWND owner, HWND window, const std::function<bool()>& done);

}  // namespace tamrel::win
