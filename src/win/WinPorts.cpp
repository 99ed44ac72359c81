// SPDX-License-Identifier: GPL-3.0-or-later
#include "WinPorts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "CopyProgressText.h"
#include "WinText.h"
#include "text/CodePages.h"

namespace tamrel::win {

// Carries out the program's questions, file and folder choices and progress reports with Windows
// dialogs and controls, and adds the helpers for modal windows. The two choosers turn names from
// the current code page into UTF-16 and back; a choice that cannot be spelled there is reported
// through the prompter and counts as none. Progress has a plain run and a copying run on one bar
// of 1000 steps, and the copying run also pumps messages. In ask, a box closed without a listed
// answer, or one that fails, gives the declining answer where there is one.
Answer WinPrompter::ask(const Message& message, Buttons buttons, Icon icon) {
  UINT type = MB_APPLMODAL;
  switch (buttons) {
    case Buttons::Ok: type |= MB_OK; break;
    case Buttons::YesNo: type |= MB_YESNO; break;
    case Buttons::AbortRetryIgnore: type |= MB_ABORTRETRYIGNORE; break;
  }
  switch (icon) {
    case Icon::None: break;
    case Icon::Exclamation: type |= MB_ICONEXCLAMATION; break;
    case Icon::Stop: type |= MB_ICONSTOP; break;
  }
  std::wstring caption = title(message);
  if (caption.empty()) caption = wide(kAppTitle);
  const std::wstring body = text(message);
  switch (MessageBoxW(m_owner, body.c_str(), caption.c_str(), type)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    case IDABORT: return Answer::Abort;
    case IDRETRY: return Answer::Retry;
    case IDIGNORE: return Answer::Ignore;
    default: return buttons == Buttons::AbortRetryIgnore ? Answer::Abort : (buttons == Buttons::YesNo ? Answer::No : Answer::Ok);
  }
}

namespace {

// "Description|pattern|..." as the dialog's list of NUL-separated pairs, closed by two NULs.
std::wstring dialogFilter(std::wstring filter) {
  // "Text|*.txt" becomes "Text", NUL, "*.txt" and then two NULs.
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

std::wstring directoryOf(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

std::optional<FileDialogResult> WinFileDialog::show(bool save) {
  const CodePage& codePage = m_codePage();
  // A catalog text wins and follows the window's language; otherwise the stored bytes are read as
  // Windows-1251, whatever the project's code page is.
  const std::wstring caption =
      settings.titleText ? wide(settings.titleText->render(language())) : fromProject(settings.title, kWindows1251);
  const std::wstring filter = dialogFilter(settings.filterText ? wide(settings.filterText->render(language()))
                                                               : fromProject(settings.filter, kWindows1251));
  std::wstring name = fromProject(settings.fileName, codePage);
  std::wstring dir = fromProject(settings.initDir, codePage);
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  // An explicit starting folder wins over the one in the file name.
  if (dir.empty()) dir = directoryOf(name);
  std::vector<wchar_t> buffer(32768, L'\0');
  // The dialog shows the file's own name; its folder is where it opens.
  const std::size_t cut = name.find_last_of(L'\\');
  const std::wstring shown = cut == std::wstring::npos ? name : name.substr(cut + 1);
  // At most 32767 characters are copied, so the last one stays NUL.
  std::copy_n(shown.begin(), std::min(shown.size(), buffer.size() - 1), buffer.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = caption.c_str();
  // The commands test the name themselves and ask their own overwrite question.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!chosen) return std::nullopt;
  const std::wstring full(buffer.data());
  const auto fullBytes = toProject(full, codePage);
  // nFileOffset is where the name starts in the full path: 5 for "C:\a\b.txt", which gives
  // "b.txt".
  const auto titleBytes = toProject(full.substr(ofn.nFileOffset), codePage);
  if (!fullBytes || !titleBytes) {
    m_prompter.ask(Message(MessageId::ChosenFileNotInCodePage).utf8(std::string(codePage.name())), Buttons::Ok, Icon::Exclamation);
    return std::nullopt;
  }
  // Kept so that the next dialog starts from this name; a cancelled or refused choice leaves the
  // old one.
  settings.fileName = *fullBytes;
  return FileDialogResult{*fullBytes, *titleBytes};
}

namespace {

int CALLBACK openAt(HWND dialog, UINT message, LPARAM, LPARAM start) {
  // The selection can be set only once the dialog exists. TRUE says that start is a path string,
  // not an item list.
  if (message == BFFM_INITIALIZED && start) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

std::wstring browseForFolder(HWND owner, const std::wstring& title, std::wstring start) {
  for (wchar_t& c : start)
    if (c == L'/') c = L'\\';
  // "C:" alone means the current directory of that drive; "C:\" is its root.
  if (start.size() == 2 && start[1] == L':') start += L'\\';
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.empty() ? nullptr : title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = openAt;
  info.lParam = reinterpret_cast<LPARAM>(start.empty() ? nullptr : start.c_str());
  // The new dialog style needs COM on this thread. Just a successful call is paired with
  // CoUninitialize below, and that includes the case where COM was already initialised in the same
  // mode.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring chosen;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
    std::vector<wchar_t> path(32768, L'\0');
    if (SHGetPathFromIDListEx(list, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) chosen = path.data();
    // The caller owns the item list the shell returns.
    CoTaskMemFree(list);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  while (chosen.size() > 3 && (chosen.back() == L'\\' || chosen.back() == L'/')) chosen.pop_back();
  // "C:\Work\" has become "C:\Work", while "C:\" keeps its separator because the trimming stops at
  // three characters.
  return chosen;
}

std::string WinDirectoryChooser::choose(const ChooserPreset& preset) {
  const CodePage& codePage = m_codePage();
  // The directory comes first, then the drive, and with neither the chooser opens at its default
  // place.
  const std::wstring chosen =
      browseForFolder(m_owner, L"", fromProject(preset.directory.value_or(preset.drive.value_or(std::string())), codePage));
  if (chosen.empty()) return {};
  if (const auto bytes = toProject(chosen, codePage)) return *bytes;
  m_prompter.ask(Message(MessageId::ChosenDirectoryNotInCodePage).utf8(std::string(codePage.name())), Buttons::Ok, Icon::Exclamation);
  return {};
}

void pumpMessages() {
  MSG msg;
  // PeekMessageW does not wait, so the loop ends as soon as the queue is empty.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit belongs to the loop that runs the window: it is put back for it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void WinProgress::setBar(std::int64_t value) {
  // The value is scaled because byte counts can exceed the bar's 32-bit range: 500000 of 2000000
  // gives 250. start and startCopy keep m_maximum at 1 or more, so the division holds.
  const std::int64_t clipped = std::clamp<std::int64_t>(value, 0, m_maximum);
  SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(clipped * 1000 / m_maximum), 0);
}

void WinProgress::start(std::int64_t maximum) {
  m_maximum = maximum > 0 ? maximum : 1;
  SendMessageW(m_bar, PBM_SETRANGE32, 0, 1000);
  SendMessageW(m_bar, PBM_SETPOS, 0, 0);
  ShowWindow(m_bar, SW_SHOW);
  UpdateWindow(m_bar);
  m_lastPaint = GetTickCount64();
}

void WinProgress::set(std::int64_t value) {
  // Reports come once a line; painting them all would cost more than the reading itself.
  const ULONGLONG now = GetTickCount64();
  // A report within 30 ms of the last painting is dropped, not kept for later; finish fills the
  // bar whatever was skipped.
  if (now - m_lastPaint < 30) return;
  setBar(value);
  UpdateWindow(m_bar);
  m_lastPaint = now;
}

void WinProgress::finish() {
  SendMessageW(m_bar, PBM_SETPOS, 1000, 0);
  ShowWindow(m_bar, SW_HIDE);
}

void WinProgress::startCopy(int files, std::int64_t bytes) {
  if (!m_copying) {
    // The first family of a replacement's copying: the controls wait, the cancel is new.
    m_copying = true;
    m_cancel = false;
    for (HWND w : m_busy) EnableWindow(w, FALSE);
    ShowWindow(m_copyText, SW_SHOW);
    ShowWindow(m_cancelButton, SW_SHOW);
    // Raised above sibling controls that may cover the same place; the flags make the zero
    // position and size ignored.
    SetWindowPos(m_copyText, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_cancelButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // A further call before finishCopy restarts the counts but keeps a cancel already requested.
  m_files = files;
  m_bytes = bytes;
  m_filesDone = 0;
  m_bytesDone = 0;
  m_maximum = bytes > 0 ? bytes : 1;
  SendMessageW(m_bar, PBM_SETRANGE32, 0, 1000);
  SendMessageW(m_bar, PBM_SETPOS, 0, 0);
  ShowWindow(m_bar, SW_SHOW);
  showCopy();
}

void WinProgress::copied(int filesDone, std::int64_t bytesDone) {
  m_filesDone = filesDone;
  m_bytesDone = bytesDone;
  // The counts are stored before this test, so the next drawing shows the newest ones even after
  // skipped reports.
  if (GetTickCount64() - m_lastPaint < 30) return;
  showCopy();
}

void WinProgress::showCopy() {
  setBar(m_bytesDone);
  SetWindowTextW(m_copyText, text(presentation::copyProgressMessage(m_filesDone, m_files, m_bytesDone, m_bytes)).c_str());
  // Here the cancel button's click gets handled. The time is taken afterwards, so the 30 ms pause
  // starts when the handlers are done.
  pumpMessages();
  m_lastPaint = GetTickCount64();
}

void WinProgress::finishCopy() {
  // Without a copy under way there is nothing to restore. m_cancel is left as it is, so
  // cancelRequested still answers after the end.
  if (!m_copying) return;
  m_copying = false;
  for (HWND w : m_busy) EnableWindow(w, TRUE);
  ShowWindow(m_copyText, SW_HIDE);
  ShowWindow(m_cancelButton, SW_HIDE);
  ShowWindow(m_bar, SW_HIDE);
}

}  // namespace tamrel::win

namespace tamrel::win {

void registerOwnClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A name already registered keeps its first window procedure, and later calls change nothing.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour as a class brush in the form of its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void runModal(HWND owner, HWND window, const std::function<bool()>& done) {
  if (owner) EnableWindow(owner, FALSE);
  MSG msg{};
  bool quit = false;
  while (!done()) {
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; either ends the loop.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // Handles Tab, Escape and the like, and has already dispatched the message when it returns
    // true. The window may be destroyed while messages are still coming, hence IsWindow.
    if (IsWindow(window) && IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (owner) {
    // The owner could not take over while disabled, so it is enabled first and then made active.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace tamrel::win
