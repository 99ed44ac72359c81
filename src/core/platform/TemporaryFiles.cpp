// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TemporaryFiles.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace tamrel::temporary {
namespace {

// Tables of slots: the handler may neither allocate nor take a lock. A slot is free, being
// filled (its name not yet whole, so the handler leaves it), or live. When every slot is
// taken (many saves and copies at once in many threads) another table is allocated outside
// the handler and linked after the last; tables are never freed, so the handler can always
// walk the chain.
enum : int { kFree = 0, kFilling = 1, kLive = 2 };
constexpr int kSlots = 16;

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
struct Table {
  Slot slots[kSlots];
  std::atomic<Table*> next{nullptr};
};
Table g_first;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");
static_assert(std::atomic<Table*>::is_always_lock_free, "the signal handler follows the tables' links");

// Holds alive in any thread, and whether a terminating signal has come.
std::atomic<int> g_holds{0};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the ending flag");

constexpr int kTerminating[] = {SIGINT, SIGTERM, SIGHUP};

void terminatingSignals(sigset_t& set) {
  sigemptyset(&set);
  for (int sig : kTerminating) sigaddset(&set, sig);
}

extern "C" void onTerminatingSignal(int sig) {
  const int savedErrno = errno;
  // Once ending is set no holder begins anything; those already under a Hold (in other
  // threads: a holder's own thread blocks these signals) finish their step and go. The
  // creation or rename of each of them is then done and its name remembered or forgotten.
  g_ending.store(true);
  // A holder takes microseconds; one that never ends (stopped by a debugger, or waiting for
  // a lock this very thread held when the signal came) is not waited for past two seconds.
  struct timespec start {}, now {};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (g_holds.load() > 0) {
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 2) break;
  }
  for (Table* t = &g_first; t; t = t->next.load())
    for (Slot& s : t->slots)
      if (s.state.load() == kLive) ::unlink(s.path);
  // The default action back; the signal, blocked while this handler runs, is delivered
  // again once it returns and ends the program as it would have.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = savedErrno;
}

// The slot numbered `slot` across the chain, nullptr past its end.
Slot* slotAt(int slot) {
  if (slot < 0) return nullptr;
  Table* t = &g_first;
  for (int i = slot / kSlots; t && i > 0; --i) t = t->next.load();
  return t ? &t->slots[slot % kSlots] : nullptr;
}

}  // namespace

int remember(const char* nativePath) {
  const std::size_t length = std::strlen(nativePath);
  if (length >= PATH_MAX) return -1;
  int base = 0;
  for (Table* t = &g_first;; base += kSlots) {
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (!t->slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
      std::memcpy(t->slots[i].path, nativePath, length + 1);
      t->slots[i].state.store(kLive);
      return base + i;
    }
    Table* next = t->next.load();
    if (!next) {
      // Without memory for another table the file is only not removed by a signal.
      Table* fresh = new (std::nothrow) Table;
      if (!fresh) return -1;
      if (t->next.compare_exchange_strong(next, fresh)) next = fresh;
      else delete fresh;  // another thread linked one first: `next` is that one
    }
    t = next;
  }
}

void forget(int slot) {
  if (Slot* s = slotAt(slot)) s->state.store(kFree);
}

Hold::Hold() {
  // The signals are blocked in this thread first: a handler run here would wait for this
  // very Hold for ever.
  sigset_t set;
  terminatingSignals(set);
  ::pthread_sigmask(SIG_BLOCK, &set, &m_saved);
  g_holds.fetch_add(1);
}

Hold::~Hold() {
  g_holds.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}

bool Hold::ending() const { return g_ending.load(); }

void removeOnSignals() {
  for (int sig : kTerminating) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = onTerminatingSignal;
    // One handler at a time in a thread: a second signal waits for the first one's end.
    terminatingSignals(sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace tamrel::temporary
