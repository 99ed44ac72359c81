// SPDX-License-Identifier: GPL-3.0-or-later
// check: every Path: entry of projects, with the file it resolves to here and whether that
// file is there; a summary per project and for the whole run. Nothing is written.
#include <algorithm>
#include <cstdio>

#include "CliPlatform.h"
#include "Runner.h"
#include "project/PathKind.h"
#include "project/ProjectWriter.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

// Takes the projects named on the command line through one check each and adds up the results.
// runCheck() reads the options and has runProjects() call checkProject() on each project that
// opens. Each project writes only to its own slots, and the totals are formed after all of them
// have ended. Text and TSV are written project by project, while JSON objects wait until the end.
// In TSV the counts go to the error output, so that standard output holds nothing but the table.
enum class Format { Text, Tsv, Json };

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

// An entry is missing or unset, not both, so the found ones are entries - missing - unset. The
// three kinds together add up to entries.
struct Counts {
  int entries = 0, missing = 0, unset = 0;
  int data = 0, directories = 0, extensions = 0;
};

std::string kindWord(PathKind k, Format format) {
  // Only the text format is worded in the message language. TSV and JSON use fixed words, so a
  // script reads the same ones in either language.
  if (format == Format::Text)
    return said(k == PathKind::Extension   ? MessageId::CliKindExtension
                : k == PathKind::Directory ? MessageId::CliKindDirectory
                                           : MessageId::CliKindData);
  return k == PathKind::Extension ? "extension" : k == PathKind::Directory ? "directory" : "data";
}

// One project's lines, and its counts added to `counts`.
std::string checkProject(Workspace& ws, CliPlatform& cli, const std::string& shown, Format format, bool missingOnly,
                         Counts& counts) {
  const CodePage& cp = ws.codePage();
  // Pointers into ws.paths, so that sorting moves no entries; they hold only as long as that list
  // is not changed.
  std::vector<const PathEntry*> entries;
  for (const PathEntry& e : ws.paths.entries)
    if (!e.empty) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(), [](const PathEntry* a, const PathEntry* b) { return a->number < b->number; });
  // The JSON object is left open here. runCheck() closes its list and adds the totals, which are
  // known only after the loop.
  std::string out = format == Format::Text ? said(Message(MessageId::CliProjectLine).utf8(shown)) + "\n"
                    : format == Format::Json ? "{\"project\": " + jsonString(shown) +
                                                   ", \"entries\": ["
                                             : std::string();
  bool firstEntry = true;
  for (const PathEntry* e : entries) {
    const LookedUpPath at = ws.lookupPath(e->path);
    const std::string& lookup = at.path;
    const PathKind kind = pathKind(e->path, cp);
    (kind == PathKind::Extension ? counts.extensions : kind == PathKind::Directory ? counts.directories
                                                                                         : counts.data)++;
    const std::size_t sep = lastSeparatorAt(e->path);
    // Only a dot after the last separator counts: "c:\a.b\roads" has no extension,
    // "c:\a\roads.shp" has one. A name without a separator is searched from its start.
    const bool noExtension = e->path.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos;
    const bool unset = at.variableUnset();
    // A path ending in its separator names a directory: the directory itself is looked for.
    const bool closing = !lookup.empty() && (lookup.back() == '/' || lookup.back() == '\\');
    auto lookFor = [&](const std::string& p) {
      return closing ? cli.files().directoryExists(p) : cli.files().findsAny(p, noExtension);
    };
    // A path on a drive that a share is (or the other way round) is found in either spelling.
    const auto other = unset ? std::nullopt : otherSpelling(lookup, batchOptions().shares, cp);
    // The path's own spelling goes first and the other is tried only when that fails, so
    // foundThere also says which spelling to report below.
    const bool foundHere = !unset && lookFor(lookup);
    const bool foundThere = !unset && !foundHere && other && lookFor(*other);
    const bool found = foundHere || foundThere;
    // Where the directory is missing too, the name as it would be; a drive path without a
    // mount names nothing here.
    const std::string& place = foundThere ? *other : lookup;
    const auto here = unset ? std::nullopt : cli.fileSystem.resolve(place);
    // With no mapping for c:, "c:\data\roads.shp" resolves to nothing, and the empty text is later
    // shown as not findable here. An unresolved path without a drive letter is still shown, as the
    // place where the file would be.
    const bool unmountedDrive = place.size() >= 2 && place[1] == ':' && !here;
    const std::string resolved = unset || unmountedDrive ? std::string() : here.value_or(cp.toUtf8(slashes(place)));
    ++counts.entries;
    if (unset) ++counts.unset;
    else if (!found) ++counts.missing;
    // Drops the line but not the entry, which is already counted, so the totals are the same with
    // and without --missing. An entry with an unset variable is never found and therefore stays.
    if (missingOnly && found) continue;
    // Entries are numbered from 0 inside the program and from 1 in the output.
    const std::string number = std::to_string(e->number + 1);
    const std::string path = cp.toUtf8(e->path);
    const std::string state = found ? "found" : unset ? "unset" : "missing";
    switch (format) {
      case Format::Text:
        out += "  " + number + "\t" + (found ? said(MessageId::CliEntryFound) : unset ? std::string("?") : said(MessageId::CliEntryMissing)) + "\t" + kindWord(kind, format) + "\t" +
               path + "\t-> " +
               (unset ? unsetVariableText(cp.toUtf8(at.unsetVariable))
                      : resolved.empty() ? said(MessageId::CliNotFindableHere) : resolved) + "\n";
        break;
      case Format::Tsv:
        out += shown + "\t" + number + "\t" + path + "\t" + resolved + "\t" + state + "\t" + kindWord(kind, format) + "\n";
        break;
      case Format::Json:
        out += std::string(firstEntry ? "\n" : ",\n") + "  {\"entry\": " + number + ", \"path\": " + jsonString(path) +
               ", \"resolved\": " + jsonString(resolved) + ", \"found\": " + (found ? "true" : "false") +
               ", \"state\": \"" + state + "\", \"kind\": \"" + kindWord(kind, format) + "\"}";
        break;
    }
    // Said on the error output in each format, in addition to the entry's own line.
    if (unset)
      printError("tamrel-cli check: " + shown + ": " + path + ": " + unsetVariableText(cp.toUtf8(at.unsetVariable)));
    // Reached only by entries that were printed, so a first entry left out by --missing causes no
    // leading comma in the JSON list.
    firstEntry = false;
  }
  // A project that the end of the file cuts off inside an SQL object cannot be saved: said
  // here, where it is looked at, and not only when a save is refused.
  if (ws.project.readBytes && !ws.project.saveRefusal) {
    // Composes the project in memory only to learn whether that works; the result is dropped. Of
    // its failures, just the one for input that ends too early is passed on.
    const WriteResult written = writeProject(*ws.project.readBytes, ws.paths, ws.grid, cp);
    if (written.failure && written.failure->number == failure::kInputPastEnd && written.failure->message)
      ws.ask(*written.failure->message, Buttons::Ok, Icon::Exclamation);
  }
  return out;
}

// With 10 entries, 2 missing and 1 unset, the text gives 10, 7 and 2, then the unset one. The
// unset part is left out when it is zero.
std::string countsText(const Counts& c) {
  std::string text = said(Message(MessageId::CliCheckCounts)
                              .number(c.entries)
                              .number(c.entries - c.missing - c.unset)
                              .number(c.missing));
  if (c.unset > 0) text += said(Message(MessageId::CliCheckUnset).number(c.unset));
  text += said(Message(MessageId::CliCheckKinds).number(c.data).number(c.directories).number(c.extensions));
  return text;
}

}  // namespace

int runCheck(const std::vector<std::string>& args) {
  Format format = Format::Text;
  bool missingOnly = false, optionsEnd = false;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" count as project names. After "--" everything does, so a
    // project called "-x.apr" can be named too.
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      names.push_back(a);
      continue;
    }
    const OptionRead shared = readBatchOption("check", args, i, false);
    if (shared == OptionRead::Bad) return kExitUsage;
    if (shared == OptionRead::Taken) continue;
    if (a == "--") optionsEnd = true;
    else if (a == "--missing") missingOnly = true;
    else if (a == "--format" && i + 1 < args.size()) {
      // Steps over the value, which the loop would otherwise take for a project name.
      const std::string& f = args[++i];
      if (f == "text") format = Format::Text;
      else if (f == "tsv") format = Format::Tsv;
      else if (f == "json") format = Format::Json;
      else {
        printError("tamrel-cli check: " + said(Message(MessageId::CliBadFormat).utf8(f)));
        return kExitUsage;
      }
    } else {
      // "--format" gets this far only as the last argument, without a value, and so has a message
      // of its own.
      printError("tamrel-cli check: " +
                 (a == "--format" ? said(MessageId::CliNoFormat) : said(Message(MessageId::CliUnknownOption).utf8(a))));
      return kExitUsage;
    }
  }
  if (names.empty()) {
    printError("tamrel-cli check: " + said(MessageId::CliNoProject));
    return kExitUsage;
  }
  RunReportFile::current().setCheck();
  const ProjectArgs named = expandProjects("check", names);
  ExitStatus status;
  named.addTo(status);
  const auto& projects = named.projects;
  // Sized before the run and not resized during it, so that each project can fill its own element
  // whatever the others do.
  std::vector<Counts> counts(projects.size());
  if (format == Format::Tsv) writeOut("project\tentry\tpath\tresolved\tstate\tkind\n");
  if (format == Format::Json) writeOut("{\"projects\": [\n");
  // A JSON project object is kept until the end, where the ones that opened are joined.
  std::vector<std::string> objects(projects.size());
  const auto results = runProjects(projects.size(), [&](std::size_t i) {
    return withOpenProject(projects[i].shown, said(MessageId::CliNotChecked), false, SqlGrid::Skipped, [&](Workspace& ws, CliPlatform& cli) {
      std::string out = checkProject(ws, cli, projects[i].shown, format, missingOnly, counts[i]);
      reportCheck(ws, cli, projects[i].shown);
      if (format == Format::Text) out += "  " + countsText(counts[i]) + "\n";
      if (format == Format::Json)
        out += "\n ], \"entries_total\": " + std::to_string(counts[i].entries) + ", \"missing\": " +
               std::to_string(counts[i].missing) + "}";
      if (format == Format::Json) objects[i] = std::move(out);
      else writeOut(out);
      if (format == Format::Tsv) printError("tamrel-cli check: " + projects[i].shown + ": " + countsText(counts[i]));
      // A message reported while the project was opened or checked makes it a warning, even if
      // every path was found.
      if (cli.prompter.reported > 0) return Outcome::Warned;
      return counts[i].missing > 0 || counts[i].unset > 0 ? Outcome::Warned : Outcome::Done;
    });
  });
  Counts total;
  int checked = 0;
  // A project that did not open has zero counts: it adds nothing to the totals and is not among
  // the checked ones, but its outcome still goes into the exit status.
  for (std::size_t i = 0; i < projects.size(); ++i) {
    status.add(results[i].outcome);
    if (results[i].outcome != Outcome::Failed) ++checked;
    total.entries += counts[i].entries;
    total.missing += counts[i].missing;
    total.unset += counts[i].unset;
    total.data += counts[i].data;
    total.directories += counts[i].directories;
    total.extensions += counts[i].extensions;
  }
  const std::string totalText = said(Message(MessageId::CliCheckTotal).number(checked).utf8(countsText(total)));
  if (format == Format::Text) writeOut(totalText + "\n");
  else if (format == Format::Json) {
    std::string joined;
    // An empty text belongs to a project that gave no result. Skipping it keeps a stray comma out
    // of the list.
    for (const std::string& o : objects)
      if (!o.empty()) joined += (joined.empty() ? "" : ",\n") + o;
    writeOut(joined);
    writeOut("\n], \"entries_total\": " + std::to_string(total.entries) + ", \"missing\": " +
             std::to_string(total.missing) + "}\n");
  } else printError("tamrel-cli check: " + totalText);
  return status.code();
}

}  // namespace tamrel::cli
