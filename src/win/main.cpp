// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel.exe: the window, with the project of the command line open ("--lang en" for English).
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "MainWindow.h"
#include "RegistrySettings.h"
#include "Settings.h"
#include "WinText.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
  LocalFree(argv);
  // The language: "--lang en" (or "ru"), else the remembered one, else Russian.
  tamrel::win::RegistrySettingsStore store;
  tamrel::presentation::Settings settings(store);
  tamrel::win::setLanguage(settings.language());
  std::wstring project;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--lang" && i + 1 < args.size()) {
      tamrel::win::setLanguage(args[i + 1] == L"en" ? tamrel::Language::English : tamrel::Language::Russian);
      ++i;
    } else if (project.empty()) {
      project = args[i];
    }
  }
  tamrel::win::MainWindow window(tamrel::win::Injected{nullptr, nullptr, nullptr, &settings});
  if (!window.hwnd()) return 1;
  ShowWindow(window.hwnd(), show);
  UpdateWindow(window.hwnd());
  window.load(project);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
