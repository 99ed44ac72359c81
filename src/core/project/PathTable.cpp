// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/PathTable.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/Prompter.h"
#include "text/CodePage.h"

namespace tamrel {

bool aSort(PathTable& table, int keyCol, bool ignoreCase, const CodePage& codePage, Prompter& prompter) {
  constexpr int lo = 0, hi = 2;
  if (keyCol < lo || keyCol > hi) {
    prompter.ask(Message(MessageId::SortColumnOutOfRange, MessageId::TitleSort).number(keyCol).number(lo).number(hi),
                 Buttons::Ok, Icon::None);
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
        return codePage.compare(a.path, b.path, ignoreCase) > 0;
      }))
    return true;
  if (keyCol == 1 && inOrder([](const PathEntry& a, const PathEntry& b) { return a.number > b.number; }))
    return true;
  if (keyCol == 2 && inOrder([](const PathEntry& a, const PathEntry& b) { return !a.changed && b.changed; }))
    return true;
  // A bubble sort that swaps only strictly greater neighbours leaves equal keys in their
  // order: exactly a stable sort by the same "less".
  if (keyCol == 0) {
    // The sort keys of all entries in one buffer. Every key shares the prefix that all the
    // paths share (mostly a drive and a top directory); the eight bytes after it, read as one
    // big-endian number, settle most comparisons without reaching the buffer. A key that ends
    // early reads as zeros there: where that decides, the shorter key is a prefix of the
    // other and so the smaller, and where it ties, the full comparison follows.
    std::size_t total = 0;
    for (const PathEntry& entry : e) total += entry.path.size();
    std::string arena;
    arena.resize(total);
    std::vector<std::size_t> start(e.size() + 1);
    for (std::size_t i = 0, at = 0; i < e.size(); ++i) {
      start[i] = at;
      codePage.sortKeyInto(e[i].path, ignoreCase, arena.data() + at);
      at += e[i].path.size();
    }
    start[e.size()] = total;
    auto keyOf = [&](std::size_t i) {
      return std::string_view(arena.data() + start[i], start[i + 1] - start[i]);
    };
    std::size_t common = keyOf(0).size();
    for (std::size_t i = 1; i < e.size() && common > 0; ++i) {
      const std::string_view a = keyOf(0), b = keyOf(i);
      const std::size_t n = std::min({common, a.size(), b.size()});
      common = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first -
                                        a.begin());
    }
    struct Item {
      std::uint64_t head;
      std::uint32_t entry;
    };
    std::vector<Item> items(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
      const std::string_view k = keyOf(i);
      std::uint64_t head = 0;
      for (std::size_t b = 0; b < 8; ++b) {
        const std::size_t at = common + b;
        head = head << 8 | (at < k.size() ? static_cast<unsigned char>(k[at]) : 0u);
      }
      items[i] = Item{head, static_cast<std::uint32_t>(i)};
    }
    // Equal keys keep their order through the entry number, as a stable sort keeps them.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.head != b.head) return a.head < b.head;
      const std::string_view x = keyOf(a.entry), y = keyOf(b.entry);
      const std::size_t skip = common + 8;
      const std::string_view xs = x.size() > skip ? x.substr(skip) : std::string_view();
      const std::string_view ys = y.size() > skip ? y.substr(skip) : std::string_view();
      if (const int c = xs.compare(ys); c != 0) return c < 0;
      if (x.size() != y.size()) return x.size() < y.size();
      return a.entry < b.entry;
    });
    std::vector<PathEntry> sorted;
    sorted.reserve(e.size());
    for (const Item& item : items) sorted.push_back(std::move(e[item.entry]));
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
