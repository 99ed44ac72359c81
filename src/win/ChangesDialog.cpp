// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangesDialog.h"

#include <commctrl.h>

#include <string>

#include "ChangesRows.h"
#include "WinPorts.h"
#include "WinText.h"

namespace tamrel::win {

namespace {

// Builds a modal window with a summary, a table of changes and a Close button, and returns once it
// is closed. showChangesDialog makes the rows, the window and its controls, fills the table and
// then waits in runModal. Its State lives on the stack and proc reaches it through the window's
// user data, so the window must be gone before the function returns. WM_DESTROY sets done, which
// ends the wait.
constexpr wchar_t kClass[] = L"TamrelChangesWindow";
constexpr int kListId = 1, kCloseId = 2, kSummaryId = 3;

// The handles stay null until the controls are made, which WM_SIZE relies on.
struct State {
  HWND summary = nullptr, list = nullptr, close = nullptr;
  bool done = false;
  UINT dpi = 96;
};

void place(HWND hwnd, State& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Sizes are given for 96 dpi and scaled: at 144 dpi the margin of 8 becomes 12 and the line of
  // 20 becomes 30.
  const int m = MulDiv(8, static_cast<int>(s.dpi), 96), line = MulDiv(20, static_cast<int>(s.dpi), 96);
  const int button = MulDiv(90, static_cast<int>(s.dpi), 96), high = MulDiv(26, static_cast<int>(s.dpi), 96);
  MoveWindow(s.summary, m, m, r.right - 2 * m, line, TRUE);
  // The list gets the height left over. At 96 dpi and a client height of 400 that is 400 - 24 - 20
  // - 26 = 330, so it ends at 358, one margin above the button at 366.
  MoveWindow(s.list, m, m + line, r.right - 2 * m, r.bottom - 3 * m - line - high, TRUE);
  MoveWindow(s.close, r.right - m - button, r.bottom - m - high, button, high, TRUE);
}

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that come before WM_NCCREATE has stored the pointer.
  auto* s = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      // Goes on to DefWindowProcW, since a zero result here would make the creation fail.
      break;
    case WM_SIZE:
      // Sizes are also reported while the window is being created, before it has any controls.
      if (s && s->list) place(hwnd, *s);
      return 0;
    case WM_COMMAND:
      // kCloseId is 2, the same number as IDCANCEL, so the button and the dialog keys' Escape
      // command arrive alike.
      if (LOWORD(wParam) == kCloseId || LOWORD(wParam) == IDCANCEL) DestroyWindow(hwnd);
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

void showChangesDialog(HWND owner, const presentation::MainForm& form, HFONT font) {
  registerOwnClass(kClass, proc);
  const presentation::ChangesRows rows = presentation::changesRows(form.pendingChanges(), form.codePage());
  State s;
  // GetDpiForWindow gives 0 for a window that is not valid; 96 then means no scaling.
  s.dpi = GetDpiForWindow(owner) ? GetDpiForWindow(owner) : 96;
  RECT at{};
  GetWindowRect(owner, &at);
  const HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, text(MessageId::ChangesTitle).c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, at.left + 30, at.top + 30,
                                    MulDiv(760, static_cast<int>(s.dpi), 96), MulDiv(420, static_cast<int>(s.dpi), 96), owner,
                                    nullptr, GetModuleHandleW(nullptr), &s);
  if (!hwnd) return;
  // The controls start at one pixel square; place gives them their real sizes once all three
  // exist.
  s.summary = CreateWindowExW(0, L"STATIC", text(rows.summary).c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 1, 1, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryId)), nullptr, nullptr);
  s.list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER,
                           0, 0, 1, 1, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
  s.close = CreateWindowExW(0, L"BUTTON", text(MessageId::ButtonClose).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 1, 1, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)), nullptr, nullptr);
  for (HWND c : {s.summary, s.list, s.close}) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(s.list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
  const MessageId columns[] = {MessageId::ChangesColumnLine, MessageId::ChangesColumnWhat, MessageId::ChangesColumnBefore,
                               MessageId::ChangesColumnAfter};
  const int widths[] = {60, 110, 280, 280};
  for (int c = 0; c < 4; ++c) {
    // LVCOLUMNW wants a writable pointer, so the title is a named string that outlives the
    // insertion.
    std::wstring title = text(columns[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title.data();
    column.cx = MulDiv(widths[c], static_cast<int>(s.dpi), 96);
    ListView_InsertColumn(s.list, c, &column);
  }
  int item = 0;
  for (const presentation::ChangesRow& row : rows.rows) {
    // Lines are counted from 0 in the rows and shown from 1. The cells follow the order of the
    // columns above.
    std::wstring cells[] = {std::to_wstring(row.line + 1), text(row.kind), wide(row.before), wide(row.after)};
    LVITEMW entry{};
    entry.mask = LVIF_TEXT;
    entry.iItem = item;
    entry.pszText = cells[0].data();
    // This creates the row with its first cell; the other three can be set only on a row that
    // exists.
    ListView_InsertItem(s.list, &entry);
    for (int c = 1; c < 4; ++c) ListView_SetItemText(s.list, item, c, cells[c].data());
    ++item;
  }
  place(hwnd, s);
  // Modal: the main window waits until this one is closed.
  ShowWindow(hwnd, SW_SHOW);
  SetFocus(s.close);
  // The condition reads s by reference, so it sees the change that proc makes.
  runModal(owner, hwnd, [&s] { return s.done; });
}

}  // namespace tamrel::win
