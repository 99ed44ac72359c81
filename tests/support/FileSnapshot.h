// SPDX-License-Identifier: GPL-3.0-or-later
// Every ordinary file below a directory with its bytes and modification time, so that a test
// can show that a command wrote, touched or made nothing.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tamrel::test {

struct FileState {
  std::string bytes;
  long long mtimeNs = 0;
  bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> snapshot(const std::filesystem::path& dir);

}  // namespace tamrel::test
