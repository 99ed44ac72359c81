// SPDX-License-Identifier: GPL-3.0-or-later
#include "DryRunReport.h"

#include <string_view>
#include <vector>

#include "CliPlatform.h"
#include "text/Lines.h"

namespace tamrel::cli {

namespace {

// The lines that differ, as "строка N:" with the old and the new text. The writer changes
// lines in place, so the two texts mostly have as many lines; where they do not, what lies
// between the common beginning and the common end is shown as taken out and put in.
std::string changedLines(const CodePage& cp, std::string_view before, std::string_view after, int& changed) {
  const auto a = linesOf(before), b = linesOf(after);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // Stopping at head keeps a line from being counted in both the common beginning and the common
  // end. With "a", "a" before and "a" after, the head takes the first line and the second is
  // reported as removed.
  std::size_t tailA = a.size(), tailB = b.size();
  while (tailA > head && tailB > head && a[tailA - 1] == b[tailB - 1]) --tailA, --tailB;
  std::string out;
  auto quoted = [&](std::string_view line) { return "\"" + cp.toUtf8(line) + "\""; };
  if (tailA - head == tailB - head) {
    for (std::size_t i = head; i < tailA; ++i) {
      if (a[i] == b[i]) continue;
      ++changed;
      out += "  " + said(Message(MessageId::CliDiffChanged).number(static_cast<std::int64_t>(i) + 1).utf8(quoted(a[i])).utf8(quoted(b[i]))) + "\n";
    }
    return out;
  }
  // Removed lines carry their numbers in the old text and added lines theirs in the new one. Each
  // counts separately, so one line replaced by two adds 3 to changed.
  for (std::size_t i = head; i < tailA; ++i, ++changed)
    out += "  " + said(Message(MessageId::CliDiffRemoved).number(static_cast<std::int64_t>(i) + 1).utf8(quoted(a[i]))) + "\n";
  for (std::size_t i = head; i < tailB; ++i, ++changed)
    out += "  " + said(Message(MessageId::CliDiffAdded).number(static_cast<std::int64_t>(i) + 1).utf8(quoted(b[i]))) + "\n";
  return out;
}

}  // namespace

void printDryRun(Workspace& ws, DryRunFileSystem& fs, const std::optional<std::string>& target) {
  const CodePage& cp = ws.codePage();
  std::string out = said(Message(MessageId::CliProjectLine).utf8(cp.toUtf8(ws.project.ProjFileFullName))) + "\n";
  int lines = 0;
  if (target) {
    // Without recorded bytes for the target there is nothing to compare, and the line count stays
    // 0.
    if (auto written = fs.writtenText(*target)) {
      std::string original;
      try {
        // The comparison starts from the project's own file on disk, not from the target, which
        // may be another file. If reading it throws a std::exception, original stays empty and the
        // report is still printed.
        original = fs.originalText(ws.project.ProjFileFullName);
      } catch (const std::exception&) {
      }
      out += changedLines(cp, original, *written, lines);
    }
  }
  const CommandReport& r = ws.lastReport;
  out += "  " + said(Message(MessageId::CliDryCounts).number(lines).number(r.changedEntries).number(r.replacedCells)) + "\n";
  // Prints how many of the changed entries were not counted as missing at their new place: 5
  // changed with 2 missing gives 3 of 5.
  if (r.changedEntries > 0)
    out += "  " + said(Message(MessageId::CliDryPresent).number(r.changedEntries - r.missingAtNewPlace).number(r.changedEntries)) + "\n";
  // Changes appear in the order they were recorded, so a backup made before a save is listed
  // before it.
  for (const DryRunFileSystem::Change& c : fs.changes()) {
    using Kind = DryRunFileSystem::Kind;
    switch (c.kind) {
      case Kind::Copy: out += "  " + said(Message(MessageId::CliDryCopy).utf8(cp.toUtf8(c.source)).utf8(cp.toUtf8(c.path))) + "\n"; break;
      case Kind::CreateDirectory: out += "  " + said(Message(MessageId::CliDryNewDirectory).utf8(cp.toUtf8(c.path))) + "\n"; break;
      case Kind::Backup: out += "  " + said(Message(MessageId::CliDryBackup).utf8(cp.toUtf8(c.path))) + "\n"; break;
      case Kind::Write: out += "  " + said(Message(MessageId::CliDryWrite).utf8(cp.toUtf8(c.path))) + "\n"; break;
      case Kind::Delete: out += "  " + said(Message(MessageId::CliDryDelete).utf8(cp.toUtf8(c.path))) + "\n"; break;
    }
  }
  // The result can be dropped here: writeOut() reports a loss itself, and finishStdout() worsens
  // the exit status.
  writeOut(out);
}

}  // namespace tamrel::cli
