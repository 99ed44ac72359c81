// SPDX-License-Identifier: GPL-3.0-or-later
// Every help text of tamrel-cli in one table, so that a command's page, its usage line in the
// overview and the options it reads are compared in one place when one of them changes.
#include "Help.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace tamrel::cli {

namespace {

// One row of a page's Options: list. Both pointers are read as null-terminated strings when
// commandHelp builds a page, so neither may be null. The rows hold string literals, which live as
// long as the program, so copying an OptionLine into several pages copies two pointers and no
// text.
struct OptionLine {
  // The label is measured in bytes when the text column is aligned, so it stays plain ASCII. Up to
  // 19 characters fit before the column at 22, since two more go to the indent.
  const char* option;  // as written on the command line, with its value's name
  // An inner line break carries no indent of its own, because commandHelp adds the 22 spaces after
  // it. The text must not end in a line break: that would leave a line of bare spaces before the
  // next option.
  const char* text;    // one line; a longer text goes on with an indented line
};

// The parts of one command's help, in the order commandHelp joins them. The fields differ in which
// line breaks and indents they bring along and which the join supplies, so a new page has to
// follow the same split or its blank lines and margins come out different from the others.
struct CommandPage {
  // Compared whole and with letter case, so "sql" and "sql-replace" stay apart. Each page needs a
  // name of its own, since the search stops at the first match.
  const char* command;
  // commandHelp indents only the first line. Further lines carry their leading spaces in the
  // literal: two for another form of the command, more for a line that continues the one above.
  // There is no line break at the end.
  const char* usage;    // the lines after "Usage:", each indented by two spaces
  // Printed flush left exactly as broken here, with no line break at the end, since commandHelp
  // appends the blank line that follows.
  const char* purpose;  // what the command does, a sentence or two
  // Printed in the order given here. A vector because pages have from no options to many, which is
  // also why the table cannot be a compile-time constant.
  std::vector<OptionLine> options;
  // Unlike usage and purpose, this brings its own indents and ends in a line break. commandHelp
  // adds just one more, which becomes the blank line before "Example:".
  const char* exitStatus;  // the lines after "Exit status:"
  // A single command line without indent or line break, as commandHelp supplies both.
  const char* example;
};

// The options that several commands share are described once.
constexpr OptionLine kJobs{"-j N", "N workers at once (default: the number of processors); the output is\n"
                                   "the same for every N, each project's lines together, in argument order"};
// find uses the mapping in both directions. The drive is mounted for lookups, and outside Windows
// a directory found below DIR is written back as a path on the drive: with z:=/mnt/z,
// /mnt/z/gis/roads loses the seven characters "/mnt/z/" and becomes gis/roads on that drive. When
// several DIRs contain the directory, the longest wins.
constexpr OptionLine kDrive{"--drive c:=DIR", "paths on drive c: are looked up under DIR (repeatable)"};
// The code page numbers are spelled out again in overviewHelp, so a change to the list has to be
// made in both texts.
constexpr OptionLine kCodePage{"--codepage N", "the projects' code page: 1250, 1251 (the default), 1252, 1253, 1254,\n"
                                               "1257 or 866; the arguments are converted to it"};
// find proposes no rule for a missing extension whose path begins with a variable. It lists the
// path with the place looked in, or says that the variable has no value, because there the value
// is what has to be mended.
constexpr OptionLine kVar{"--var NAME=DIR", "a path beginning with $NAME is looked up in DIR (repeatable); without\n"
                                          "it, in the environment's NAME. The project keeps $NAME as written"};
// Shared by replace and find. In find it also decides whether missing extensions are searched for
// at all: without it, those not named by a variable are only counted, and the count goes into the
// output as a comment.
constexpr OptionLine kExtensions{"--extensions", "the extension entries (.avx) change too, and the project header's\n"
                                                 "list of them with them"};
// For the commands that save projects from their arguments. undo has a row of its own for the same
// option, since it describes taking a run back and not changed lines, so an edit here does not
// reach that page.
constexpr OptionLine kDryRun{"--dry-run", "shows the lines that would change, the copies and the counts; writes,\n"
                                          "copies and creates nothing; exits as the real run would"};
constexpr OptionLine kYes{"--yes", "answers Yes to every question (create a directory, overwrite a file)"};
constexpr OptionLine kOutput{"-o OUT", "saves the one project to OUT; the project itself stays as it was"};
// find acts on this while it is still reading its arguments, so the journal is already off before
// the first project is opened.
constexpr OptionLine kNoJournal{"--no-journal", "records nothing in the journal of runs (tamrel-cli journal, undo)"};
// The pages that list this row are check, rewrite, replace, sql-replace and find. overviewHelp
// names the same commands in its own words, so adding the option to another command means changing
// both.
constexpr OptionLine kReport{"--report FILE", "writes a report of the run to FILE (one HTML file: a summary table, per\n"
                                              "project the paths changed, files copied, backups, refusals)"};
// Backslashes are doubled for C++, so the label prints as --share Z:=\\SRV\S. That is 18
// characters, the longest label in the table; with the indent it reaches 20 and leaves two spaces
// before the text column.
constexpr OptionLine kShare{"--share Z:=\\\\SRV\\S", "drive Z: and the share \\\\SRV\\S are one place: either spelling is found,\n"
                                                 "replaced and converted as the other (repeatable)"};
// In find, once this is read, whatever follows goes to the project list, so a project file called
// -old.apr can be named after it. A lone "-" counts as a project name even without it.
constexpr OptionLine kEnd{"--", "what follows is no option, even when it starts with -"};

// Shared by rewrite, replace and sql-replace. overviewHelp holds its own copy with slightly
// different wording, so a change in the meaning of a status must be made there too.
constexpr const char* kSaveStatus =
    "  0  done, nothing reported\n"
    "  1  done, with a warning on stderr: written, or nothing needed writing (the project\n"
    "     already held the new text)\n"
    "  2  wrong arguments, nothing done\n"
    "  3  at least one project was refused or failed and was not written (the others may\n"
    "     have been), or stdout could not take the output\n";

// The table is built at the first call and kept until the program ends, so the reference and the
// pointers in it stay valid. The size 9 is written here and at the table, and must match the
// number of pages: one page too many does not compile, while one too few compiles and leaves a
// last entry with null pointers, which the name comparison in commandHelp would then read.
const std::array<CommandPage, 9>& pages() {
  static const std::array<CommandPage, 9> table = {{
      {"list",
       "tamrel-cli list [--full] [--raw] [-j N] [--drive c:=DIR] PROJECT|DIR...",
       "Prints the export listing of each project: its directories and data paths in the\n"
       "order of the window's tree.",
       {{"--full", "the full table: directory, file, full path, file type and whether it exists"},
        {"--raw", "the export file's bytes (the project's code page, CR LF) instead of UTF-8"},
        kJobs, kDrive, kVar, kCodePage},
       "  0  listed, nothing reported\n"
       "  1  listed, with a warning on stderr (a damaged line, a directory without projects)\n"
       "  2  wrong arguments, nothing done\n"
       "  3  a project could not be read (the others were listed), or stdout could not take\n"
       "     the output\n",
       "tamrel-cli list --full roads.apr"},
      {"sql",
       "tamrel-cli sql [--raw] PROJECT",
       "Prints the SQL table objects of one project, one line each in file order: the\n"
       "object's columns separated by tabs.",
       {{"--raw", "the bytes as the project holds them (its code page, CR LF) instead of UTF-8"}, kVar, kCodePage},
       "  0  printed, nothing reported\n"
       "  1  printed, with a warning on stderr\n"
       "  2  wrong arguments (no project, or more than one), nothing done\n"
       "  3  the project could not be read, or stdout could not take the output\n",
       "tamrel-cli sql survey.apr"},
      {"check",
       "tamrel-cli check [--missing] [--format text|tsv|json] [-j N] [--drive c:=DIR] PROJECT|DIR...",
       "One line per Path: entry (project, entry number, path as written, the file it\n"
       "names here, found or missing, and its kind: data, directory or extension), a\n"
       "summary per project and in total. An entry whose variable has no value is said.",
       {{"--missing", "prints only the entries whose data file is missing"},
        {"--format F", "text (the default), tsv (one header line, tab-separated) or json"},
        kReport, kShare, kJobs, kDrive, kVar, kCodePage, kEnd},
       "  0  every entry checked and found\n"
       "  1  some entry is missing or its variable has no value, or a warning on stderr\n"
       "  2  wrong arguments, nothing done\n"
       "  3  a project could not be read (the others were checked), or stdout could not\n"
       "     take the output\n",
       "tamrel-cli check --missing --drive z:=/mnt/z archive/"},
      {"rewrite",
       "tamrel-cli rewrite [--yes] [-o OUT] [--dry-run] [-j N] [--drive c:=DIR] PROJECT|DIR...",
       "Opens each project and saves it again as the window's Save does, with its .old\n"
       "backup beside it.",
       {kYes, kOutput, kDryRun, kReport, kNoJournal, kJobs, kDrive, kVar, kCodePage, kEnd},
       kSaveStatus,
       "tamrel-cli rewrite --dry-run archive/"},
      {"replace",
       "tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
       "                     [--yes] [-o OUT] [--dry-run] [-j N] [--drive c:=DIR] OLD NEW PROJECT|DIR...\n"
       "  tamrel-cli replace --map FILE [--prefix] [--extensions] [--copy] [--overwrite] [--dry-run] PROJECT|DIR...\n"
       "  tamrel-cli replace --share Z:=\\\\SRV\\S... --to-unc|--to-drive [--dry-run] PROJECT|DIR...\n"
       "  tamrel-cli replace --to-var NAME=DIR... [--share Z:=\\\\SRV\\S...] [--dry-run] PROJECT|DIR...",
       "Replaces OLD by NEW in the data paths of each project, as the window's \"Заменить\"\n"
       "does, and saves the project with its .old backup. A project where nothing was\n"
       "replaced is not written; over several projects, one that nothing touches is left\n"
       "as it is, and the run fails only when nothing was replaced in any.",
       {{"--whole-project", "OLD anywhere in every path of the project (the default)"},
        {"--dir", "OLD is one directory of the project; only its files' paths change"},
        {"--file", "OLD is one data file (directory and name); only its entries change"},
        {"--same-names", "with --file, the files beside it of the same base name change too"},
        {"--copy", "copies each data file and its family (.shp, .shx, .dbf...) to the new place"},
        {"--overwrite", "with --copy, overwrites files already at the new place"},
        {"--map FILE", "OLD<TAB>NEW lines (UTF-8; blank lines and # comments) applied in one run:\n"
                       "text rules over each whole path, the longest OLD first, each path\n"
                       "changed by one rule at most"},
        {"--prefix", "with --map: OLD only at the start of a path (case and \\ or / ignored)"},
        {"--to-unc", "writes every path on a drive of a --share as that share (no OLD, NEW)"},
        {"--to-drive", "writes every path on a share of a --share as its drive (no OLD, NEW)"},
        {"--to-var NAME=DIR", "writes every path under DIR (in either spelling of a --share) as\n"
                              "$NAME/..., the rest of it kept (repeatable; no OLD, NEW); DIR is\n"
                              "$NAME's value for the run's lookups unless --var gives one"},
        kShare,
        kExtensions, kYes, kOutput, kDryRun, kReport, kNoJournal, kJobs, kDrive, kVar, kCodePage, kEnd},
       kSaveStatus,
       "tamrel-cli replace --dry-run z:/gis/ /srv/gis/ archive/"},
      {"sql-replace",
       "tamrel-cli sql-replace [--yes] [-o OUT] [--dry-run] [-j N] [--drive c:=DIR] FIND REPLACE PROJECT|DIR...",
       "Replaces FIND by REPLACE in every cell of the SQL table objects of each project and\n"
       "saves it with its .old backup. A project where nothing was replaced is not written.",
       {kYes, kOutput, kDryRun, kReport, kNoJournal, kJobs, kDrive, kVar, kCodePage, kEnd},
       kSaveStatus,
       "tamrel-cli sql-replace OLDSERVER NEWSERVER archive/"},
      {"find",
       "tamrel-cli find --search DIR [--search DIR...] [--depth N] [--apply] [--extensions] [-j N]\n"
       "                  [--drive c:=DIR] PROJECT|DIR...",
       "Looks for the missing data files and directories of each project below the search\n"
       "directories and prints rules for replace --map (OLD<TAB>NEW); unsure places, and\n"
       "rules that would send some entry where nothing is, as # comments.",
       {{"--search DIR", "a directory to look in (repeatable; at least one)"},
        {"--depth N", "levels of subdirectories searched below each DIR (default 10; 0: its\n"
                      "own files only)"},
        {"--apply", "makes the rules it prints in each project, as replace --map does, and saves\n"
                    "it with its .old backup"},
        kExtensions, kReport, kNoJournal, kJobs, kDrive, kVar, kCodePage, kEnd},
       "  0  a place found for every missing directory\n"
       "  1  some directory has no place or several, or --apply had nothing to apply\n"
       "  2  wrong arguments, or no search directory could be read; nothing done\n"
       "  3  a project could not be read, or with --apply was not written\n",
       "tamrel-cli find --search /srv/gis old.apr > rules.txt"},
      {"journal",
       "tamrel-cli journal",
       "Lists the runs of the journal, oldest first, one line each: its id, its time (UTC),\n"
       "the projects it wrote and the files it copied, whether it is in effect or was taken\n"
       "back, and its command line. Every command that writes projects records its run\n"
       "(unless --no-journal or --dry-run): the bytes each project had before, the hash of\n"
       "what was written, the files copied. The journal is kept in $XDG_STATE_HOME/tamrel/\n"
       "journal (~/.local/state/tamrel/journal; on Windows %LOCALAPPDATA%\\Tamrel\\journal)\n"
       "and holds at most 512 MB (TAMREL_JOURNAL_LIMIT=BYTES): the oldest runs go first.",
       {},
       "  0  listed\n"
       "  2  wrong arguments\n"
       "  3  the journal could not be read, or stdout could not take the output\n",
       "tamrel-cli journal"},
      {"undo",
       "tamrel-cli undo [--remove-copies] [--dry-run] [-j N] [RUN]",
       "Takes back a run of the journal (default: the last one in effect that is no undo):\n"
       "every project whose bytes are still exactly what the run wrote gets its bytes from\n"
       "before the run, through the ordinary save (lock, check, .old backup); a project\n"
       "changed since is said and left. The undo is itself a run of the journal: undo with\n"
       "its id takes it back.",
       {{"--remove-copies", "also deletes the files the run copied, where the copy and its source\n"
                            "both still hold the bytes copied (a copy whose source is gone stays)"},
        {"--dry-run", "says what the undo would do; changes and records nothing"},
        kNoJournal, kJobs},
       "  0  every project restored (or already as before the run)\n"
       "  1  done, with a warning on stderr (a copy left)\n"
       "  2  wrong arguments, nothing done\n"
       "  3  no such run, or some project was changed since and left as it is\n",
       "tamrel-cli undo --remove-copies"},
  }};
  // Handed out by reference to const, so a lookup copies no pages and callers cannot alter the
  // shared table.
  return table;
}

}  // namespace

// The text is written by hand and not assembled from pages(), with shorter usage lines that leave
// out some options. A new command, or a changed option that appears here, therefore needs an edit
// in both places.
std::string_view overviewHelp() {
  static constexpr std::string_view kOverview =
      "Usage:\n"
      "  tamrel-cli list [--full] [--raw] PROJECT|DIR...\n"
      "  tamrel-cli sql [--raw] PROJECT\n"
      "  tamrel-cli check [--missing] [--format text|tsv|json] PROJECT|DIR...\n"
      "  tamrel-cli rewrite [--yes] [-o OUT] [--dry-run] PROJECT|DIR...\n"
      "  tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
      "                     [--yes] [--dry-run] [-o OUT] OLD NEW PROJECT|DIR...\n"
      "  tamrel-cli replace --map FILE [--prefix] [--copy] [--overwrite] [--dry-run] PROJECT|DIR...\n"
      "  tamrel-cli replace --share Z:=\\\\SRV\\S... --to-unc|--to-drive PROJECT|DIR...\n"
      "  tamrel-cli replace --to-var NAME=DIR... PROJECT|DIR...\n"
      "  tamrel-cli sql-replace [--yes] [-o OUT] [--dry-run] FIND REPLACE PROJECT|DIR...\n"
      "  tamrel-cli find --search DIR [--search DIR...] [--depth N] [--apply] PROJECT|DIR...\n"
      "  tamrel-cli journal                the runs that wrote projects, oldest first\n"
      "  tamrel-cli undo [--remove-copies] [--dry-run] [RUN]   takes a run back (default: the last)\n"
      "  tamrel-cli COMMAND --help     every option of COMMAND, its exit statuses, an example\n"
      "  tamrel-cli --version\n"
      "\n"
      "A directory stands for every *.apr below it (any letter case), in name order.\n"
      "-j N          projects done by N workers at once (default: the number of processors);\n"
      "              the output is the same for every N, in the order of the arguments\n"
      "--drive c:=/mnt/c   paths on drive c: are looked up under /mnt/c (repeatable)\n"
      "--var NAME=DIR      a path beginning with $NAME is looked up in DIR (repeatable; else the\n"
      "                    environment's NAME); the project keeps $NAME as written\n"
      "--dry-run     shows the lines that would change, the copies and the counts; writes nothing\n"
      "--map FILE    OLD<TAB>NEW lines (UTF-8; blank lines and # comments), longest OLD first,\n"
      "              each path changed by one rule at most; --prefix: OLD only at the start\n"
      "--raw         list and sql print the export file's bytes (the project's code page, CR LF)\n"
      "              instead of UTF-8 text\n"
      "--lang en, before the command, prints the program's messages in English; --codepage,\n"
      "--var and --drive may come before the command too.\n"
      "--codepage N (every command) reads and writes the projects in code page N: 1250, 1251\n"
      "(the default), 1252, 1253, 1254, 1257 or 866; the arguments are converted to it.\n"
      "--yes answers Yes to every question (create a directory, overwrite a file).\n"
      "A replacement that changes nothing is not saved. A project named twice is done once.\n"
      "--report FILE.html  check, rewrite, replace, sql-replace and find --apply write a report\n"
      "              of the run (one HTML file) to hand over\n"
      "Every run that writes projects is recorded in the journal (--no-journal: not), at most\n"
      "512 MB (TAMREL_JOURNAL_LIMIT=BYTES), the oldest runs dropped first.\n"
      "\n"
      "Exit status:\n"
      "  0  done, nothing reported\n"
      "  1  done, with a warning on stderr: written, or nothing needed writing (the project\n"
      "     already held the new text)\n"
      "  2  wrong arguments, nothing done\n"
      "  3  at least one project was refused or failed and was not written\n"
      "     (the others may have been), or stdout could not take the output\n"
      "check: 1 when any entry is missing or its variable has no value.\n"
      "\n"
      "Example:\n"
      "  tamrel-cli replace --dry-run z:/gis/ /srv/gis/ archive/\n";
  // The view points at a string literal, so it remains valid after the return and the caller has
  // nothing to free. The text already ends in a line break.
  return kOverview;
}

// Builds the page afresh on each call and returns it as a string the caller owns. A name that is
// not in the table gives nullopt, which lets the caller tell an unknown command from a page.
std::optional<std::string> commandHelp(std::string_view command) {
  for (const CommandPage& page : pages()) {
    // The string_view on the left makes this a comparison of characters; two plain char pointers
    // would be compared by address.
    if (command != page.command) continue;
    // The option texts' own line breaks go on under the text column.
    constexpr std::size_t kColumn = 22;
    // The first literal is wrapped in std::string because two char pointers cannot be added; from
    // there on each + appends to a string.
    std::string text = std::string("Usage:\n  ") + page.usage + "\n\n" + page.purpose + "\n\nOptions:\n";
    for (const OptionLine& o : page.options) {
      std::string line = std::string("  ") + o.option;
      // Pads the label to column 22: "--depth N" with its indent is 11 characters and gets 11
      // spaces. A label that reaches the column gets one space, so it never touches its text. The
      // comparison has to come before the subtraction, because the sizes are unsigned and a longer
      // label would wrap round to an enormous count.
      line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
      for (const char* c = o.text; *c != '\0'; ++c) {
        line += *c;
        // The indent goes in after the line break has been copied, so the continuation starts
        // under the first line's text. For --depth, "own files only)" lands at column 22, below
        // "levels of".
        if (*c == '\n') line.append(kColumn, ' ');
      }
      // Supplies the line break that the option texts leave off, so each option ends its own line.
      text += line + "\n";
    }
    // The break before "Exit status:" makes a blank line, as the text so far already ends in one.
    // The same holds before "Example:", provided exitStatus ends in a line break.
    text += std::string("\nExit status:\n") + page.exitStatus + "\nExample:\n  " + page.example + "\n";
    return text;
  }
  // Reached only when no page has exactly this name; a shortened name or one in other letter case
  // ends here too.
  return std::nullopt;
}

}  // namespace tamrel::cli
