#include "project/ProjectState.h"

namespace tamrel {

std::uint64_t contentHash(std::string_view bytes) {
  // FNV-1a, 64 bits: enough to tell that a file changed, not a defence against forgery.
  std::uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace tamrel
