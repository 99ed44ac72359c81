// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindFilesSession.h"

#include <algorithm>
#include <utility>

#include "find/FoundPlaces.h"

namespace tamrel::presentation {

// Carries a search for moved files from the folder list to the moves to apply. startSearch()
// copies the inputs into a job, runSearch() works on that job without touching the session, and
// finish() takes the result back and makes one row per proposal. Proposals and rows are matched by
// index, so they are filled and cleared together.
SearchResult runSearch(const SearchJob& job, FileSystem& fs, const std::atomic<bool>& cancel,
                       const std::function<void(const IndexCounts&)>& progress) {
  FileIndex index;
  IndexOptions options;
  options.depth = job.depth;
  options.cancel = &cancel;
  options.progress = progress;
  index.build(fs, job.roots, options);
  SearchResult result;
  if (!index.cancelled()) result.proposals = proposeMoves(index, job.missing, &cancel);
  // Read after proposeMoves, so a cancel that arrives during matching counts too; finish() then
  // drops whatever proposals came back.
  result.cancelled = cancel.load();
  result.counts = index.counts();
  result.failures = index.rootFailures();
  return result;
}

FindFilesSession::FindFilesSession(std::vector<MissingDirectory> missing, std::string projectHome,
                                   const CodePage& codePage)
    : m_missing(std::move(missing)), m_projectHome(std::move(projectHome)), m_codePage(&codePage) {}

int FindFilesSession::missingFiles() const {
  int files = 0;
  for (const MissingDirectory& d : m_missing) files += static_cast<int>(d.files.size());
  return files;
}

FindFilesSession::AddFolder FindFilesSession::addFolder(const std::string& utf8) {
  // A call during a search also answers Empty and leaves the list as it was.
  if (utf8.empty() || m_searching) return AddFolder::Empty;
  if (!m_codePage->fromUtf8(utf8)) return AddFolder::NotInCodePage;
  // The comparison is byte for byte, so the same folder in other letter case is listed again.
  if (std::find(m_folders.begin(), m_folders.end(), utf8) != m_folders.end()) return AddFolder::AlreadyListed;
  m_folders.push_back(utf8);
  forgetResults();
  return AddFolder::Added;
}

void FindFilesSession::removeFolder(int index) {
  if (m_searching || index < 0 || index >= static_cast<int>(m_folders.size())) return;
  m_folders.erase(m_folders.begin() + index);
  forgetResults();
}

void FindFilesSession::setDepth(int depth) {
  // Setting the depth it already has keeps the results.
  if (m_searching || depth == m_depth) return;
  m_depth = depth;
  forgetResults();
}

void FindFilesSession::forgetResults() {
  m_proposals.clear();
  m_rows.clear();
  ++m_revision;
}

SearchJob FindFilesSession::startSearch() {
  SearchJob job;
  // Dereferenced unchecked: addFolder() lets in only names that fromUtf8 can convert.
  for (const std::string& folder : m_folders) job.roots.push_back(*m_codePage->fromUtf8(folder));
  job.depth = m_depth;
  job.missing = m_missing;
  m_searching = true;
  forgetResults();
  return job;
}

void FindFilesSession::finish(SearchResult result) {
  m_searching = false;
  m_proposals.clear();
  m_rows.clear();
  if (!result.cancelled) {
    m_proposals = std::move(result.proposals);
    for (MoveProposal& p : m_proposals) {
      // Sorting comes before the rows are made, because a choice is an index into this order and 0
      // must mean the likeliest place.
      p.candidates = likeliestFirst(std::move(p.candidates), p.oldDirectory, m_projectHome);
      // One place holds what was found: ticked. Several: nothing until the user picks one.
      const bool proposed = p.kind == MoveKind::Proposed && !p.candidates.empty();
      // A row is added even when nothing can be ticked, which keeps row i on proposal i.
      m_rows.push_back({proposed, proposed, proposed ? 0 : -1});
    }
  }
  ++m_revision;
}

void FindFilesSession::choose(int row, int candidate) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  const MoveProposal& p = m_proposals[static_cast<std::size_t>(row)];
  if (p.kind != MoveKind::Ambiguous) return;
  // With 3 candidates, 2 is taken, while 3 or -1 clears the choice and unticks the row.
  const bool chosen = candidate >= 0 && candidate < static_cast<int>(p.candidates.size());
  m_rows[static_cast<std::size_t>(row)] = {chosen, chosen, chosen ? candidate : -1};
  ++m_revision;
}

void FindFilesSession::tick(int row, bool ticked) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  ProposalRow& r = m_rows[static_cast<std::size_t>(row)];
  // Unticking keeps the choice, so ticking again restores the same place.
  const bool now = ticked && r.tickable;
  if (now == r.ticked) return;
  r.ticked = now;
  ++m_revision;
}

Message scanCountsMessage(const IndexCounts& c) {
  return Message(MessageId::FindScanCounts)
      .number(c.directories)
      .number(c.files)
      .number(c.hidden)
      .number(c.linkLoops)
      .number(c.unreadable)
      .number(c.tooDeep);
}

std::vector<DirectoryMove> FindFilesSession::moves() const {
  std::vector<DirectoryMove> moves;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const ProposalRow& r = m_rows[i];
    // The choice test also guards the index below, where -1 would become a huge size_t.
    if (!r.ticked || r.choice < 0) continue;
    const MoveProposal& p = m_proposals[i];
    moves.push_back({p.oldDirectory, p.candidates[static_cast<std::size_t>(r.choice)].directory});
  }
  return moves;
}

}  // namespace tamrel::presentation
