// SPDX-License-Identifier: GPL-3.0-or-later
// The content hash that tells whether a project changed on disk: a file hashed a block at a
// time must give exactly the hash of its whole text, however the blocks fall, or every save
// after an unchanged opening would be refused as "changed".
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "project/ProjectState.h"

namespace tamrel {
namespace {

TEST(ContentHash, PiecesGiveTheHashOfTheWhole) {
  std::mt19937 random(7);
  std::vector<std::string> texts = {"", "a", std::string(31, 'x'), std::string(32, 'y'), std::string(33, 'z'),
                                    std::string(64, 'w')};
  for (int size : {7, 100, 1000, 65536 + 17}) {
    std::string t(static_cast<std::size_t>(size), '\0');
    for (char& c : t) c = static_cast<char>(random());
    texts.push_back(t);
  }
  for (const std::string& text : texts) {
    const std::uint64_t whole = contentHash(text);
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                             std::size_t{4096}}) {
      ContentHasher hasher;
      for (std::size_t at = 0; at < text.size(); at += step) hasher.add(std::string_view(text).substr(at, step));
      EXPECT_EQ(hasher.finish(), whole) << text.size() << " bytes in pieces of " << step;
    }
    // Pieces of every size, empty ones among them.
    ContentHasher hasher;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = random() % 70;
      hasher.add(std::string_view(text).substr(at, n));
      at += n;
    }
    EXPECT_EQ(hasher.finish(), whole) << text.size() << " bytes in uneven pieces";
  }
}

TEST(ContentHash, TellsApartTextsThatDifferInOneByteOrInLength) {
  const std::string base(1000, 'a');
  const std::uint64_t h = contentHash(base);
  for (std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{500}, std::size_t{999}}) {
    std::string changed = base;
    changed[at] = 'b';
    EXPECT_NE(contentHash(changed), h) << "byte " << at;
  }
  EXPECT_NE(contentHash(base + '\0'), h);
  EXPECT_NE(contentHash(base.substr(1)), h);
}

}  // namespace
}  // namespace tamrel
