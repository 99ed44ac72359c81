// SPDX-License-Identifier: GPL-3.0-or-later
// The ordinary files below a few search roots, by name ignoring case: each root walked once,
// one listing per directory, so that any number of projects can look up where their missing
// files went without touching the disk again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FileSystem.h"

namespace tamrel {

// What the walk saw and what it left out, and why.
struct IndexCounts {
  int directories = 0;      // listed
  std::int64_t files = 0;   // ordinary files indexed
  int hidden = 0;           // hidden files and directories, not looked at
  int linkLoops = 0;        // links to a directory above themselves
  int repeated = 0;         // directories reached again (another root or link to one already indexed)
  int unreadable = 0;       // directories that could not be listed
  int tooDeep = 0;          // directories below the depth limit, not entered
  int unfitNames = 0;       // names the code page cannot hold: a project cannot name them
};

struct IndexOptions {
  int depth = 10;  // levels of subdirectories entered below a root; 0 indexes the root's own files
  const std::atomic<bool>* cancel = nullptr;  // checked before every listing
  // Called after every listing with the counts so far.
  std::function<void(const IndexCounts&)> progress;
};

// A search root that could not be walked at all, and why (Windows-1251).
struct RootFailure {
  std::string root;
  std::string reason;
};

class FileIndex {
 public:
  // Walks the roots (paths in the file system's code page; relative ones from the current
  // directory). Real subdirectories are walked before symbolic links to directories, so that
  // a directory reached both ways is known by its own path.
  void build(FileSystem& fs, const std::vector<std::string>& roots, const IndexOptions& options);
  // The code page of the names, the file system's when the index was built.
  const CodePage& codePage() const { return *m_codePage; }

  bool cancelled() const { return m_cancelled; }
  const IndexCounts& counts() const { return m_counts; }
  const std::vector<RootFailure>& rootFailures() const { return m_rootFailures; }

  // The directories holding an ordinary file of that name; the name upper-cased in the code
  // page. Each directory once, in the order they were walked.
  const std::vector<int>* directoriesOf(std::string_view upperName) const;
  // The indexed directories whose own name is that (upper-cased in the code page), in the
  // order they were walked: where a directory that a project names went.
  const std::vector<int>* directoriesNamed(std::string_view upperName) const;
  // Whether the index knows the directory (a path as directory() gives it, upper-cased) and
  // then, in found, whether it holds an ordinary file of that upper-cased name: every file of
  // an indexed directory is in the index, so its answer is the disk's as it was walked.
  bool knows(std::string_view upperDirectory, std::string_view upperName, bool& found) const;
  // An indexed directory as a project would write it: absolute, "/" separators, closing "/".
  const std::string& directory(int index) const { return m_directories[static_cast<std::size_t>(index)].path; }
  int directoryCount() const { return static_cast<int>(m_directories.size()); }

 private:
  struct Directory {
    std::string path;
    int parent = -1;
    std::uint64_t device = 0, inode = 0;
  };
  struct Pending {
    std::string path;
    int depth = 0;
    int parent = -1;
    bool root = false;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct IdHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const {
      return std::hash<std::uint64_t>{}(id.first * 0x9E3779B97F4A7C15ull ^ id.second);
    }
  };

  void walk(FileSystem& fs, Pending pending, const IndexOptions& options, std::vector<Pending>& realDirs,
            std::vector<Pending>& links);
  bool isAncestor(int directory, std::uint64_t device, std::uint64_t inode) const;

  std::vector<Directory> m_directories;
  std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>> m_byName;
  std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>> m_directoriesByName;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_directoryByPath;  // upper-cased
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, int, IdHash> m_visited;
  IndexCounts m_counts;
  std::vector<RootFailure> m_rootFailures;
  bool m_cancelled = false;
  const CodePage* m_codePage = &kWindows1251;
};

}  // namespace tamrel
