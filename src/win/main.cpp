// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel.exe: the window, on the project that the command line names (its arguments joined
// with single spaces), or with the open dialog first when it names none. `--lang en` chooses
// English (else the remembered language, else Russian), `--codepage N` the code page of every
// project of this run, `--var NAME=DIR` (repeatable) the path variables of this run;
// `--version` and `--help` answer on the console the program was started from.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "RegistrySettings.h"
#include "Settings.h"
#include "WinText.h"
#include "text/CodePages.h"
#include "text/Licence.h"

namespace {

using tamrel::Message;
using tamrel::MessageId;

// A text for the console that started the program, or a box when there is none.
void answer(const std::string& utf8Text, bool failure) {
  // A pipe or a file that the program's output was sent to takes the text as it is.
  HANDLE given = GetStdHandle(failure ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD written = 0;
  if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN &&
      GetFileType(given) != FILE_TYPE_CHAR && WriteFile(given, utf8Text.data(), static_cast<DWORD>(utf8Text.size()), &written, nullptr))
    return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const std::wstring text = tamrel::win::wide(utf8Text);
    HANDLE out = GetStdHandle(failure ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr))
      WriteFile(out, utf8Text.data(), static_cast<DWORD>(utf8Text.size()), &written, nullptr);
    return;
  }
  MessageBoxW(nullptr, tamrel::win::crlf(tamrel::win::wide(utf8Text)).c_str(), L"Tamrel",
              MB_OK | (failure ? MB_ICONEXCLAMATION : 0));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
  LocalFree(argv);
  if (args.size() == 1 && args[0] == L"--version") {
    answer(std::string("tamrel ") + TAMREL_VERSION + "\n" + std::string(tamrel::kLicenceNotice), false);
    return 0;
  }
  tamrel::win::RegistrySettingsStore store;
  tamrel::presentation::Settings settings(store);
  tamrel::win::setLanguage(settings.language());
  const tamrel::CodePage* codePage = nullptr;
  std::vector<std::string> variables;
  std::vector<std::wstring> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == L"--lang" && hasValue) {
      tamrel::win::setLanguage(args[++i] == L"en" ? tamrel::Language::English : tamrel::Language::Russian);
    } else if (a == L"--codepage") {
      if (!hasValue) {
        answer("tamrel: " + Message(MessageId::OptionNoCodePageNumber).render(tamrel::win::language()) + "\n", true);
        return 2;
      }
      const std::string value = tamrel::win::utf8(args[++i]);
      codePage = tamrel::codePageOfArgument(value);
      if (!codePage) {
        answer("tamrel: " +
                   Message(MessageId::OptionUnknownCodePage).utf8(value).utf8(tamrel::codePageNumbersText()).render(tamrel::win::language()) +
                   "\n",
               true);
        return 2;
      }
    } else if (a == L"--var") {
      const std::string value = hasValue ? tamrel::win::utf8(args[++i]) : std::string();
      if (!tamrel::presentation::parseVariableMapping(value)) {
        const Message m = hasValue ? Message(MessageId::CliBadVariable).utf8(value) : Message(MessageId::CliNoVariableValue);
        answer("tamrel: " + m.render(tamrel::win::language()) + "\n", true);
        return 2;
      }
      variables.push_back(value);
    } else {
      rest.push_back(a);
    }
  }
  std::wstring project;
  for (const std::wstring& part : rest) project += (project.empty() ? L"" : L" ") + part;

  tamrel::win::MainWindow window(tamrel::win::Injected{nullptr, nullptr, nullptr, &settings});
  if (!window.hwnd()) return 1;
  if (codePage) window.setRunCodePage(*codePage);
  if (!variables.empty()) window.form().setVariables(variables);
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
