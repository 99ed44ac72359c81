#include "project/PathTable.h"

#include <algorithm>
#include <numeric>

#include "platform/Prompter.h"
#include "text/CodePage.h"

namespace tamrel {

bool aSort(PathTable& table, int keyCol, bool ignoreCase, Prompter& prompter) {
  constexpr int lo = 0, hi = 2;
  if (keyCol < lo || keyCol > hi) {
    prompter.ask(cp1251::ru("Номер колонки ( ") + std::to_string(keyCol) + " ) < " + std::to_string(lo) +
                     cp1251::ru(" или ") + ">" + std::to_string(hi),
                 "aSort", Buttons::Ok, Icon::None);
    return false;
  }
  auto& e = table.entries;
  // A table already in order stays as it is under a stable sort; the replace command and
  // the writer mostly meet such tables, and a look at each neighbour costs far less.
  auto inOrder = [&](auto greater) {
    for (std::size_t i = 1; i < e.size(); ++i)
      if (greater(e[i - 1], e[i])) return false;
    return true;
  };
  if (keyCol == 0 && inOrder([&](const PathEntry& a, const PathEntry& b) {
        return cp1251::compare(a.path, b.path, ignoreCase) > 0;
      }))
    return true;
  if (keyCol == 1 && inOrder([](const PathEntry& a, const PathEntry& b) { return a.number > b.number; }))
    return true;
  if (keyCol == 2 && inOrder([](const PathEntry& a, const PathEntry& b) { return !a.changed && b.changed; }))
    return true;
  // A bubble sort that swaps only strictly greater neighbours leaves equal keys in their
  // order: exactly a stable sort by the same "less".
  if (keyCol == 0) {
    std::vector<std::string> keys(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) keys[i] = cp1251::sortKey(e[i].path, ignoreCase);
    std::vector<std::size_t> order(e.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<PathEntry> sorted;
    sorted.reserve(e.size());
    for (std::size_t i : order) sorted.push_back(std::move(e[i]));
    e = std::move(sorted);
  } else if (keyCol == 1) {
    std::stable_sort(e.begin(), e.end(), [](const PathEntry& a, const PathEntry& b) { return a.number < b.number; });
  } else {
    // Booleans compared as values: True (-1) is less than False (0).
    std::stable_sort(e.begin(), e.end(), [](const PathEntry& a, const PathEntry& b) { return a.changed && !b.changed; });
  }
  return true;
}

}  // namespace tamrel
