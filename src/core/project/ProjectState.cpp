#include "project/ProjectState.h"

#include <functional>

namespace tamrel {

std::uint64_t contentHash(std::string_view bytes) {
  // The library's string hash (word at a time): enough to tell, within one run, that a file
  // changed; not a defence against forgery.
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(bytes)) ^ (static_cast<std::uint64_t>(bytes.size()) << 1);
}

}  // namespace tamrel
