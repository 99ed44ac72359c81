// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/FileIndex.h"

#include <algorithm>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel {

namespace {

// An absolute root with "/" separators and one closing "/".
std::string rootPath(FileSystem& fs, const std::string& root) {
  std::string path = slashes(root);
  if (path.empty() || (path[0] != '/' && !(path.size() >= 2 && path[1] == ':'))) {
    std::string cwd = fs.currentDir();
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    // With "/home/u/" as the current directory, "." becomes "/home/u/" and "./maps" becomes
    // "/home/u/maps".
    path = path.empty() || path == "." ? cwd : cwd + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The loop above leaves "/" whole, so only other paths need their closing separator back.
  if (path != "/") path += '/';
  return path;
}

}  // namespace

void FileIndex::build(FileSystem& fs, const std::vector<std::string>& roots, const IndexOptions& options) {
  *this = FileIndex();
  // Set after the reset, which puts the default code page back. Only a pointer is kept, so the
  // file system's code page must outlive the index.
  m_codePage = &fs.codePage();
  std::vector<Pending> realDirs, links;
  // Pushed in reverse because the stack is taken from the back: the first root is walked first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) realDirs.push_back({rootPath(fs, *it), 0, -1, true});
  // Depth first through real directories in name order; links to directories wait until
  // every real one is known.
  while (!realDirs.empty() || !links.empty()) {
    if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
      // What was indexed so far stays in place, so a caller must ask cancelled() before taking the
      // index as complete.
      m_cancelled = true;
      return;
    }
    if (realDirs.empty()) {
      // Links were gathered in walking order and are reversed for the same reason as the roots.
      // The swap leaves links empty, ready for those met during the next round.
      std::reverse(links.begin(), links.end());
      realDirs.swap(links);
    }
    Pending next = std::move(realDirs.back());
    realDirs.pop_back();
    walk(fs, std::move(next), options, realDirs, links);
  }
}

// Climbs the parent indexes, beginning with the directory itself, until a root's parent of -1 ends
// the loop. For a pending root, whose parent is already -1, the answer is false at once.
bool FileIndex::isAncestor(int directory, std::uint64_t device, std::uint64_t inode) const {
  for (int d = directory; d >= 0; d = m_directories[static_cast<std::size_t>(d)].parent) {
    const Directory& dir = m_directories[static_cast<std::size_t>(d)];
    if (dir.device == device && dir.inode == inode) return true;
  }
  return false;
}

// Lists one pending directory, records it and queues its subdirectories. A directory is identified
// by device and inode, not by path, so one reached by a second path adds nothing to the index.
void FileIndex::walk(FileSystem& fs, Pending pending, const IndexOptions& options, std::vector<Pending>& realDirs,
                     std::vector<Pending>& links) {
  DirectoryListing listing;
  try {
    listing = fs.listDirectory(pending.path);
  } catch (const Failure& f) {
    ++m_counts.unreadable;
    // Only a root's failure is kept with its reason; a directory further down is just counted.
    if (pending.root) m_rootFailures.push_back({pending.path, f.description});
    return;
  }
  const auto id = std::make_pair(listing.device, listing.inode);
  if (m_visited.count(id)) {
    if (isAncestor(pending.parent, listing.device, listing.inode)) ++m_counts.linkLoops;
    else ++m_counts.repeated;
    return;
  }
  const int self = static_cast<int>(m_directories.size());
  m_visited.emplace(id, self);
  m_directories.push_back({pending.path, pending.parent, listing.device, listing.inode});
  ++m_counts.directories;
  {
    // Its own name: the last component of its path, which ends in "/".
    const std::string_view path(pending.path);
    // For "/data/maps/" end is 10 and start is 5, which gives "maps". For "/" the name comes out
    // empty, so it is indexed by path only.
    const std::size_t end = path.size() > 1 ? path.size() - 1 : path.size();
    const std::size_t start = path.find_last_of('/', end > 0 ? end - 1 : 0);
    const std::string_view name = path.substr(start == std::string_view::npos ? 0 : start + 1, end - (start == std::string_view::npos ? 0 : start + 1));
    if (!name.empty()) m_directoriesByName[m_codePage->upper(name)].push_back(self);
    m_directoryByPath.emplace(m_codePage->upper(path), self);
  }

  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // Marks where this directory's children begin on the stack, so that the reversal at the end
  // leaves the directories already waiting below them in their order.
  const std::size_t firstSubdir = realDirs.size();
  std::string upper;
  for (DirectoryEntry& e : listing.entries) {
    if (e.hidden) {
      ++m_counts.hidden;
      continue;
    }
    if (e.kind == EntryKind::Other) continue;
    if (!e.nameFits) {
      ++m_counts.unfitNames;
      continue;
    }
    if (e.kind == EntryKind::File) {
      upper = m_codePage->upper(e.name);
      auto it = m_byName.find(std::string_view(upper));
      if (it == m_byName.end()) it = m_byName.emplace(upper, std::vector<int>()).first;
      // Names that differ only in case in one directory are one name here.
      if (it->second.empty() || it->second.back() != self) it->second.push_back(self);
      ++m_counts.files;
      continue;
    }
    // A root has depth 0, so a limit of 1 enters its subdirectories but not theirs.
    if (pending.depth >= options.depth) {
      ++m_counts.tooDeep;
      continue;
    }
    // A link to a directory already indexed is dropped without listing it. One whose target is not
    // indexed yet waits in links, and the check at the top of walk repeats the test when its turn
    // comes.
    if (e.symlink && m_visited.count({e.device, e.inode})) {
      if (isAncestor(self, e.device, e.inode)) ++m_counts.linkLoops;
      else ++m_counts.repeated;
      continue;
    }
    Pending child{pending.path + e.name + "/", pending.depth + 1, self, false};
    (e.symlink ? links : realDirs).push_back(std::move(child));
  }
  // The stack takes the last first: put the subdirectories back into name order.
  std::reverse(realDirs.begin() + static_cast<std::ptrdiff_t>(firstSubdir), realDirs.end());
  if (options.progress) options.progress(m_counts);
}

// The path must end in "/", as the keys do. When the directory is not indexed the result is false
// and found is left untouched, so found may be read only after true.
bool FileIndex::knows(std::string_view upperDirectory, std::string_view upperName, bool& found) const {
  const auto dir = m_directoryByPath.find(upperDirectory);
  if (dir == m_directoryByPath.end()) return false;
  found = false;
  if (upperName.empty()) {
    found = true;  // the directory itself
  } else if (const std::vector<int>* places = directoriesOf(upperName)) {
    found = std::find(places->begin(), places->end(), dir->second) != places->end();
  }
  return true;
}

const std::vector<int>* FileIndex::directoriesNamed(std::string_view upperName) const {
  auto it = m_directoriesByName.find(upperName);
  return it == m_directoriesByName.end() ? nullptr : &it->second;
}

// Null means that no indexed directory holds the name. The pointer leads into the index itself and
// is good only until the next build.
const std::vector<int>* FileIndex::directoriesOf(std::string_view upperName) const {
  auto it = m_byName.find(upperName);
  return it == m_byName.end() ? nullptr : &it->second;
}

}  // namespace tamrel
