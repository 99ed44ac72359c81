// SPDX-License-Identifier: GPL-3.0-or-later
#include "FindFilesDialog.h"

#include <commctrl.h>

#include <chrono>

#include "Settings.h"
#include "WinPorts.h"
#include "WinText.h"
#include "find/FileIndex.h"
#include "platform/NativeFileSystem.h"

namespace tamrel::win {

namespace {

// Runs the window that searches chosen folders for missing files and offers directory moves to
// apply. The session holds the state and belongs to the window's thread; refresh shows it in the
// controls. A search runs on a worker thread, which shares the cancel flag with the window and
// reports through posted messages carrying heap objects that the receiver must free. searchDone
// gives the result to the session, and apply hands the session's moves to the callback and closes.
// The worker must be joined before the window is destroyed, which is why close and the destructor
// both begin with stopThread.
constexpr wchar_t kClass[] = L"TamrelFindFilesWindow";
// From the worker: its counts so far (a heap IndexCounts), and its result (a heap SearchResult).
constexpr UINT kSearchProgress = WM_APP + 10;
// stopThread removes messages by the range from kSearchProgress to this number, so a message
// numbered between the two would be taken out there as well.
constexpr UINT kSearchDone = WM_APP + 11;

std::wstring countsText(const IndexCounts& c) { return text(presentation::scanCountsMessage(c)); }

std::wstring foundText(const MoveCandidate& c, int missing) {
  return text(Message(MessageId::FindFoundOf).number(c.found).number(missing));
}

}  // namespace

// The session is built from m_start, because start has been moved from by then; m_start must
// therefore be declared before m_session. Without a code page for the project, Windows-1251 is
// used. The constructor shows the window but does not wait; runModal does.
FindFilesDialog::FindFilesDialog(HWND owner, presentation::FindFilesStart start, presentation::Settings& settings,
                                 HFONT font,
                                 std::function<void(const std::vector<DirectoryMove>&, const std::string&)> applyMoves)
    : m_owner(owner),
      m_start(std::move(start)),
      m_session(m_start.missing, m_start.projectHome, m_start.codePage ? *m_start.codePage : kWindows1251),
      m_settings(settings),
      m_applyMoves(std::move(applyMoves)) {
  registerOwnClass(kClass, proc);
  // Without an owner, or with one whose dpi cannot be read, sizes are left unscaled.
  m_dpi = owner && GetDpiForWindow(owner) ? GetDpiForWindow(owner) : 96;
  RECT at{};
  if (owner) GetWindowRect(owner, &at);
  // The object goes along as the creation parameter, so proc can set m_hwnd and pass messages to
  // handle before this call returns.
  m_hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, text(MessageId::FindTitle).c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, at.left + 40, at.top + 40,
                           MulDiv(720, static_cast<int>(m_dpi), 96), MulDiv(520, static_cast<int>(m_dpi), 96), owner, nullptr,
                           GetModuleHandleW(nullptr), this);
  // m_hwnd stays null when the creation fails, and runModal then returns at once.
  if (!m_hwnd) return;
  struct Make {
    int id;
    const wchar_t* cls;
    std::wstring caption;
    DWORD style;
    DWORD exStyle;
  };
  // The controls are created in this order, which is also the order in which Tab walks through
  // them. IdClose comes last, and handle takes its presence to mean that all the others exist.
  const Make controls[] = {
      {IdStatus, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0},
      {IdFoldersLabel, L"STATIC", text(MessageId::FindFolders), SS_LEFT | SS_NOPREFIX, 0},
      {IdFolders, L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE},
      {IdAdd, L"BUTTON", text(MessageId::FindAddFolder), WS_TABSTOP | BS_PUSHBUTTON, 0},
      {IdRemove, L"BUTTON", text(MessageId::FindRemoveFolder), WS_TABSTOP | BS_PUSHBUTTON, 0},
      {IdDepthLabel, L"STATIC", text(MessageId::FindDepth), SS_LEFT | SS_NOPREFIX, 0},
      {IdDepth, L"EDIT", L"", WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE},
      {IdDepthSpin, UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0},
      {IdSearch, L"BUTTON", text(MessageId::FindSearch), WS_TABSTOP | BS_PUSHBUTTON, 0},
      {IdProgress, PROGRESS_CLASSW, L"", PBS_MARQUEE, 0},
      {IdCancel, L"BUTTON", text(MessageId::ButtonCancel), WS_TABSTOP | BS_PUSHBUTTON, 0},
      {IdProposals, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
       WS_EX_CLIENTEDGE},
      {IdApply, L"BUTTON", text(MessageId::FindApply), WS_TABSTOP | BS_PUSHBUTTON, 0},
      {IdClose, L"BUTTON", text(MessageId::ButtonClose), WS_TABSTOP | BS_PUSHBUTTON, 0},
  };
  for (const Make& m : controls) {
    const HWND c = CreateWindowExW(m.exStyle, m.cls, m.caption.c_str(), WS_CHILD | WS_VISIBLE | m.style, 0, 0, 10, 10,
                                   m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m.id)), GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SendMessageW(control(IdDepthSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(control(IdDepth)), 0);
  // The range comes before the position, because the spin control limits a position to the range
  // it has at that moment.
  SendMessageW(control(IdDepthSpin), UDM_SETRANGE32, 1, 999);
  SendMessageW(control(IdDepthSpin), UDM_SETPOS32, 0, m_session.depth());
  // The bar is kept moving from the start; refresh only shows and hides it.
  SendMessageW(control(IdProgress), PBM_SETMARQUEE, TRUE, 30);
  const HWND list = control(IdProposals);
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const MessageId columns[] = {MessageId::FindColumnOld, MessageId::FindColumnNew, MessageId::FindColumnFound};
  const int widths[] = {250, 290, 120};
  for (int c = 0; c < 3; ++c) {
    std::wstring title = text(columns[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title.data();
    column.cx = MulDiv(widths[c], static_cast<int>(m_dpi), 96);
    ListView_InsertColumn(list, c, &column);
  }
  // The folders searched last time are offered again.
  for (const std::string& folder : m_settings.findFolders()) m_session.addFolder(folder);
  // The strings are temporaries that live until the whole call has ended, so passing their c_str()
  // is sound in either branch.
  SetWindowTextW(control(IdStatus),
                 m_session.missing().empty()
                     ? text(MessageId::FindNoMissing).c_str()
                     : text(Message(MessageId::FindMissingCounts)
                                .number(m_session.missingFiles())
                                .number(static_cast<std::int64_t>(m_session.missing().size())))
                           .c_str());
  // addFolder gets its folder from this function alone, so another one can be put in its place. An
  // empty string means that nothing was chosen.
  chooseFolder = [this] { return browseForFolder(m_hwnd, text(MessageId::FindFolderTitle), L""); };
  layOut();
  refresh();
  ShowWindow(m_hwnd, SW_SHOW);
}

FindFilesDialog::~FindFilesDialog() {
  // The worker reads m_cancel through this object, so it has to end before the members go.
  stopThread();
  if (m_hwnd) {
    // With the user data cleared, the messages sent by DestroyWindow no longer reach an object
    // that is being destroyed.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

void FindFilesDialog::layOut() {
  RECT r;
  GetClientRect(m_hwnd, &r);
  auto px = [this](int dip) { return MulDiv(dip, static_cast<int>(m_dpi), 96); };
  const int m = px(8), line = px(22), button = px(130), high = px(26), w = r.right, h = r.bottom;
  // A very small window would give negative widths or heights; they become 0.
  auto at = [this](int id, int x, int y, int cx, int cy) { MoveWindow(control(id), x, y, std::max(cx, 0), std::max(cy, 0), TRUE); };
  at(IdStatus, m, m, w - 2 * m, 2 * line);
  at(IdFoldersLabel, m, m + 2 * line, w - 2 * m, line);
  const int foldersTop = m + 3 * line, foldersHigh = px(80);
  at(IdFolders, m, foldersTop, w - 3 * m - button, foldersHigh);
  at(IdAdd, w - m - button, foldersTop, button, high);
  at(IdRemove, w - m - button, foldersTop + high + px(4), button, high);
  const int searchTop = foldersTop + foldersHigh + m;
  at(IdDepthLabel, m, searchTop + px(4), px(70), line);
  at(IdDepth, m + px(72), searchTop, px(60), high);
  // A spin control aligned to its buddy takes its place from the buddy's size when it is attached,
  // so it is attached again after the edit box has moved.
  SendMessageW(control(IdDepthSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(control(IdDepth)), 0);
  at(IdSearch, m + px(150), searchTop, button, high);
  // The bar fills the gap between the two buttons. At 96 dpi and a client width of 720 it starts
  // at 296 and is 720 - 32 - 150 - 260 = 278 wide, which ends it at 574, one margin before Cancel
  // at 582.
  at(IdProgress, m + px(150) + button + m, searchTop + px(5), w - 4 * m - px(150) - 2 * button, high - px(10));
  at(IdCancel, w - m - button, searchTop, button, high);
  const int tableTop = searchTop + high + m;
  // Two margins are taken off, one above the row of buttons and one below it.
  at(IdProposals, m, tableTop, w - 2 * m, h - tableTop - 2 * m - high);
  at(IdApply, w - 2 * m - 2 * button, h - m - high, button, high);
  at(IdClose, w - m - button, h - m - high, button, high);
}

void FindFilesDialog::refresh() {
  const HWND folders = control(IdFolders);
  const auto& names = m_session.folders();
  // The list is rebuilt only when the number of folders differs, so other refreshes leave its
  // selection and scrolling alone.
  if (SendMessageW(folders, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(names.size())) {
    // LB_GETCURSEL gives -1 when nothing is selected. Otherwise the selection is put back, limited
    // to the last entry: with index 2 selected and two folders left, index 1 is selected.
    const LRESULT current = SendMessageW(folders, LB_GETCURSEL, 0, 0);
    SendMessageW(folders, LB_RESETCONTENT, 0, 0);
    for (const std::string& folder : names) SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(folder).c_str()));
    if (current >= 0 && !names.empty())
      SendMessageW(folders, LB_SETCURSEL, static_cast<WPARAM>(std::min<LRESULT>(current, static_cast<LRESULT>(names.size()) - 1)), 0);
  }
  const bool editable = m_session.canEditFolders();
  EnableWindow(control(IdSearch), m_session.canSearch());
  EnableWindow(control(IdAdd), editable);
  EnableWindow(control(IdRemove), editable);
  EnableWindow(control(IdDepth), editable);  // the depth of the running search stays the one shown
  EnableWindow(control(IdDepthSpin), editable);
  ShowWindow(control(IdProgress), m_session.searching() ? SW_SHOW : SW_HIDE);
  ShowWindow(control(IdCancel), m_session.searching() ? SW_SHOW : SW_HIDE);
  EnableWindow(control(IdApply), m_session.canApply());
  // The buttons above follow every refresh, the table only a new revision of the session.
  if (m_session.revision() == m_shownRevision) return;
  m_shownRevision = m_session.revision();
  // Rows are written in place while their number stays the same, which keeps the selection and the
  // scrolling.
  if (ListView_GetItemCount(control(IdProposals)) != static_cast<int>(m_session.rows().size()))
    fillTable();
  else
    for (int row = 0; row < static_cast<int>(m_session.rows().size()); ++row) showRow(row);
}

void FindFilesDialog::fillTable() {
  // Inserting rows and setting check marks sends LVN_ITEMCHANGED, which handle would otherwise
  // take for the user's ticks.
  m_filling = true;
  const HWND list = control(IdProposals);
  ListView_DeleteAllItems(list);
  const auto& proposals = m_session.proposals();
  for (int row = 0; row < static_cast<int>(proposals.size()); ++row) {
    // Directories are kept in the project's code page and converted for display. The string is
    // named because the item needs a writable pointer.
    std::wstring old = fromProject(proposals[static_cast<std::size_t>(row)].oldDirectory, m_session.codePage());
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = old.data();
    ListView_InsertItem(list, &item);
    showRow(row);
  }
  m_filling = false;
}

void FindFilesDialog::showRow(int row) {
  const MoveProposal& p = m_session.proposals()[static_cast<std::size_t>(row)];
  const presentation::ProposalRow& r = m_session.rows()[static_cast<std::size_t>(row)];
  const HWND list = control(IdProposals);
  std::wstring place, found;
  if (p.kind == MoveKind::NotFound) {
    place = text(MessageId::FindNotFound);
    found = text(Message(MessageId::FindFoundOf).number(0).number(p.missing));
  } else if (r.choice >= 0 || p.kind == MoveKind::Proposed) {
    // A Proposed row without a choice yet (-1) shows its first candidate, so such a row needs at
    // least one.
    const MoveCandidate& c = p.candidates[static_cast<std::size_t>(std::max(r.choice, 0))];
    place = fromProject(c.directory, m_session.codePage());
    found = foundText(c, p.missing);
  } else {
    // Several places: nothing is ticked until the user picks one (a double-click on the row).
    place = text(Message(MessageId::FindChooseOne).number(p.places));
    found = text(MessageId::FindSeveralPlaces);
  }
  // The old value is put back rather than false, because fillTable calls this in the middle of its
  // own filling and must stay marked as filling.
  const bool filling = m_filling;
  m_filling = true;
  ListView_SetItemText(list, row, 1, place.data());
  ListView_SetItemText(list, row, 2, found.data());
  ListView_SetCheckState(list, row, r.ticked);
  m_filling = filling;
}

void FindFilesDialog::chooseFor(int row) {
  // A double-click on the empty part of the list reports row -1.
  if (row < 0 || row >= static_cast<int>(m_session.proposals().size())) return;
  const MoveProposal& p = m_session.proposals()[static_cast<std::size_t>(row)];
  if (p.kind != MoveKind::Ambiguous) return;
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < p.candidates.size(); ++i) {
    const std::wstring entry = text(Message(MessageId::FindChoiceFound)
                                        .utf8(utf8(fromProject(p.candidates[i].directory, m_session.codePage())))
                                        .utf8(utf8(foundText(p.candidates[i], p.missing))));
    // Menu ids start at 1, since TrackPopupMenu returns 0 when nothing is picked. The candidate at
    // index 2 gets id 3, and the subtraction below turns it back into 2.
    AppendMenuW(menu, MF_STRING, 1 + i, entry.c_str());
  }
  // The places beyond the likeliest few are counted, not listed.
  if (p.places > static_cast<int>(p.candidates.size()))
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 0,
                text(Message(MessageId::FindMorePlaces).number(p.places - static_cast<int>(p.candidates.size()))).c_str());
  POINT at;
  GetCursorPos(&at);
  // TPM_RETURNCMD makes the choice the return value, so no WM_COMMAND arrives that could be
  // mistaken for a button's id.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, m_hwnd, nullptr);
  DestroyMenu(menu);
  if (chosen > 0) m_session.choose(row, chosen - 1);
  refresh();
}

void FindFilesDialog::addFolder() {
  const std::wstring folder = chooseFolder ? chooseFolder() : std::wstring();
  if (folder.empty()) return;
  switch (m_session.addFolder(utf8(folder))) {
    // The folder was refused: the status line says why, and neither the settings nor the controls
    // are touched.
    case presentation::FindFilesSession::AddFolder::NotInCodePage:
      SetWindowTextW(control(IdStatus), text(Message(MessageId::FindFolderNotInCodePage)
                                                 .utf8(std::string(m_session.codePage().name()))
                                                 .utf8(utf8(folder)))
                                            .c_str());
      return;
    // The settings are written only when the session took the folder.
    case presentation::FindFilesSession::AddFolder::Added: m_settings.rememberFindFolders(m_session.folders()); break;
    default: break;
  }
  refresh();
}

void FindFilesDialog::startSearch() {
  // The thread stays joinable until searchDone has joined it, and assigning to a joinable
  // std::thread ends the program.
  if (m_thread.joinable() || !m_session.canSearch()) return;
  presentation::SearchJob job = m_session.startSearch();
  // Cleared before the thread starts, or an earlier Cancel would stop the new search as well.
  m_cancel = false;
  refresh();
  SetWindowTextW(control(IdStatus), text(MessageId::FindSearching).c_str());
  // The worker has its own file system object, in the project's code page and with the
  // window's drive mappings, and its own copy of everything it reads; what it finds comes
  // back to this thread as posted messages.
  const HWND target = m_hwnd;
  // The code page travels as a number and the drives as a copy; this is captured for m_cancel.
  m_thread = std::thread([this, target, job = std::move(job), codePage = m_session.codePage().number(),
                          drives = m_start.drives] {
    NativeFileSystem fs;
    // A number that names no known code page leaves the file system with the one it starts with.
    if (const CodePage* page = CodePage::byNumber(codePage)) fs.setCodePage(*page);
    for (const auto& [letter, dir] : drives) fs.mountDrive(letter, dir);
    auto last = std::chrono::steady_clock::now();
    auto result = std::make_unique<presentation::SearchResult>(
        presentation::runSearch(job, fs, m_cancel, [&](const IndexCounts& counts) {
          const auto now = std::chrono::steady_clock::now();
          // Counts are posted at most once in 50 milliseconds, so a quick search does not flood
          // the window's queue.
          if (now - last < std::chrono::milliseconds(50)) return;
          last = now;
          auto copy = std::make_unique<IndexCounts>(counts);
          // Ownership passes to the window only when the message was really posted; otherwise the
          // unique_ptr frees the copy.
          if (PostMessageW(target, kSearchProgress, 0, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
        }));
    // The worker's last act. A cancelled search posts its result in the same way, marked as
    // cancelled.
    if (PostMessageW(target, kSearchDone, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
  });
}

void FindFilesDialog::stopThread() {
  if (!m_thread.joinable()) return;
  // Set before the join, which would otherwise wait for the whole search.
  m_cancel = true;
  m_thread.join();
  // What it posted and nobody took is let go of here.
  MSG msg;
  // After the join nothing new can be posted, so one pass empties the queue. The check of m_hwnd
  // matters because a null window would make PeekMessageW take messages of every window of this
  // thread.
  while (m_hwnd && PeekMessageW(&msg, m_hwnd, kSearchProgress, kSearchDone, PM_REMOVE)) {
    if (msg.message == kSearchProgress) delete reinterpret_cast<IndexCounts*>(msg.lParam);
    if (msg.message == kSearchDone) delete reinterpret_cast<presentation::SearchResult*>(msg.lParam);
  }
}

void FindFilesDialog::searchDone(presentation::SearchResult result) {
  // The worker has nothing left to do after posting, so this wait is short. It also makes the
  // thread unjoinable, which lets startSearch run again.
  if (m_thread.joinable()) m_thread.join();
  std::wstring status = countsText(result.counts);
  // Each folder that could not be read adds a line to the counts. Its path is in the project's
  // code page, while the reason is read as Windows-1251.
  for (const RootFailure& f : result.failures)
    status += L"\r\n" + text(Message(MessageId::FindFolderUnread)
                                 .utf8(utf8(fromProject(f.root, m_session.codePage())))
                                 .utf8(utf8(fromProject(f.reason, kWindows1251))));
  if (result.cancelled) status = text(Message(MessageId::FindStopped).utf8(utf8(status)));
  SetWindowTextW(control(IdStatus), status.c_str());
  // The result is moved away here, so the status has to be made from it first.
  m_session.finish(std::move(result));
  refresh();
}

void FindFilesDialog::apply() {
  // Copied out, so the list does not depend on the session while the callback runs.
  const std::vector<DirectoryMove> moves = m_session.moves();
  if (m_applyMoves && !moves.empty()) m_applyMoves(moves, m_start.projectHome);
  close();
}

void FindFilesDialog::close() {
  // Before DestroyWindow, because the queued messages and the heap objects they carry can be
  // collected only while the window exists.
  stopThread();
  if (m_hwnd) DestroyWindow(m_hwnd);
}

void FindFilesDialog::runModal() {
  // The prefix win:: picks the free function; without it the name would mean this method. The wait
  // ends when proc sets m_hwnd to null.
  if (m_hwnd) win::runModal(m_owner, m_hwnd, [this] { return m_hwnd == nullptr; });
}

LRESULT CALLBACK FindFilesDialog::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<FindFilesDialog*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set here because the messages sent during creation already use m_hwnd to find the controls.
    created->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<FindFilesDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // No object is attached before WM_NCCREATE, after WM_NCDESTROY or once the destructor has
  // detached it. A search message that arrives then still owns its heap object, so it is freed
  // here.
  if (!self) {
    if (message == kSearchProgress) delete reinterpret_cast<IndexCounts*>(lParam);
    if (message == kSearchDone) delete reinterpret_cast<presentation::SearchResult*>(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // The last message a window receives. Clearing m_hwnd ends runModal and keeps the destructor
  // from destroying the window twice.
  if (message == WM_NCDESTROY) {
    self->m_hwnd = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT FindFilesDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Sizes reported during creation come before the controls are there.
      if (control(IdClose)) layOut();
      return 0;
    case kSearchProgress: {
      std::unique_ptr<IndexCounts> counts(reinterpret_cast<IndexCounts*>(lParam));
      // Counts are shown only while the session is searching, so that a late message does not
      // replace another status text.
      if (m_session.searching()) SetWindowTextW(control(IdStatus), countsText(*counts).c_str());
      return 0;
    }
    case kSearchDone: {
      std::unique_ptr<presentation::SearchResult> result(reinterpret_cast<presentation::SearchResult*>(lParam));
      searchDone(std::move(*result));
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IdAdd: addFolder(); break;
        case IdRemove:
          m_session.removeFolder(static_cast<int>(SendMessageW(control(IdFolders), LB_GETCURSEL, 0, 0)));
          m_settings.rememberFindFolders(m_session.folders());
          refresh();
          break;
        case IdDepth:
          // Typing and the arrows both change the edit box and arrive here.
          if (HIWORD(wParam) == EN_CHANGE && !m_filling) {
            BOOL failed = FALSE;
            // failed is set when the box holds no usable number, for example when it is empty; the
            // session then keeps its last depth.
            const LRESULT depth = SendMessageW(control(IdDepthSpin), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
            // The comparison also passes over the change caused by the constructor showing the
            // session's own depth.
            if (!failed && depth != m_session.depth() && m_session.canEditFolders()) {
              m_session.setDepth(static_cast<int>(depth));
              refresh();
            }
          }
          break;
        case IdSearch: startSearch(); break;
        // This only asks the worker to stop. The controls change back when its kSearchDone message
        // arrives.
        case IdCancel: m_cancel = true; break;
        case IdApply: apply(); break;
        case IdClose:
        case IDCANCEL: close(); break;
        default: break;
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != IdProposals) break;
      if (header->code == LVN_ITEMCHANGED && !m_filling) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The check mark is kept in the state image bits, so the exclusive or lets ticks through
        // and passes over changes of selection or focus.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) {
          const bool ticked = ListView_GetCheckState(header->hwndFrom, change->iItem) != 0;
          m_session.tick(change->iItem, ticked);
          // A row without a known place stays unticked.
          m_shownRevision = ~0ull;
          // The shown revision has just been set to a value no ordinary count reaches, so the rows
          // are redrawn even if the session refused the tick, and the mark goes back to what the
          // session holds.
          refresh();
        }
      } else if (header->code == NM_DBLCLK) {
        chooseFor(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
      }
      return 0;
    }
    // Handled here because the default would destroy the window without stopping the worker first.
    case WM_CLOSE: close(); return 0;
    default: break;
  }
  return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

}  // namespace tamrel::win
