// SPDX-License-Identifier: GPL-3.0-or-later
// Which project file is open: the name it is read and saved under, its title and its
// directory, against which relative data paths are resolved.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "text/Messages.h"

namespace tamrel {

struct ProjectState {
  std::string ProjFileFullName;  // as given on the command line, or the dialog's full name
  std::string ProjFileTitle;     // the name without its directory
  std::string ProjHomeDir;       // the directory, always with its closing separator
  int fileNumber = 0;            // the handle number of the last test opening

  // The bytes the file held when it was read, or what the last save wrote, so that one
  // command reads a big project once (the SQL loading of the opening and the save take them
  // from here), with their content hash, by which a save tells whether the project changed
  // on disk since; nothing when the reading failed.
  std::shared_ptr<const std::string> readBytes;
  std::uint64_t readHash = 0;
  std::uint64_t readSize = 0;
  // The last save wrote the file but kept only its length and hash (readBytes is empty):
  // what the file holds now is read again and checked by them.
  bool savedTextDropped = false;

  // Why this project must not be written back, nothing when it may: the reading found what a
  // save would turn into a wrong file (binary bytes, more Path: lines than the table holds).
  std::optional<Message> saveRefusal;
};

std::uint64_t contentHash(std::string_view bytes);

// contentHash of bytes that arrive in pieces, for a file read a block at a time: the pieces
// together give what contentHash gives for the whole.
class ContentHasher {
 public:
  void add(std::string_view piece);
  std::uint64_t finish() const;

 private:
  std::uint64_t m_lanes[4];
  bool m_started = false;     // a whole stripe of 32 bytes went into the lanes
  std::uint64_t m_total = 0;  // bytes added
  char m_tail[32];            // the bytes after the last whole stripe
  std::size_t m_tailSize = 0;
};

}  // namespace tamrel
