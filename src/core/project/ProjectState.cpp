// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectState.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tamrel {

namespace {
// The multiply-rotate hash of xxHash64: four independent lanes over 32 bytes at a time, so a
// whole project is hashed at several bytes per cycle, with xxHash's mixing of every input bit
// into the result. Enough to tell, within one run, that a file changed; not a defence against
// forgery.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;

// Copied with memcpy because p may have any alignment; the value follows the machine's byte order.
std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint64_t round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kP2;
  return std::rotl(acc, 31) * kP1;
}
std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ round(0, lane)) * kP1 + kP4; }
}  // namespace

// Between calls the tail holds fewer than 32 bytes, so the cuts between pieces do not affect the
// result. With 20 bytes waiting, a piece of 50 gives 12 to complete a stripe, then one whole
// stripe, and leaves 6 in the tail.
void ContentHasher::add(std::string_view piece) {
  m_total += piece.size();
  const char* p = piece.data();
  const char* const end = p + piece.size();
  auto stripe = [&](const char* at) {
    // The lanes have no initial values in the class; they are set when the first stripe arrives,
    // and finish reads them only if m_started is set.
    if (!m_started) {
      m_lanes[0] = kP1 + kP2;
      m_lanes[1] = kP2;
      m_lanes[2] = 0;
      m_lanes[3] = 0 - kP1;
      m_started = true;
    }
    m_lanes[0] = round(m_lanes[0], load64(at));
    m_lanes[1] = round(m_lanes[1], load64(at + 8));
    m_lanes[2] = round(m_lanes[2], load64(at + 16));
    m_lanes[3] = round(m_lanes[3], load64(at + 24));
  };
  if (m_tailSize > 0) {
    const std::size_t take = std::min<std::size_t>(32 - m_tailSize, static_cast<std::size_t>(end - p));
    std::memcpy(m_tail + m_tailSize, p, take);
    m_tailSize += take;
    p += take;
    // Without this return the code below would set the tail size to zero and lose the gathered
    // bytes.
    if (m_tailSize < 32) return;
    stripe(m_tail);
    m_tailSize = 0;
  }
  for (; end - p >= 32; p += 32) stripe(p);
  std::memcpy(m_tail, p, static_cast<std::size_t>(end - p));
  m_tailSize = static_cast<std::size_t>(end - p);
}

// Works on copies of the state, so more pieces may be added afterwards and finish called again.
std::uint64_t ContentHasher::finish() const {
  std::uint64_t h;
  if (m_started) {
    const std::uint64_t v1 = m_lanes[0], v2 = m_lanes[1], v3 = m_lanes[2], v4 = m_lanes[3];
    h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
    h = merge(merge(merge(merge(h, v1), v2), v3), v4);
  } else {
    // Fewer than 32 bytes came in all, so everything is still in the tail.
    h = kP5;
  }
  h += m_total;
  const char* p = m_tail;
  const char* const end = m_tail + m_tailSize;
  // The tail is used up in steps of 8, 4 and 1: 31 bytes go as three eights, one four and three
  // single bytes.
  for (; end - p >= 8; p += 8) h = std::rotl(h ^ round(0, load64(p)), 27) * kP1 + kP4;
  if (end - p >= 4) {
    h = std::rotl(h ^ (static_cast<std::uint64_t>(load32(p)) * kP1), 23) * kP2 + kP3;
    p += 4;
  }
  for (; p < end; ++p) h = std::rotl(h ^ (static_cast<std::uint64_t>(static_cast<unsigned char>(*p)) * kP5), 11) * kP1;
  // The shifts bring high bits down into the low ones, which multiplication alone cannot do.
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

std::uint64_t contentHash(std::string_view bytes) {
  ContentHasher hasher;
  hasher.add(bytes);
  return hasher.finish();
}

}  // namespace tamrel
