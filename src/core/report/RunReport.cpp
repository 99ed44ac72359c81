// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/RunReport.h"

#include <algorithm>
#include <cstdio>

#include "project/PathKind.h"
#include "text/CodePage.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// Text for HTML: the five characters that mean markup become references, and control
// characters (which HTML does not allow even as references) are shown by their number.
std::string escape(std::string_view text) {
  std::string out;
  // An eighth more than the text leaves room for some references without growing the string again.
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A C1 control (a byte its code page leaves undefined, kept by its number): shown so too.
    if (c == '\xC2' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      char code[8];
      // The increment inside the call takes the second byte of the pair too, so the bytes C2 85
      // come out once, as \x85. That is four characters and the closing zero, which fit in code.
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[++i]));
      out += code;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Tabs and line breaks fall here as well: a line feed in a query is shown as \x0A and does
        // not break the line in the page.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char code[8];
          std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its
// references to the reader. The class name goes in as it is and must be a plain literal.
std::string cell(std::string_view text, const char* cls = nullptr) {
  return std::string(cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>")) + escape(text) + "</td>";
}

std::string sizeText(std::uint64_t bytes) {
  std::string digits = std::to_string(bytes), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A no-break space goes wherever the digits still to come are a multiple of three: 1234567 has
    // six left at i = 1 and three at i = 4, which gives 1 234 567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u00A0";
    out += digits[i];
  }
  return out + "\u00A0байт";
}

// The class names here are the ones renderHtml writes into its tags and passes to cell; a name
// changed in one place only loses its styling without any error.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;margin:.5em 0 1em}"
    "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}"
    "th{background:#eee}td.num{text-align:right}"
    "td.missing,li.refused,td.refused{color:#b00}td.found{color:#060}"
    "p.dry{background:#ffd;border:1px solid #cc9;padding:.4em}"
    "code,td.path{font-family:monospace;word-break:break-all}";

int missingOf(const ReportProject& p) {
  return static_cast<int>(std::count_if(p.entries.begin(), p.entries.end(), [](const ReportEntry& e) { return !e.found; }));
}

}  // namespace

// Takes the path in the project's code page and returns UTF-8, ready for the page. Only data files
// get past the switch, and their label is made from the file name alone, so a dot in a directory
// name plays no part.
std::string entryKind(std::string_view path, const CodePage& codePage) {
  switch (pathKind(path, codePage)) {
    case PathKind::Extension: return "расширение";
    case PathKind::Directory: return "каталог";
    case PathKind::Data: break;
  }
  const std::string_view name = path.substr(nameStart(path));
  return "данные (" + codePage.toUtf8(std::string(afterFirstDot(name))) + ")";
}

namespace {

bool foundAt(const Workspace& ws, FileSystem& fs, const std::string& path) {
  // Looked up as every path of the project is: its leading variable, then its directory.
  const LookedUpPath at = ws.lookupPath(path);
  // With the leading variable unset there is no place to look in, so the file counts as missing.
  if (at.variableUnset()) return false;
  const std::string& lookup = at.path;
  const std::size_t sep = lastSeparatorAt(path);
  // The search for a dot starts after the last separator: in d:/v1.2/roads it starts at 8, so the
  // dot of the directory is not taken for an extension and noExtension is true.
  const bool noExtension = path.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos;
  try {
    return fs.findsAny(lookup, noExtension);
  } catch (const Failure&) {
    // A lookup that fails counts as not found, so one bad path cannot stop the whole report.
    return false;
  }
}

}  // namespace

// Lists the changed path lines, with the old and new path cut out of the line texts. Kind and
// presence are judged by the new path only, so a missing file here means missing at its new place.
std::vector<ReportEntry> changedEntries(const Workspace& ws, const ProjectChanges& changes, FileSystem& fs) {
  const CodePage& cp = ws.codePage();
  std::vector<ReportEntry> out;
  for (const LineChange& c : changes.paths) {
    // The path is what the line holds between its first and its last double quote.
    auto quoted = [](std::string_view line) {
      const std::size_t first = line.find('"'), last = line.rfind('"');
      // For a line reading Path: "d:/a.shp" the quotes stand at 6 and 15, and the 8 characters
      // from 7 on are the path. A line with no quote, or with just one, is returned whole.
      return first == std::string_view::npos || last == first ? line : line.substr(first + 1, last - first - 1);
    };
    const std::string_view oldPath = quoted(c.oldText), newPath = quoted(c.newText);
    const std::string newText(newPath);
    // The report shows the new path with its backslashes as written; only the copy used for the
    // lookup has them turned.
    out.push_back({cp.toUtf8(std::string(oldPath)), cp.toUtf8(newText), entryKind(newText, cp),
                   foundAt(ws, fs, slashes(newText))});
  }
  return out;
}

std::vector<ReportEntry> allEntries(const Workspace& ws, FileSystem& fs) {
  const CodePage& cp = ws.codePage();
  std::vector<const PathEntry*> entries;
  for (const PathEntry& e : ws.paths.entries)
    if (!e.empty) entries.push_back(&e);
  // Orders the entries by their number, not by their place in the table, which a replacement
  // re-sorts. Sorting pointers leaves the workspace's own table untouched.
  std::sort(entries.begin(), entries.end(), [](const PathEntry* a, const PathEntry* b) { return a->number < b->number; });
  std::vector<ReportEntry> out;
  // The new path stays empty, since nothing was replaced; renderHtml leaves that column out of a
  // check report.
  for (const PathEntry* e : entries) out.push_back({cp.toUtf8(e->path), {}, entryKind(e->path, cp), foundAt(ws, fs, e->path)});
  return out;
}

std::vector<ReportSqlChange> changedSql(const Workspace& ws, const ProjectChanges& changes) {
  std::vector<ReportSqlChange> out;
  for (const SqlObjectChange& c : changes.sqlObjects)
    out.push_back({ws.codePage().toUtf8(c.query.oldText), ws.codePage().toUtf8(c.query.newText)});
  return out;
}

// Builds the page in one string: heading, summary table, then a section for each project. The
// texts in the report must already be UTF-8, as the page declares. The check flag drops columns in
// several places, so header, rows and totals have to be changed together.
std::string renderHtml(const RunReport& report) {
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Tamrel: отчёт";
  if (report.dryRun) h += " пробного запуска";
  h += "</title>\n<style>";
  h += kStyle;
  h += "</style>\n</head>\n<body>\n<h1>Отчёт Tamrel</h1>\n";
  // The window's report is of no run: no command line and no journal to name.
  if (report.window) {
    h += "<p>Изменения открытого проекта, которые запишет сохранение.</p>\n";
  } else {
    h += "<p>Команда: <code>" + escape(report.command) + "</code></p>\n";
    // The order of these tests matters: a dry run is named as such even if it has a run number,
    // and a check without a number gets no remark about the journal.
    if (report.dryRun)
      h += "<p class=\"dry\">Пробный запуск (--dry-run): ничего не записано и не скопировано; "
           "отчёт говорит, что сделал бы запуск.</p>\n";
    else if (!report.runId.empty())
      h += "<p>Запуск <code>" + escape(report.runId) + "</code> записан в журнал (отменить: <code>tamrel-cli undo " +
           escape(report.runId) + "</code>).</p>\n";
    else if (!report.check)
      h += "<p>Запуск не записан в журнал.</p>\n";
  }

  int entries = 0, missing = 0, copies = 0;
  h += "<h2>Итог</h2>\n<table>\n<tr><th>Проект</th><th>" +
       std::string(report.check ? "Путей" : "Путей изменено") + "</th><th>" +
       std::string(report.check ? "Нет файла" : "Нет на новом месте") + "</th>";
  // A check report has three columns and the others six; the rows and the totals below follow the
  // same test.
  if (!report.check) h += "<th>Ячеек SQL</th><th>Скопировано файлов</th><th>Итог</th>";
  h += "</tr>\n";
  for (std::size_t i = 0; i < report.projects.size(); ++i) {
    const ReportProject& p = report.projects[i];
    const int m = missingOf(p);
    entries += static_cast<int>(p.entries.size());
    missing += m;
    copies += static_cast<int>(p.copies.size());
    // The link uses the project's position, from 1, and the section heading below builds the same
    // "p1", "p2" and so on. Two projects with equal names therefore still lead to their own
    // sections.
    h += "<tr><td><a href=\"#p" + std::to_string(i + 1) + "\">" + escape(p.name) + "</a></td><td class=\"num\">" +
         std::to_string(p.entries.size()) + "</td><td class=\"num" + std::string(m ? " missing" : "") + "\">" +
         std::to_string(m) + "</td>";
    if (!report.check)
      h += "<td class=\"num\">" + std::to_string(p.sql.size()) + "</td><td class=\"num\">" +
           std::to_string(p.copies.size()) + "</td>" + cell(p.state, p.refused ? "refused" : nullptr);
    h += "</tr>\n";
  }
  // The totals come last because the loop above adds them up. The SQL and outcome columns have no
  // total, so their cells are written empty to keep the row aligned.
  h += "<tr><th>Всего: " + std::to_string(report.projects.size()) + "</th><th class=\"num\">" +
       std::to_string(entries) + "</th><th class=\"num\">" + std::to_string(missing) + "</th>";
  if (!report.check) h += "<th></th><th class=\"num\">" + std::to_string(copies) + "</th><th></th>";
  h += "</tr>\n</table>\n";

  for (std::size_t i = 0; i < report.projects.size(); ++i) {
    const ReportProject& p = report.projects[i];
    h += "<h2 id=\"p" + std::to_string(i + 1) + "\">" + escape(p.name) + "</h2>\n";
    if (!report.check) h += "<p>Итог: " + escape(p.state) + "</p>\n";
    if (!p.entries.empty()) {
      h += report.check ? "<h3>Пути</h3>\n<table>\n<tr><th>Путь</th><th>Вид</th><th>Файл</th></tr>\n"
                        : "<h3>Изменённые пути</h3>\n<table>\n<tr><th>Было</th><th>Стало</th><th>Вид</th>"
                          "<th>На новом месте</th></tr>\n";
      for (const ReportEntry& e : p.entries) {
        h += "<tr>" + cell(e.oldPath, "path");
        if (!report.check) h += cell(e.newPath, "path");
        h += cell(e.kind) + cell(e.found ? "есть" : "нет", e.found ? "found" : "missing") + "</tr>\n";
      }
      h += "</table>\n";
    } else if (!report.check) {
      h += "<p>Пути не изменены.</p>\n";
    }
    if (!p.sql.empty()) {
      h += "<h3>Изменённые объекты SQL</h3>\n<table>\n<tr><th>Было</th><th>Стало</th></tr>\n";
      for (const ReportSqlChange& s : p.sql) h += "<tr>" + cell(s.oldQuery, "path") + cell(s.newQuery, "path") + "</tr>\n";
      h += "</table>\n";
    }
    if (!p.copies.empty()) {
      h += "<h3>Скопированные файлы</h3>\n<table>\n<tr><th>Откуда</th><th>Куда</th><th>Размер</th></tr>\n";
      for (const ReportCopy& c : p.copies)
        h += "<tr>" + cell(c.source, "path") + cell(c.destination, "path") + "<td class=\"num\">" + sizeText(c.size) +
             "</td></tr>\n";
      h += "</table>\n";
    }
    if (!p.backups.empty()) {
      h += "<h3>Резервные копии</h3>\n<ul>\n";
      for (const std::string& b : p.backups) h += "<li><code>" + escape(b) + "</code></li>\n";
      h += "</ul>\n";
    }
    if (!p.said.empty()) {
      h += "<h3>Сообщения</h3>\n<ul>\n";
      // The colour depends on the project, not the message: once a project is refused, each of its
      // messages is marked.
      for (const std::string& s : p.said) h += "<li" + std::string(p.refused ? " class=\"refused\"" : "") + ">" + escape(s) + "</li>\n";
      h += "</ul>\n";
    }
  }
  h += "</body>\n</html>\n";
  return h;
}

}  // namespace tamrel
