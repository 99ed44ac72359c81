// SPDX-License-Identifier: GPL-3.0-or-later
// What the status line says after each kind of history event, row by row, and which parts
// are warnings; the window only renders it.
#include <gtest/gtest.h>

#include "workspace/StatusLine.h"
#include "workspace/Workspace.h"

namespace tamrel {
namespace {

// The rows in Russian, "|" between rows, warnings in "!...!".
std::string shown(const std::optional<StatusLine>& line) {
  // Tells "no status line" from a line without rows, which would give an empty text.
  if (!line) return "(nothing)";
  std::string out;
  for (const StatusRow& row : line->rows) {
    if (!out.empty()) out += "|";
    for (std::size_t i = 0; i < row.parts.size(); ++i) {
      // Rows made of sentences are joined with a space, rows of figures with a comma.
      if (i > 0) out += row.sentences ? " " : ", ";
      const std::string text = row.parts[i].text.render(Language::Russian);
      out += row.parts[i].warning ? "!" + text + "!" : text;
    }
  }
  return out;
}

TEST(StatusLine, EachEventSaysWhatItDid) {
  PathTable opened;
  // The two tables differ in this one path, which gives a recorded replacement something to
  // change.
  opened[0] = {"a/x.shp", 0, false, false};
  PathTable replaced = opened;
  replaced[0].path = "b/x.shp";
  const Grid grid;
  struct Case {
    const char* name;
    CommandKind kind;
    // Stored in the history step, apart from the report of the command just run. The undo case has
    // an empty report and still says 4 files, so that figure comes from the step.
    int copiedByStep;
    CommandReport report;
    // A redo needs an undo before it, so the redone cases have 1 in both.
    int undos, redos;  // after recording
    bool recorded;     // false: the command changed nothing
    std::string expected;
  };
  // In the report the first figure is the changed entries, the third the copied files, the fourth
  // those not copied, the fifth the missing files. For {1, 0, 3, 2, 0} the copy row reads 3 of 5,
  // because 3 + 2 files were to be copied, and it becomes a warning because 2 were not. A missing
  // count of 2 is a warning, a count of 0 is plain text.
  const Case cases[] = {
      {"a replacement", CommandKind::Replace, 7, {7, 0, 7, 0, 2}, 0, 0, true,
       "Изменено: 7, !нет файла: 2!|Скопировано: 7"},
      {"every file found", CommandKind::Replace, 0, {3, 0, 0, 0, 0}, 0, 0, true, "Изменено: 3, нет файла: 0|Скопировано: 0"},
      {"files left behind", CommandKind::Replace, 3, {1, 0, 3, 2, 0}, 0, 0, true,
       "Изменено: 1, нет файла: 0|!Скопировано: 3 из 5!"},
      {"a replacement that matched nothing", CommandKind::Replace, 0, {}, 0, 0, false,
       "Изменено: 0, нет файла: 0|Скопировано: 0"},
      {"an SQL edit", CommandKind::SqlEdit, 0, {}, 0, 0, true, "(nothing)"},
      {"an undone replacement with copies", CommandKind::Replace, 4, {}, 1, 0, true,
       "Замена путей отменена.|Файлы остались на диске: 4"},
      {"an undone replacement without copies", CommandKind::Replace, 0, {}, 1, 0, true, "Замена путей отменена."},
      {"a redone replacement with copies", CommandKind::Replace, 4, {}, 1, 1, true,
       "Замена путей повторена.|Файлы заново не копировались."},
      {"an undone SQL edit", CommandKind::SqlSort, 0, {}, 1, 0, true, "Изменение SQL отменено."},
      {"a redone SQL edit", CommandKind::SqlSort, 0, {}, 1, 1, true, "Изменение SQL повторено."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history;
    history.reset(opened, grid);
    // Checked with the case's own report, so figures alone must not produce a line while the
    // history has just been reset.
    EXPECT_EQ(shown(statusLineAfter(history, c.report)), "(nothing)") << "an opening says nothing";
    const HistoryStep step{c.kind, c.copiedByStep};
    if (c.recorded) {
      Grid edited;
      // A replacement changes the path table and keeps the grid; the SQL commands do the reverse.
      // The recorded state therefore differs from the opened one in the part that belongs to the
      // command.
      if (c.kind != CommandKind::Replace) edited.setTextMatrix(0, 0, "edited");
      ASSERT_TRUE(history.record(step, c.kind == CommandKind::Replace ? replaced : opened,
                                 c.kind == CommandKind::Replace ? grid : edited));
    } else {
      // A command without effect is still noted, so that the line can report zeros.
      history.unchanged(step);
    }
    for (int i = 0; i < c.undos; ++i) history.undo();
    for (int i = 0; i < c.redos; ++i) history.redo();
    EXPECT_EQ(shown(statusLineAfter(history, c.report)), c.expected);
  }
}

TEST(StatusLine, TheTooltipSaysItInFull) {
  History history;
  history.reset(PathTable{}, Grid{});
  // No recorded change is needed here: the figures in the tooltip come from the report passed
  // below.
  history.unchanged({CommandKind::Replace, 0});
  const auto line = statusLineAfter(history, {5, 0, 3, 2, 1});
  // Both the line and its detail are optional and are dereferenced next.
  ASSERT_TRUE(line && line->detail);
  // The tooltip's order differs from the report's: the last field, 1, is named second, before the
  // copied 3 and the uncopied 2.
  EXPECT_EQ(line->detail->render(Language::Russian),
            "Изменено записей: 5, нет файла на новом месте: 1, скопировано файлов: 3, не скопировано: 2");
  // The same detail object renders in either language, so the text is not fixed to one when the
  // line is built.
  EXPECT_EQ(line->detail->render(Language::English),
            "Entries changed: 5, no file at the new place: 1, files copied: 3, not copied: 2");
}

}  // namespace
}  // namespace tamrel
