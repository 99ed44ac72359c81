// SPDX-License-Identifier: GPL-3.0-or-later
// Rewriting an unchanged project: the writer's text must be the input with every line ended
// by CR LF and the backslashes of its Path: lines turned into slashes, nothing else. Inside
// an SQL object (from its "(SQLtbl." line to the line after its query line) lines are copied
// as they are, since an unedited object is never rebuilt. The writer may refuse only where
// it has to: an SQL object cut off by the end of the file, or a slash conversion past the
// 16-bit position limit. The same holds through Save on the in-memory disk, which must also
// leave the old text in the ".old" backup.
//
// The expectation is computed here without the program's own line reader, marker search or
// string replacement, so that a fault shared by the reader and the writer still shows.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzWorkspace.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace {

using namespace tamrel;

// Lines end at CR LF, a lone CR or a lone LF; a last line without an end counts.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The markers are Latin, so no Cyrillic case folding can make another byte match them.
bool containsAscii(std::string_view line, std::string_view lowerMarker) {
  if (line.size() < lowerMarker.size()) return false;
  for (std::size_t at = 0; at + lowerMarker.size() <= line.size(); ++at) {
    std::size_t k = 0;
    while (k < lowerMarker.size() && asciiLower(line[at + k]) == lowerMarker[k]) ++k;
    if (k == lowerMarker.size()) return true;
  }
  return false;
}

// The replacement works with 16-bit positions: a backslash 32,766 or more bytes after the
// previous one (or the line's start) cannot be reached, and the writer refuses the save.
bool slashConversionOverflows(std::string_view line) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '\\') {
      if (i - from >= 32766) return true;
      from = i + 1;
    }
  return false;
}

struct Expectation {
  std::string text;
  bool refused = false;  // the writer must refuse this input
};

Expectation expectedRewrite(std::string_view input) {
  Expectation e;
  const std::vector<std::string_view> lines = splitLines(input);
  auto emit = [&](std::string_view l) {
    e.text.append(l);
    e.text.append("\r\n");
  };
  std::size_t i = 0;
  while (i < lines.size()) {
    std::string line(lines[i]);
    if (isPathLine(line)) {
      if (slashConversionOverflows(line)) {
        e.refused = true;
        return e;
      }
      for (char& c : line)
        if (c == '\\') c = '/';
    }
    emit(line);
    ++i;
    if (!containsAscii(line, "(sqltbl.")) continue;
    while (i < lines.size() && !containsAscii(lines[i], "query:")) emit(lines[i++]);
    // The query line and the connect line after it are both needed.
    if (i + 1 >= lines.size()) {
      e.refused = true;
      return e;
    }
    emit(lines[i]);
    emit(lines[i + 1]);
    i += 2;
  }
  return e;
}

bool inPathOrder(const PathTable& table) {
  for (std::size_t k = 1; k < table.size(); ++k)
    if (cp1251::compare(table.entries[k - 1].path, table.entries[k].path, true) > 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::FuzzWorkspace f(data, size);
  if (!f.ws.openSequence(fuzz::kProject, true)) std::abort();  // the file is there
  if (f.ws.project.saveRefusal) return 0;  // the reading already refuses saving it

  const Expectation expected = expectedRewrite(input);
  bool threw = false;
  std::string written;
  try {
    written = f.ws.ArrayToFile(input);
  } catch (const Failure&) {
    threw = true;
  }
  if (threw != expected.refused) std::abort();
  if (!threw && written != expected.text) std::abort();
  // The tree's file keys index the table in path order, whatever the writer did.
  if (!inPathOrder(f.ws.paths)) std::abort();

  // The same through Save. The writer runs before anything is touched: a refused text
  // leaves the project as it was and makes no backup; a text equal to the file writes
  // nothing; otherwise the project gets the new text and the backup holds the old one.
  f.ws.save();
  const auto& files = f.fileSystem.files;
  const auto project = files.find(fuzz::kProject);
  const auto backup = files.find("/mem/p.old");
  if (project == files.end()) std::abort();
  const bool rewritten = !expected.refused && expected.text != input;
  if (project->second != (rewritten ? expected.text : input)) std::abort();
  if (rewritten ? (backup == files.end() || backup->second != input) : backup != files.end()) std::abort();
  return 0;
}
