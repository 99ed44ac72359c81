// The progress bar of long reads and writes: shown at start, moved, hidden at the end.
// Implementations repaint at most every few tens of milliseconds, so reporting every line is cheap.
#pragma once

#include <cstdint>

namespace tamrel {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void start(std::int64_t maximum) = 0;
  virtual void set(std::int64_t value) = 0;
  virtual void finish() = 0;
};

class NoProgress final : public Progress {
 public:
  void start(std::int64_t) override {}
  void set(std::int64_t) override {}
  void finish() override {}
};

}  // namespace tamrel
