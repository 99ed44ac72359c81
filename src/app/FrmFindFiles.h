// The dialog of "Найти файлы…": the folders to search and the depth, the search off the
// interface thread with a progress bar and a cancel button, and the table of proposals whose
// ticked rows become directory replacements in the main window.
#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FindFilesSession.h"
#include "find/MoveFinder.h"
#include "text/CodePages.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

namespace tamrel::gui {

// Drive letters and the directories they are looked up in (project form), as mounted.
using DriveMounts = std::vector<std::pair<char, std::string>>;

// What the search's own file system is made of: the project's code page, in which folders are
// given and places come back, and the window's drive mappings.
struct SearchPlatform {
  const CodePage* codePage = &kWindows1251;
  DriveMounts drives;
};

class FrmFindFiles final : public QDialog {
  Q_OBJECT

 public:
  // `projectHome`: the project's directory, absolute, with a closing "/" (the project's code
  // page), against which candidates are ordered by how near they are to the old place.
  FrmFindFiles(std::vector<MissingDirectory> missing, QWidget* parent, std::string projectHome = {},
               SearchPlatform platform = {});
  ~FrmFindFiles() override;

  // Asks for one folder to search (native name); empty when cancelled. Tests put their own here.
  std::function<QString()> chooseFolder;
  // Called with the ticked rows when the user applies them.
  std::function<void(const std::vector<DirectoryMove>&)> applyMoves;

  bool searching() const { return m_thread != nullptr; }
  const std::vector<MoveProposal>& proposals() const { return m_session.proposals(); }

 protected:
  void reject() override;

 private:
  void addFolder();
  void startSearch();
  void cancelSearch();
  void showProgress(const IndexCounts& counts);
  void searchDone(presentation::SearchResult result);
  // The folder list, the table and the buttons as the session now has them.
  void refresh();
  void fillTable();
  void showRow(int row);
  void apply();
  void stopThread();

  void rememberFolders();
  SearchPlatform m_platform;
  presentation::FindFilesSession m_session;
  std::uint64_t m_shownRevision = ~std::uint64_t{0};
  bool m_filling = false;
  std::atomic<bool> m_cancel{false};
  QThread* m_thread = nullptr;

  QListWidget* LstFolders = nullptr;
  QPushButton* CmdAddFolder = nullptr;
  QPushButton* CmdRemoveFolder = nullptr;
  QSpinBox* SpnDepth = nullptr;
  QPushButton* CmdSearch = nullptr;
  QProgressBar* PrgSearch = nullptr;
  QPushButton* CmdCancel = nullptr;
  QLabel* LblStatus = nullptr;
  QTableWidget* TblProposals = nullptr;
  QPushButton* CmdApply = nullptr;
  QPushButton* CmdClose = nullptr;
};

}  // namespace tamrel::gui
