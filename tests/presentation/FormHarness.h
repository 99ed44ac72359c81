// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's model over scripted dialogs and the real file system, as the window's
// tests have it without the window.
#pragma once

#include "MainForm.h"
#include "Scripted.h"

namespace tamrel::presentation::test {

using tamrel::test::cp;
using tamrel::test::RecordingProgress;
using tamrel::test::ScriptedChooser;
using tamrel::test::ScriptedFileDialog;
using tamrel::test::ScriptedPrompter;
using tamrel::test::TempDir;

struct FormHarness {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  ScriptedChooser chooser;
  NativeFileSystem fileSystem;
  RecordingProgress progress;
  MainForm form{Platform{prompter, dialog, chooser, fileSystem, progress}};
  Workspace& ws = form.workspace();
  FormControls& controls = form.controls();
};

}  // namespace tamrel::presentation::test
