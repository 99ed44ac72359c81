#include "platform/TemporaryFiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tamrel::temporary {
namespace {

// A fixed table: the handler may neither allocate nor take a lock. A slot is free, being
// filled (its name not yet whole, so the handler leaves it), or live.
enum : int { kFree = 0, kFilling = 1, kLive = 2 };
constexpr int kSlots = 16;

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
Slot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

extern "C" void onTerminatingSignal(int sig) {
  const int savedErrno = errno;
  for (Slot& s : g_slots)
    if (s.state.load() == kLive) ::unlink(s.path);
  // SA_RESETHAND has put back the default action; the signal, blocked while this handler
  // runs, is delivered again once it returns and ends the program as it would have.
  ::raise(sig);
  errno = savedErrno;
}

}  // namespace

int remember(const char* nativePath) {
  const std::size_t length = std::strlen(nativePath);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, nativePath, length + 1);
    g_slots[i].state.store(kLive);
    return i;
  }
  return -1;
}

void forget(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree);
}

void removeOnSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = onTerminatingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace tamrel::temporary
