// SPDX-License-Identifier: GPL-3.0-or-later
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

  // The copying of a replacement's data files, one family at a time: a family of `files`
  // files and `bytes` bytes begins, `filesDone` of them and `bytesDone` of its bytes are
  // copied, the copying ends. Between two files the copying asks whether the user cancelled
  // it; what is copied by then stays. A progress that shows no copy cancels nothing.
  virtual void startCopy(int /*files*/, std::int64_t /*bytes*/) {}
  virtual void copied(int /*filesDone*/, std::int64_t /*bytesDone*/) {}
  virtual void finishCopy() {}
  virtual bool cancelRequested() { return false; }
  // The copying is to stop before its next file (a cancel button, a window that closes).
  virtual void cancel() {}
};

class NoProgress final : public Progress {
 public:
  void start(std::int64_t) override {}
  void set(std::int64_t) override {}
  void finish() override {}
};

}  // namespace tamrel
