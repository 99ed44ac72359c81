// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSnapshot.h"
#include "RunCommand.h"  // saidBesidesSummary: portable, unlike the running of commands there

#include <chrono>
#include <fstream>
#include <iterator>

namespace tamrel::test {

// Keys are relative to dir with forward slashes, so snapshots of two directories can be compared.
// Directories get no entry, so a new empty one goes unnoticed; a missing dir makes the iterator
// throw.
std::map<std::string, FileState> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, FileState> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const auto mtime = std::filesystem::last_write_time(e.path()).time_since_epoch();
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files[std::filesystem::relative(e.path(), dir).generic_string()] = {
        bytes, static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(mtime).count())};
  }
  return files;
}

std::string saidBesidesSummary(const std::string& err) {
  std::string said;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    // The end lies past the newline, so kept lines retain theirs and a last line without one is
    // still taken. "a\nx: summary: 1\nb" gives "a\nb".
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(start, end - start);
    if (line.find(": итог: ") == std::string::npos && line.find(": summary: ") == std::string::npos) said += line;
    start = end;
  }
  return said;
}

}  // namespace tamrel::test
