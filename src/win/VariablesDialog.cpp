// SPDX-License-Identifier: GPL-3.0-or-later
#include "VariablesDialog.h"

#include "VariablesText.h"
#include "WinPorts.h"
#include "WinText.h"

namespace tamrel::win {

namespace {

// Shows the mappings as editable text in a modal window and parses them back on OK. editVariables
// passes the address of its State at creation, builds the controls and runs the message loop,
// while proc finds that State through the window's user data. OK stores the parsed result, and
// cancelling or closing leaves it empty. Each of these ways out destroys the window, and
// WM_DESTROY sets the flag that ends the loop.
constexpr wchar_t kClass[] = L"TamrelVariablesWindow";
constexpr int kTextId = 100, kHelpId = 101;

struct State {
  Prompter* prompter = nullptr;
  HWND text = nullptr;
  bool done = false;
  std::optional<std::vector<std::string>> result;
};

// The buffer has room for the NUL, and the text is then cut to the count really copied, because
// the length asked for beforehand may be larger than the text.
std::wstring textOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring out(static_cast<std::size_t>(n) + 1, L'\0');
  out.resize(static_cast<std::size_t>(std::max(GetWindowTextW(hwnd, out.data(), n + 1), 0)));
  return out;
}

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  // Null for messages that arrive before WM_NCCREATE, hence the checks of s below.
  auto* s = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (!s) break;
      if (LOWORD(wParam) == IDOK) {
        const presentation::VariablesParse parsed = presentation::variablesFromText(utf8(textOf(s->text)));
        if (parsed.error) {
          // The window and its text stay as they are, so the user can correct the line and press
          // OK again.
          s->prompter->ask(*parsed.error, Buttons::Ok, Icon::Exclamation);
          SetFocus(s->text);
          return 0;
        }
        // Stored before DestroyWindow, which sends WM_DESTROY before it returns.
        s->result = parsed.mappings;
        DestroyWindow(hwnd);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY:
      if (s) s->done = true;
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::optional<std::vector<std::string>> editVariables(HWND owner, const std::vector<std::string>& mappings,
                                                      Prompter& prompter, HFONT font) {
  registerOwnClass(kClass, proc);
  State s;
  s.prompter = &prompter;
  const int dpi = owner && GetDpiForWindow(owner) ? static_cast<int>(GetDpiForWindow(owner)) : 96;
  // Sizes are given for 96 dpi and scaled: px(500) is 750 at 144 dpi.
  auto px = [dpi](int dip) { return MulDiv(dip, dpi, 96); };
  RECT at{};
  if (owner) GetWindowRect(owner, &at);
  const HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, text(MessageId::VariablesTitle).c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, at.left + 40, at.top + 40, px(500), px(300), owner,
                                    nullptr, GetModuleHandleW(nullptr), &s);
  if (!hwnd) return std::nullopt;
  RECT r;
  GetClientRect(hwnd, &r);
  const int m = px(8), high = px(26), button = px(90);
  auto make = [&](const wchar_t* cls, const std::wstring& caption, DWORD style, DWORD ex, int id, int x, int y, int w, int h) {
    const HWND c = CreateWindowExW(ex, cls, caption.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  make(L"STATIC", text(MessageId::VariablesHelp), SS_LEFT | SS_NOPREFIX, 0, kHelpId, m, m, r.right - 2 * m, px(44));
  std::wstring shown = wide(presentation::variablesText(mappings));
  // A multi-line edit control breaks lines at CR LF.
  shown = crlf(shown);
  // ES_WANTRETURN lets Enter start a new line here instead of pressing the default button. The
  // height leaves three margins, the help and the buttons: at 96 dpi and a client height of 260
  // the field runs from 56 to 218 and the buttons from 226 to 252.
  s.text = make(L"EDIT", shown, WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE,
                kTextId, m, m + px(48), r.right - 2 * m, r.bottom - 3 * m - px(48) - high);
  make(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, r.right - 2 * m - 2 * button, r.bottom - m - high, button, high);
  make(L"BUTTON", text(MessageId::ButtonCancel), WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL, r.right - m - button,
       r.bottom - m - high, button, high);
  ShowWindow(hwnd, SW_SHOW);
  SetFocus(s.text);
  runModal(owner, hwnd, [&s] { return s.done; });
  return s.result;
}

}  // namespace tamrel::win
