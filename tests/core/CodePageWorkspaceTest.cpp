// SPDX-License-Identifier: GPL-3.0-or-later
// Two workspaces in two code pages at once: each opens, replaces, sorts and writes a project
// as it does alone, so no code page leaks from one workspace into the other.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Scripted.h"
#include "text/CodePages.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

// 0xDF is "Я" and 0xFF its small "я" in Windows-1251; in Windows-1252 they are "ß", which
// has no capital there, and "ÿ", whose capital is 0x9F. So the bytes case, key and order
// differently in the two.
const std::vector<std::string> kPaths = {
    "d/\xFF" "c.shp", "d/\xDF" "a.shp", "D/\xFF" "b.shp", "e/x\xFF.dbf", "e/x\x9F.dbf", "f/\xDF\xFF.shp",
};

// What one run leaves: the table in its order with the marks, the tree's keys and texts,
// and the project's new text.
struct RunResult {
  std::string table, tree, text;
  int changed = 0;
  bool operator==(const RunResult&) const = default;
};

RunResult openReplaceWrite(const std::string& project, const CodePage& codePage) {
  Harness h;
  h.ws.setCodePage(codePage);
  RunResult r;
  if (!h.ws.openSequence(project, true)) return r;
  // The whole project's replacement of "d/Я" (Windows-1251) or "d/ß" (Windows-1252).
  ReplaceRequest request = test::nodeRequest(h.ws, 2, "n/", true);
  request.oldPath = "d/\xDF";
  h.ws.replace(request);
  r.changed = h.ws.lastReport.changedEntries;
  for (const PathEntry& e : h.ws.paths.entries) r.table += e.path + (e.changed ? "*" : "") + "\n";
  for (int i = 1; i <= h.ws.tree.count(); ++i) r.tree += h.ws.tree.node(i).key + "=" + h.ws.tree.node(i).text + "\n";
  r.text = h.ws.ArrayToFile(h.ws.platform().fileSystem.readFile(project));
  return r;
}

TEST(CodePageWorkspaces, TwoCodePagesInTwoThreadsGiveTheirOwnResults) {
  TempDir dir;
  const std::string project = dir.write("p.apr", test::projectWithPaths(kPaths));
  const RunResult alone1251 = openReplaceWrite(project, kWindows1251);
  const RunResult alone1252 = openReplaceWrite(project, kWindows1252);

  // Alone, each is its code page's: Windows-1251 finds "d/Я" in "d/я…" and "D/я…" too, and
  // keys "d/" and "D/" as one directory; Windows-1252 finds "d/ß" only in "d/ßa.shp".
  EXPECT_EQ(alone1251.changed, 3);
  EXPECT_EQ(alone1252.changed, 1);
  // Sorted ignoring case, "xя" follows "xџ" in Windows-1251 (Я U+042F after Џ U+040F); in
  // Windows-1252 "xÿ" and "xŸ" are one text and keep their file order.
  EXPECT_LT(alone1251.table.find("e/x\x9F.dbf"), alone1251.table.find("e/x\xFF.dbf"));
  EXPECT_LT(alone1252.table.find("e/x\xFF.dbf"), alone1252.table.find("e/x\x9F.dbf"));
  EXPECT_NE(alone1252.text.find("\"n/a.shp\""), std::string::npos);
  EXPECT_NE(alone1252.text.find("\"d/\xFF" "c.shp\""), std::string::npos);
  EXPECT_NE(alone1251.text.find("\"n/c.shp\""), std::string::npos);
  ASSERT_FALSE(alone1251 == alone1252);

  // At once, many times over: every run in either thread is its own code page's.
  std::atomic<int> wrong1251{0}, wrong1252{0};
  constexpr int kRounds = 40;
  std::thread a([&] {
    for (int i = 0; i < kRounds; ++i)
      if (!(openReplaceWrite(project, kWindows1251) == alone1251)) ++wrong1251;
  });
  std::thread b([&] {
    for (int i = 0; i < kRounds; ++i)
      if (!(openReplaceWrite(project, kWindows1252) == alone1252)) ++wrong1252;
  });
  a.join();
  b.join();
  EXPECT_EQ(wrong1251.load(), 0);
  EXPECT_EQ(wrong1252.load(), 0);
}

}  // namespace
}  // namespace tamrel
