// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files that are being written at this moment, so that a signal which ends the
// program (SIGINT, SIGTERM, SIGHUP) removes them before the program goes: a save or copy
// stopped that way leaves no hidden half-written file beside the user's data.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace tamrel::temporary {

// Remembers a native path before the file is created; the slot to forget it by, or -1 when
// the path is too long or no memory is left for more slots (the file is then not removed by
// a signal). Any number of files may be remembered at once. Safe to call from any thread.
// Called under a Hold, with the file created before the Hold ends, so that no signal's
// removal can come between the remembering and the creation and miss the file.
int remember(const char* nativePath);
// The file was renamed into place or removed: a signal no longer touches that name.
void forget(int slot);

// Holds off the ending of the program by a terminating signal while it lives, in every
// thread: a signal that arrives meanwhile waits until the last Hold has gone, then removes
// the remembered files and ends the program. A temporary is created, and a save's steps
// between exchanging the project and naming its backup are done, under a Hold, so that the
// program never ends between them. Once a signal has come, ending is true: the holder
// creates nothing more and leaves.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  bool ending() const;

 private:
#ifndef _WIN32
  sigset_t m_saved;
#endif
};

// Installs the handlers: each removes every remembered file with async-signal-safe calls only
// and then ends the program by the signal's default action. A signal the process was told to
// ignore (nohup) stays ignored. Called once by each program's main.
void removeOnSignals();

}  // namespace tamrel::temporary
