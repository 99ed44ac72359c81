// The temporary files that are being written at this moment, so that a signal which ends the
// program (SIGINT, SIGTERM, SIGHUP) removes them before the program goes: a save or copy
// stopped that way leaves no hidden half-written file beside the user's data.
#pragma once

namespace tamrel::temporary {

// Remembers a native path before the file is created; the slot to forget it by, or -1 when
// the path is too long or no memory is left for more slots (the file is then not removed by
// a signal). Any number of files may be remembered at once. Safe to call from any thread.
int remember(const char* nativePath);
// The file was renamed into place or removed: a signal no longer touches that name.
void forget(int slot);

// Installs the handlers: each removes every remembered file with async-signal-safe calls only
// and then ends the program by the signal's default action. A signal the process was told to
// ignore (nohup) stays ignored. Called once by each program's main.
void removeOnSignals();

}  // namespace tamrel::temporary
