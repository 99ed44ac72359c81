// SPDX-License-Identifier: GPL-3.0-or-later
// The session of "Найти файлы…": the folders to search and the depth, the search job that a
// window runs off its interface thread, and the proposals with their tick and choice, which
// become the directory moves the user applies. Names are UTF-8 where the user sees them and
// in the project's code page where they go into the search and the project.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "find/FileIndex.h"
#include "find/MoveFinder.h"
#include "text/CodePages.h"
#include "text/Messages.h"

namespace tamrel {
class FileSystem;
}

namespace tamrel::presentation {

// The line that tells how far a search has looked (folders, files and what it passed over).
Message scanCountsMessage(const IndexCounts& counts);

// What one search needs, copied so that it can run on another thread.
struct SearchJob {
  std::vector<std::string> roots;  // the folders, in the project's code page
  int depth = IndexOptions{}.depth;
  std::vector<MissingDirectory> missing;
};

struct SearchResult {
  std::vector<MoveProposal> proposals;
  IndexCounts counts;
  bool cancelled = false;
  std::vector<RootFailure> failures;
};

// Runs a search on fs (which has the project's code page and drive mappings); progress, when
// given, is called from the running thread.
SearchResult runSearch(const SearchJob& job, FileSystem& fs, const std::atomic<bool>& cancel,
                       const std::function<void(const IndexCounts&)>& progress = {});

// One proposal as the table shows it.
struct ProposalRow {
  bool tickable = false;  // a place is known: the one found, or the one chosen
  bool ticked = false;
  int choice = -1;        // for several places: the chosen candidate, -1 before a choice
};

class FindFilesSession {
 public:
  enum class AddFolder { Added, AlreadyListed, NotInCodePage, Empty };

  FindFilesSession(std::vector<MissingDirectory> missing, std::string projectHome, const CodePage& codePage);

  const CodePage& codePage() const { return *m_codePage; }
  const std::vector<MissingDirectory>& missing() const { return m_missing; }
  int missingFiles() const;

  // The folders (UTF-8). Each change drops what an earlier search found, so that nothing
  // found in other folders or to another depth can be applied.
  const std::vector<std::string>& folders() const { return m_folders; }
  AddFolder addFolder(const std::string& utf8);
  void removeFolder(int index);
  int depth() const { return m_depth; }
  void setDepth(int depth);

  bool searching() const { return m_searching; }
  bool canSearch() const { return !m_searching && !m_folders.empty() && !m_missing.empty(); }
  // Folders and depth hold still while a search runs.
  bool canEditFolders() const { return !m_searching; }
  // The job of a new search; the session is searching until finish().
  SearchJob startSearch();
  // The end of the search: a cancelled one proposes nothing; otherwise the places come
  // likeliest first and only an unambiguous proposal is ticked.
  void finish(SearchResult result);

  const std::vector<MoveProposal>& proposals() const { return m_proposals; }
  const std::vector<ProposalRow>& rows() const { return m_rows; }
  bool canApply() const { return !m_searching && !m_proposals.empty(); }
  // Choosing one of several places ticks the row; -1 takes the choice back.
  void choose(int row, int candidate);
  // A row without a known place stays unticked.
  void tick(int row, bool ticked);
  // The ticked rows as moves, each to its found or chosen place.
  std::vector<DirectoryMove> moves() const;

  // Counts every change, for a binding to see whether to refresh.
  std::uint64_t revision() const { return m_revision; }

 private:
  void forgetResults();

  std::vector<MissingDirectory> m_missing;
  std::string m_projectHome;
  const CodePage* m_codePage;
  std::vector<std::string> m_folders;
  int m_depth = IndexOptions{}.depth;
  bool m_searching = false;
  std::vector<MoveProposal> m_proposals;
  std::vector<ProposalRow> m_rows;
  std::uint64_t m_revision = 0;
};

}  // namespace tamrel::presentation
