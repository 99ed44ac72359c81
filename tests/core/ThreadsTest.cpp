// SPDX-License-Identifier: GPL-3.0-or-later
// Workspaces in threads share nothing: eight of them run the whole round (open, a replacement
// that copies the files, an SQL replacement, save, export) on eight projects at once, and
// each ends exactly as the same round run alone. Built with TAMREL_TSAN, ThreadSanitizer
// watches the same run for data races.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "Scripted.h"
#include "platform/TemporaryFiles.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

constexpr int kThreads = 8;

// Everything a round leaves: each file under its directory with its bytes, and every box.
using Outcome = std::map<std::string, std::string>;

// Replaces every occurrence of the temporary directory's name, which differs from run to run.
std::string withoutDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
    text.replace(at, dir.size(), "DIR/");
  return text;
}

// Project k: its own number of data files and SQL objects, so that no two rounds are alike.
Outcome round(int k) {
  TempDir dir;
  Outcome outcome;
  std::vector<std::string> paths;
  for (int f = 0; f <= k; ++f) {
    const std::string stem = "data/layer" + std::to_string(f);
    for (const char* ext : {".shp", ".dbf"}) {
      dir.write(stem + ext, "bytes of " + stem + ext + " in project " + std::to_string(k));
      paths.push_back(stem + ext);
    }
  }
  std::string project = test::projectWithPaths(paths);
  for (int q = 0; q <= k % 3; ++q)
    project += "(SQLtbl." + std::to_string(100 + q) + "\r\n\tQuery:\t\"SELECT a" + std::to_string(q) +
               " FROM t WHERE a = " + std::to_string(k) + "\"\r\n\tConnect:\t\"dsn\"\r\n)\r\n";
  const std::string path = dir.write("p.apr", project);

  Harness h;
  if (!h.ws.openSequence(path, true)) return {{"open", "failed"}};
  auto request = ReplaceRequest::forDirectoryText(h.ws.tree, "data/", "moved/", h.ws.codePage());
  if (!request) return {{"request", "no node"}};
  request->setCopy({true, false});
  h.prompter.answers.push_back(Answer::Yes);  // create moved/
  h.ws.replace(*request);
  outcome["copied"] = std::to_string(h.ws.lastReport.copiedFiles);
  h.ws.replaceSql({"a", "b", SqlReplaceRequest::dataBlock(h.ws.grid)});
  h.prompter.answers.push_back(Answer::Yes);  // save the changes
  h.ws.save();
  for (int index : {0, 1}) {
    h.dialog.choices.push_back(dir.dir() + "listing" + std::to_string(index) + ".txt");
    h.ws.exportList(index);
  }

  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      outcome[std::filesystem::relative(entry.path(), dir.path()).string()] =
          withoutDir(bytes.str(), cp1251::toUtf8(dir.dir()));
    }
  for (std::size_t i = 0; i < h.prompter.asked.size(); ++i)
    outcome["box " + std::to_string(i)] =
        h.prompter.asked[i].title + ": " + withoutDir(h.prompter.asked[i].text, dir.dir());
  return outcome;
}

TEST(Threads, EightWorkspacesInEightThreadsEndAsEachAlone) {
  std::vector<Outcome> alone;
  for (int k = 0; k < kThreads; ++k) alone.push_back(round(k));
  // The rounds did their work: files copied, the project saved with its backup, both listings.
  for (int k = 0; k < kThreads; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(alone[static_cast<std::size_t>(k)].at("copied"), std::to_string(2 * (k + 1)));
    EXPECT_EQ(alone[static_cast<std::size_t>(k)].count("p.old"), 1u);
    EXPECT_EQ(alone[static_cast<std::size_t>(k)].count("listing1.txt"), 1u);
    EXPECT_NE(alone[static_cast<std::size_t>(k)].at("p.apr").find("moved/layer0.shp"), std::string::npos);
    EXPECT_NE(alone[static_cast<std::size_t>(k)].at("p.apr").find("SELECT b0"), std::string::npos);
  }

  std::vector<Outcome> together(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([k, &together] { together[static_cast<std::size_t>(k)] = round(k); });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kThreads; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(together[static_cast<std::size_t>(k)], alone[static_cast<std::size_t>(k)]);
  }
}

// The registry that a terminating signal empties takes any number of files from any number of
// threads, each under a slot of its own, and gives the slots back.
TEST(Threads, TheTemporaryFileRegistryNeverRunsOutOfSlots) {
  constexpr int kPerThread = 12;  // 96 in all: six times the first table
  std::vector<std::vector<int>> slots(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([k, &slots] {
      for (int i = 0; i < kPerThread; ++i)
        slots[static_cast<std::size_t>(k)].push_back(
            temporary::remember(("/nonexistent/tamrel-test-" + std::to_string(k) + "-" + std::to_string(i)).c_str()));
    });
  for (std::thread& t : threads) t.join();
  std::set<int> distinct;
  for (const auto& s : slots)
    for (int slot : s) {
      EXPECT_GE(slot, 0);
      distinct.insert(slot);
    }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (int slot : distinct) temporary::forget(slot);
  // Forgotten slots are taken again before any new table.
  const int again = temporary::remember("/nonexistent/tamrel-test-again");
  EXPECT_GE(again, 0);
  EXPECT_LT(again, kThreads * kPerThread);
  temporary::forget(again);
}

}  // namespace
}  // namespace tamrel
