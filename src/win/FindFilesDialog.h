// SPDX-License-Identifier: GPL-3.0-or-later
// "Найти файлы…": the folders to search and the depth, the search on a worker thread with
// its progress and a cancel button, the proposals with their ticks and choices, and the
// ticked ones applied as directory replacements. The rules are the find-files session's.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FindFilesSession.h"
#include "MainForm.h"

namespace tamrel::presentation {
class Settings;
}

namespace tamrel::win {

class FindFilesDialog {
 public:
  // applyMoves gets the ticked moves when the user applies them.
  FindFilesDialog(HWND owner, presentation::FindFilesStart start, presentation::Settings& settings, HFONT font,
                  std::function<void(const std::vector<DirectoryMove>&, const std::string&)> applyMoves);
  ~FindFilesDialog();
  FindFilesDialog(const FindFilesDialog&) = delete;
  FindFilesDialog& operator=(const FindFilesDialog&) = delete;

  HWND hwnd() const { return m_hwnd; }
  HWND control(int id) const { return GetDlgItem(m_hwnd, id); }
  const presentation::FindFilesSession& session() const { return m_session; }
  // How the user picks a folder to add (the shell's folder chooser unless a test gives one).
  std::function<std::wstring()> chooseFolder;
  // Until the dialog is closed, the owner waiting.
  void runModal();
  bool closed() const { return m_hwnd == nullptr; }

  // Apart from IDOK and IDCANCEL, which the dialog keys send.
  enum Id : int { IdStatus = 100, IdFolders, IdAdd, IdRemove, IdDepth, IdDepthSpin, IdSearch, IdProgress, IdCancel,
                  IdProposals, IdApply, IdClose, IdFoldersLabel, IdDepthLabel };

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void layOut();
  void refresh();
  void fillTable();
  void showRow(int row);
  void addFolder();
  void startSearch();
  void searchDone(presentation::SearchResult result);
  void stopThread();
  void apply();
  void chooseFor(int row);
  void close();

  HWND m_owner;
  HWND m_hwnd = nullptr;
  presentation::FindFilesStart m_start;
  presentation::FindFilesSession m_session;
  presentation::Settings& m_settings;
  std::function<void(const std::vector<DirectoryMove>&, const std::string&)> m_applyMoves;
  std::thread m_thread;
  std::atomic<bool> m_cancel{false};
  std::uint64_t m_shownRevision = ~0ull;
  bool m_filling = false;
  UINT m_dpi = 96;
};

}  // namespace tamrel::win
