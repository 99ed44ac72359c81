// The journal's record of a run: read back exactly as written, whatever bytes its paths and
// command hold, refused when cut short; which runs are in effect after undos of undos.
#include <gtest/gtest.h>

#include "journal/Journal.h"

namespace tamrel::journal {
namespace {

// Checks that a run turned into text and parsed again loses nothing, that damaged text is refused
// whole, and that a list of runs yields which still count and which one can be undone next. Runs
// are built in memory, so no journal file is read or written.
TEST(Journal, ARunReadsBackAsWrittenAndATruncatedOneIsRefused) {
  journal::Run run;
  run.id = "20261225-101500-042-beef";
  run.time = "2026-12-25 10:15:00";
  run.command = "tamrel-cli replace 'a\tb' \"c\\d\" --map x\ny";
  run.codePage = 1252;
  run.drives = {{'z', "/mnt/z drive"}};
  run.undoes = "20261224-000000-000-0001";
  // Windows-1251 and Windows-1252 bytes, tabs, line ends and backslashes in paths.
  run.projects = {{"/srv/\xCA\xE0\xF0\xF2\xFB\\ \xE4\xF6\xFC.apr", Digest{10, 0x0123456789abcdefULL},
                   Digest{12, 0xfedcba9876543210ULL}, "/srv/x.old"},
                  {"/tmp/new\tname\r\n.apr", std::nullopt, Digest{0, 0}, ""},
                  {"/tmp/gone.apr", Digest{3, 7}, std::nullopt, ""}};
  run.copies = {{"c:\\old\\r.shp", "d:/new/r.shp", Digest{5, 9}}};
  run.removedCopies = {{"c:/old/s.dbf", "d:/new/s.dbf", Digest{6, 10}}};
  const std::string text = serialize(run);
  const auto back = parse(text);
  ASSERT_TRUE(back);
  // Equal texts alone would miss a field that serialize leaves out, since it would be absent from
  // both; the checks below therefore compare with the run itself.
  EXPECT_EQ(serialize(*back), text);
  EXPECT_EQ(back->projects[0].path, run.projects[0].path);
  EXPECT_EQ(back->projects[1].path, run.projects[1].path);
  // An absent digest must stay distinct from Digest{0, 0}, which the same project has as its
  // written one.
  EXPECT_FALSE(back->projects[1].before);
  EXPECT_FALSE(back->projects[2].written);
  EXPECT_EQ(back->command, run.command);
  EXPECT_EQ(back->drives, run.drives);
  EXPECT_EQ(back->copies[0].digest, (Digest{5, 9}));

  // Losing even the last byte must make the record unreadable.
  for (const std::size_t cut : {text.size() - 1, text.size() - 4, text.size() / 2, std::size_t{5}})
    EXPECT_FALSE(parse(text.substr(0, cut))) << "cut at " << cut;
  EXPECT_FALSE(parse(text + "project\tx\n")) << "a line after the end";
  std::string badDigest = text;
  // The 19 characters are 10, the colon and 16 hex digits; only the last changes, to g, which is
  // no hex digit.
  badDigest.replace(badDigest.find("10:0123456789abcdef"), 19, "10:0123456789abcdeg");
  EXPECT_FALSE(parse(badDigest));
}

TEST(Journal, UndosOfUndosDecideWhichRunsAreInEffect) {
  auto runs = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<journal::Run> out;
    for (const auto& [id, undoes] : list) {
      journal::Run r;
      r.id = id;
      r.undoes = undoes;
      out.push_back(r);
    }
    return out;
  };
  struct Case {
    std::vector<journal::Run> runs;
    std::vector<bool> effect;
    std::optional<std::size_t> last;
  };
  // Read each list from its newest run: in a, u, w, the run w cancels u, so u no longer cancels a.
  // The last undoable run is then a, index 0, because w is itself an undo. An undo of an unknown
  // id cancels nothing.
  const std::vector<Case> cases = {
      {runs({{"a", ""}, {"b", ""}}), {true, true}, 1},
      {runs({{"a", ""}, {"b", ""}, {"u", "b"}}), {true, false, true}, 0},
      {runs({{"a", ""}, {"b", ""}, {"u", "b"}, {"v", "a"}}), {false, false, true, true}, std::nullopt},
      {runs({{"a", ""}, {"u", "a"}, {"w", "u"}}), {true, false, true}, 0},  // the undo taken back: a again
      {runs({{"a", ""}, {"u", "missing"}}), {true, true}, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(inEffect(cases[i].runs), cases[i].effect) << "case " << i;
    EXPECT_EQ(lastUndoable(cases[i].runs), cases[i].last) << "case " << i;
  }
}

TEST(Journal, DigestTextRoundTrips) {
  const Digest d = Digest::of("Path:\t\"c:/x\"\r\n");
  EXPECT_EQ(Digest::parse(d.text()), d);
  // Among these are a missing number, a missing colon, 15 hex digits instead of 16 and a negative
  // number.
  for (const char* bad : {"", ":", "12", "12:", "x:0123456789abcdef", "12:0123456789abcde", "-1:0123456789abcdef"})
    EXPECT_FALSE(Digest::parse(bad)) << bad;
}

}  // namespace
}  // namespace tamrel::journal
