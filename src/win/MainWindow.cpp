// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include <shellapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ChangesDialog.h"
#include "FindFilesDialog.h"
#include "RegistrySettings.h"
#include "Settings.h"
#include "VariablesDialog.h"
#include "WinText.h"
#include "../../resources/windows/ResourceIds.h"

namespace tamrel::win {

using presentation::ActionId;
using presentation::Box;
using presentation::CellBlock;
using presentation::CellPos;
using presentation::Check;
using presentation::ControlKind;
using presentation::GridOutcome;
using presentation::kControls;

namespace {

// The name ties registerWindowClasses to the CreateWindowExW call in the constructor; both read
// this constant, so a change here reaches both.
constexpr wchar_t kWindowClass[] = L"TamrelMainWindow";
// The message's wParam is a node number counted from 1. It is posted from the collapse
// notification instead of expanding there, so the tree view finishes its own collapse before the
// item is opened again.
constexpr UINT kReexpandNode = WM_APP + 1;
// Posted by refresh when the form says it should close after its command. Handling it later, like
// WM_CLOSE, lets the command's call stack unwind before the window is destroyed.
constexpr UINT kCloseLater = WM_APP + 2;
// The controls' ids: this plus their index in the layout's table; the shortcuts' commands:
// kActionBase plus their action.
constexpr int kControlBase = 1000;
// It lies below kControlBase, so a click notification from the status line falls into neither
// range of WM_COMMAND and is ignored.
constexpr int kStatusLineId = 999;
// WM_COMMAND takes 2000 to 2999 as actions and tests that range before the controls, so the
// layout's table must stay within 1000 entries. An action with value 3 arrives as command 2003.
constexpr int kActionBase = 2000;
// The ids of recent projects and code pages come back as the return value of TrackPopupMenu, not
// through WM_COMMAND, so they need to be distinct only within their own menu.
constexpr int kRecentBase = 3000;
// The code pages take 4000 upwards, one id for each entry of kCodePages. The table must stay at
// 100 entries or fewer, or its last ids would run into the two commands at 4100 and 4101.
constexpr int kCodePageBase = 4000, kVariablesCommand = 4100, kExtensionsCommand = 4101;
// The narrowest a grid column may become when the window narrows, in pixels.
constexpr int kMinColumnPixels = 15;

// The order is part of the contract: entry i is read and written together with
// presentation::kBoxes[i], and followOutcome uses the form's focus value as an index here.
constexpr std::string_view kBoxControls[] = {"TxtOldPath", "TxtNewPath", "TxtOldSQL", "TxtNewSQL"};
// Entry i belongs to presentation::kChecks[i] in handIn, refresh and WM_COMMAND, so the two tables
// have to be reordered together.
constexpr std::string_view kCheckControls[] = {"ChkAllNames", "ChkAllProj", "ChkCopyFile", "ChkOverwrite"};

// A twip is 1/1440 inch. 120 twips are 120 * 96 / 1440 = 8 pixels at 96 DPI and 12 pixels at 144
// DPI.
int toPixels(double twips, UINT dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }
// The way back from pixels: 15 pixels at 96 DPI are 225 twips. As a twip is finer than a pixel at
// ordinary DPIs, a pixel count turned into twips and back at the same DPI comes out unchanged.
int toTwips(int pixels, UINT dpi) { return static_cast<int>(std::lround(pixels * 1440.0 / dpi)); }

// A null name gives the module of the running executable, so the icons loaded through this handle
// have to be linked into that executable.
HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// GetDpiForWindow gives 0 for an invalid handle. The fallback to 96 keeps a zero out of the
// conversions, where toTwips divides by the DPI.
UINT dpiOf(HWND hwnd) {
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  return dpi ? dpi : 96;
}

std::wstring textOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One character more than the reported length, for the terminating zero that GetWindowTextW
  // writes. The reported length may exceed the real one, so the string is cut to the count
  // actually copied, which also drops the terminator.
  std::wstring out(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, out.data(), n + 1);
  out.resize(static_cast<std::size_t>(std::max(got, 0)));
  return out;
}

void setTextOf(HWND hwnd, const std::wstring& text) {
  // Setting an edit box's text moves its caret to the start and empties its undo buffer, so a box
  // that already shows the text is left untouched. refresh relies on this while the user is
  // typing.
  if (textOf(hwnd) != text) SetWindowTextW(hwnd, text.c_str());
}

// A null child gives false. That matters for GetFocus, which returns null when the keyboard
// belongs to another program: the callers then see the focus as outside the window.
bool isWithin(HWND child, HWND parent) { return child && (child == parent || IsChild(parent, child)); }

// The tab page a control of the table lies on: 0 "Главная", 1 "SQL", -1 none (both).
int pageOf(const presentation::ControlDesign& design) {
  // Climbs from container to container, so a control in a frame on a page gets that page's number.
  // The climb ends at an empty container name or one the table does not know. A control held
  // directly by the tabbed container matches neither page and gets -1.
  for (const presentation::ControlDesign* d = &design; d && !d->container.empty();
       d = presentation::findControl(d->container)) {
    if (d->container == "TabMain") return 0;
    if (d->container == "TabSQL") return 1;
  }
  return -1;
}

// A control's caption and tooltip in the window's language: the layout's table names them by
// the catalog's ids, and a caption that is the same in every language as plain text.
std::wstring captionOf(const presentation::ControlDesign& d) {
  if (d.caption) return text(*d.caption);
  return wide(d.text);
}

std::wstring toolTipOf(const presentation::ControlDesign& d) { return d.toolTip ? text(*d.toolTip) : std::wstring(); }

presentation::KeyModifiers modifiers() {
  // A negative value means the key's high bit is set, that is, the key is down. GetKeyState
  // answers for the moment of the message being handled, not for the keyboard as it is now, so a
  // quickly released Shift still counts.
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

// The grid's cell at a point of the list's client area: row (from 1) and column, or 0, 0.
CellPos cellAt(HWND list, POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  // The list counts its items from 0 and leaves the header out, while the grid's row 0 is the
  // header: item 0, subitem 2 is cell (1, 2). A point on no item gives (0, 0), which lies in the
  // header row.
  if (ListView_SubItemHitTest(list, &hit) < 0 || hit.iItem < 0) return {0, 0};
  return {hit.iItem + 1, hit.iSubItem};
}

}  // namespace

// The window around the grid interaction: its commands go through the form's protocol.
class MainWindow::Host final : public presentation::GridHost {
 public:
  // Keeps a reference only. The window owns the host through m_host, so the reference lasts as
  // long as the host does.
  explicit Host(MainWindow& window) : m_window(window) {}
  bool run(const std::function<void(Workspace&)>& command) override {
    // What stands in the boxes goes to the form first, so the command works with the texts as
    // typed. The window is not refreshed here: the grid's outcome ends up in MainWindow::apply,
    // whose last step is refresh.
    m_window.handIn();
    const bool ran = m_window.m_form->run(command).ran();
    return ran;
  }
  bool busy() const override { return m_window.m_form->busy(); }
  // The grid's find and replace share the two SQL boxes. These are references into the form's own
  // state, which is as fresh as the last handIn; what the grid writes there reaches the screen
  // with a later refresh.
  std::string& findText() override { return m_window.m_form->controls().TxtOldSQL; }
  std::string& replaceText() override { return m_window.m_form->controls().TxtNewSQL; }

 private:
  MainWindow& m_window;
};

void registerWindowClasses() {
  // The classes are registered once per process. Later windows reuse them, and a second
  // RegisterClassExW with the same name would fail.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The common controls' classes must be loaded before createControls asks for a tree, list, tab
  // or progress bar by class name, or those CreateWindowExW calls would return null.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &MainWindow::windowProc;
  wc.hInstance = instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is passed as its index plus one, so that colour 0 can be told from a null
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(IDI_TAMREL), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  RegisterClassExW(&wc);
}

// ---------------------------------------------------------------- creation

MainWindow::MainWindow(Injected injected) {
  // The order of the steps below matters. m_form stays null while the window and its controls are
  // made, so windowProc leaves their messages to the default handling. The controls come before
  // the progress, the progress before the form, and the form before the host and the grid
  // interaction, since each is built from the ones before it.
  registerWindowClasses();
  // The dialogs are built before the form, so they get a function that looks the code page up on
  // use instead of a value. Until the form exists it answers with kWindows1251, afterwards with
  // the form's current page.
  const CodePageSource codePage = [this]() -> const CodePage& { return m_form ? m_form->codePage() : kWindows1251; };
  // Injected objects stay the caller's and must outlive the window; the m_own members are filled
  // only for those not given. m_prompter is settled first because the window's own file dialog and
  // folder chooser are built on it.
  if (!injected.prompter) m_ownPrompter = std::make_unique<WinPrompter>(nullptr);
  m_prompter = injected.prompter ? injected.prompter : m_ownPrompter.get();
  if (!injected.fileDialog) m_ownDialog = std::make_unique<WinFileDialog>(nullptr, *m_prompter, codePage);
  if (!injected.chooser) m_ownChooser = std::make_unique<WinDirectoryChooser>(nullptr, *m_prompter, codePage);
  if (!injected.settings) {
    m_ownStore = std::make_unique<RegistrySettingsStore>();
    m_ownSettings = std::make_unique<presentation::Settings>(*m_ownStore);
  }
  m_settings = injected.settings ? injected.settings : m_ownSettings.get();

  // The design size at the system's DPI; the monitor's DPI follows once the window has one.
  m_dpi = GetDpiForSystem();
  // The design gives the client area, and AdjustWindowRectExForDpi grows it by the frame. That
  // makes left and top negative, which is why width and height are taken as differences below.
  RECT frame{0, 0, toPixels(presentation::kClientWidth, m_dpi), toPixels(presentation::kClientHeight, m_dpi)};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, m_dpi);
  // The last argument, this, comes back in WM_NCCREATE, where windowProc stores it with the
  // window. The handle is also set there, before this call returns.
  m_hwnd = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, kWindowClass, text(MessageId::WindowTitle).c_str(),
                           WS_OVERLAPPEDWINDOW, toPixels(1905, m_dpi), toPixels(2460, m_dpi), frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, instance(), this);
  // A failed creation leaves the object without controls, form and grid. m_hwnd stays null, and
  // the destructor and preTranslate both test for that.
  if (!m_hwnd) return;
  const UINT monitorDpi = dpiOf(m_hwnd);
  // The window may open on a monitor with another scale than the system's. The frame is then
  // computed again for that DPI: a client width of 9600 twips is 640 pixels at 96 DPI and 960 at
  // 144.
  if (monitorDpi != m_dpi) {
    m_dpi = monitorDpi;
    frame = {0, 0, toPixels(presentation::kClientWidth, m_dpi), toPixels(presentation::kClientHeight, m_dpi)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, m_dpi);
    SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  // The window's own dialogs were built with a null owner because no window existed yet. With the
  // owner set, their boxes open in front of this window and block it.
  if (m_ownPrompter) m_ownPrompter->setOwner(m_hwnd);
  if (m_ownDialog) m_ownDialog->setOwner(m_hwnd);
  if (m_ownChooser) m_ownChooser->setOwner(m_hwnd);

  createControls();
  std::vector<HWND> busy;
  for (std::string_view name : {"SSTab1", "TreeView1", "MSFlexGrid1", "CmdOpenProj", "CmdSave", "CmdSaveAs", "CmdExport_0",
                                "CmdExport_1", "CmdShowChanges", "CmdChangePath", "CmdFindFiles", "CmdReport"})
    if (HWND c = control(name)) busy.push_back(c);
  m_progress = std::make_unique<WinProgress>(control("ProgressBar1"), control("LblCopyProgress"), control("CmdCancelCopy"),
                                             std::move(busy));
  m_form = std::make_unique<presentation::MainForm>(
      Platform{*m_prompter, injected.fileDialog ? *injected.fileDialog : *m_ownDialog,
               injected.chooser ? *injected.chooser : *m_ownChooser, m_fileSystem, *m_progress});
  // The saved settings go into the form before the first refresh, so the first picture of the
  // window already shows their effect.
  m_form->setLanguage(language());
  m_form->setSettings(m_settings);
  m_form->setDrives(m_settings->drives());
  m_form->setVariables(m_settings->variables());
  m_form->setShares(m_settings->shares());
  m_form->setReplaceExtensions(m_settings->replaceExtensions());
  m_host = std::make_unique<Host>(*this);
  // Bound to the form's workspace and to the host, so both must exist here and neither may be
  // replaced while m_grid lives.
  m_grid = std::make_unique<presentation::GridInteraction>(m_form->workspace(), *m_host);
  applyFonts();
  // The WM_SIZE sent during creation passed before there was a form and was not handled, so the
  // first layout is asked for by hand. If the layout calls it the first one, this size also
  // becomes the window's smallest.
  RECT client;
  GetClientRect(m_hwnd, &client);
  resized(client.right, client.bottom);
  refresh();
  showTab(0);
}

MainWindow::~MainWindow() {
  if (m_hwnd) {
    // The pointer is cleared before DestroyWindow, so the messages of the destruction get default
    // handling and not this dying object; WM_DESTROY then posts no quit message. If the user has
    // already closed the window, m_hwnd is null and this part is skipped.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
  if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
  // The fonts go after the window, because the controls use them until they are destroyed.
  for (HFONT font : {m_font, m_boldFont, m_buttonFont})
    if (font) DeleteObject(font);
}

// Gives null for a name that is not in the table and for the tab pages, which have no window of
// their own. The status line is made apart from the table and is looked up separately.
HWND MainWindow::control(std::string_view name) const {
  if (name == "StatusLine") return m_status;
  const auto i = presentation::controlIndex(name);
  return i && *i < m_controls.size() ? m_controls[*i] : nullptr;
}

std::optional<std::size_t> MainWindow::indexOf(HWND hwnd) const {
  // The test of hwnd matters because the tab pages have null entries: without it, a null handle
  // would be found as the first tab page.
  for (std::size_t i = 0; i < m_controls.size(); ++i)
    if (m_controls[i] == hwnd && hwnd) return i;
  return std::nullopt;
}

void MainWindow::createControls() {
  m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, instance(),
                              nullptr);
  // TTF_IDISHWND makes the control's handle the tool's id, and TTF_SUBCLASS lets the tooltip watch
  // that control's mouse messages itself, so nothing has to be relayed to it. Controls without a
  // tip are not registered.
  auto addTip = [this](HWND hwnd, const std::wstring& tip) {
    if (!m_tooltip || tip.empty()) return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = m_hwnd;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
    info.lpszText = const_cast<wchar_t*>(tip.c_str());
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  };
  // In the order of Tab: the window's dialog keys walk the controls in the order they are made.
  std::vector<std::size_t> order;
  for (const presentation::ControlDesign* d : presentation::tabOrder())
    order.push_back(*presentation::controlIndex(d->name));
  // The controls without a place in the tab order follow in the table's order, so the list ends up
  // naming every index of the table once.
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);

  // Both lists run parallel to kControls, and a control's index there is the key used throughout
  // this class. An entry of m_controls may stay null, so the loops over it test for that.
  m_controls.assign(kControls.size(), nullptr);
  m_pages.assign(kControls.size(), -1);
  for (const std::size_t i : order) {
    const presentation::ControlDesign& d = kControls[i];
    m_pages[i] = pageOf(d);
    const wchar_t* cls = L"BUTTON";
    // WS_VISIBLE is missing on purpose: the controls are made at a dummy size and shown at the end
    // of this method or by showTab.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (d.tabIndex >= 0 ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    switch (d.kind) {
      // A page gets no window, only an item on the tab control further down. Its entry in
      // m_controls stays null, while its page number has already been stored above.
      case ControlKind::TabPage: continue;
      // The containers paint first and never over the controls they hold.
      case ControlKind::TabContainer: cls = WC_TABCONTROLW; style = WS_CHILD; break;
      case ControlKind::Frame:
      case ControlKind::CaptionFrame: style = WS_CHILD | BS_GROUPBOX; break;
      case ControlKind::Tree:
        cls = WC_TREEVIEWW;
        style |= TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Label: cls = L"STATIC"; style |= SS_LEFT | SS_NOPREFIX; break;
      case ControlKind::TextArea: cls = L"STATIC"; style |= SS_LEFT | SS_NOPREFIX; break;
      case ControlKind::TextBox:
      case ControlKind::CellEditor:
        cls = L"EDIT";
        style |= ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Button: style |= BS_PUSHBUTTON; break;
      case ControlKind::PictureButton: style |= BS_PUSHBUTTON | BS_ICON; break;
      case ControlKind::CheckBox: style |= BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER; break;
      case ControlKind::Grid:
        cls = WC_LISTVIEWW;
        // With LVS_OWNERDATA the list stores no cell texts. It knows only how many rows there are
        // and asks for each text through LVN_GETDISPINFOW, so a changed cell needs a repaint and
        // no copying.
        style |= LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::ProgressBar: cls = PROGRESS_CLASSW; break;
    }
    const std::wstring caption = d.kind == ControlKind::TabContainer ? std::wstring() : captionOf(d);
    // The id is kControlBase plus the table index, which WM_COMMAND turns back into the entry: id
    // 1005 is kControls[5]. The parent is always the main window, even for controls drawn inside a
    // frame or page, so the dialog keys can walk them as siblings and pixels has to add the
    // containers' offsets.
    const HWND hwnd = CreateWindowExW(exStyle, cls, caption.c_str(), style, 0, 0, 10, 10, m_hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlBase + static_cast<int>(i))),
                                      instance(), nullptr);
    m_controls[i] = hwnd;
    addTip(hwnd, toolTipOf(d));
  }
  // The status line: between the changes button and Exit, above the progress bar.
  m_status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS | SS_OWNERDRAW | SS_NOTIFY, 0, 0, 10,
                             10, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusLineId)), instance(), nullptr);
  if (m_tooltip) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = m_hwnd;
    info.uId = reinterpret_cast<UINT_PTR>(m_status);
    // The text is asked for with TTN_GETDISPINFOW whenever the tip is about to appear, so it
    // follows m_statusTip without registering the tool again after each change.
    info.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Setting a maximum width also makes the tooltip honour line breaks, which the status text has
    // between its rows.
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
  }
  // The containers lie under the controls they hold.
  for (std::string_view name : {"Frame1", "Frame3", "Frame2", "SSTab1"})
    SetWindowPos(control(name), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  const HWND tab = control("SSTab1");
  // The tab's pages in the window's own face, the colour every label and box on them has.
  SetWindowTheme(tab, L"", L"");
  // The items are numbered in the table's order, and showTab compares that number with the result
  // of pageOf. The table must therefore list TabMain before TabSQL.
  int page = 0;
  for (const presentation::ControlDesign& d : kControls) {
    if (d.kind != ControlKind::TabPage) continue;
    std::wstring name = captionOf(d);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = name.data();
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(page++), reinterpret_cast<LPARAM>(&item));
  }
  ListView_SetExtendedListViewStyle(control("MSFlexGrid1"), LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  // A cell holds a query of any length; the box's own limit would cut it.
  for (std::string_view name : {"TxtEditCell", "TxtOldPath", "TxtNewPath", "TxtOldSQL", "TxtNewSQL"})
    SendMessageW(control(name), EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  // Sets the bar's scale to thousandths, from 0 to 1000.
  SendMessageW(control("ProgressBar1"), PBM_SETRANGE32, 0, 1000);
  for (std::string_view name : {"TxtNewPath", "TxtEditCell", "MSFlexGrid1", "CmdOpenProj"})
    SetWindowSubclass(control(name), &MainWindow::controlProc, 1, reinterpret_cast<DWORD_PTR>(this));
  // The header is a window of its own inside the list. Its mouse messages do not pass through the
  // list's procedure, so it is subclassed as well.
  SetWindowSubclass(ListView_GetHeader(control("MSFlexGrid1")), &MainWindow::controlProc, 1,
                    reinterpret_cast<DWORD_PTR>(this));

  // The shortcuts of the actions' table: Ctrl (and Shift) with a letter.
  std::vector<ACCEL> keys;
  for (const presentation::ActionInfo& a : presentation::actions())
    for (const presentation::Shortcut& s : a.shortcuts)
      if (s.key)
        keys.push_back({static_cast<BYTE>(FCONTROL | FVIRTKEY | (s.shift ? FSHIFT : 0)), static_cast<WORD>(s.key),
                        static_cast<WORD>(kActionBase + static_cast<int>(a.id))});
  if (!keys.empty()) m_accelerators = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  // Controls with a page number wait for showTab. This loop shows the ones that belong to no page
  // and are not marked hidden.
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (m_controls[i] && m_pages[i] < 0 && !kControls[i].hidden) ShowWindow(m_controls[i], SW_SHOW);
}

void MainWindow::applyFonts() {
  // Runs again after each DPI change, so the fonts of the previous scale are released first and
  // the controls receive the new ones before this method returns.
  for (HFONT font : {m_font, m_boldFont, m_buttonFont})
    if (font) DeleteObject(font);
  // The design places were drawn for a small 8-point face.
  LOGFONTW face{};
  // A negative height asks for the size of the characters without the extra line spacing. 8 points
  // are 8 * 96 / 72, rounded to 11 pixels at 96 DPI, and 16 pixels at 144 DPI.
  face.lfHeight = -MulDiv(8, static_cast<int>(m_dpi), 72);
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  wcscpy(face.lfFaceName, L"Tahoma");
  m_font = CreateFontIndirectW(&face);
  face.lfWeight = FW_BOLD;
  m_boldFont = CreateFontIndirectW(&face);
  // Copied after the weight was set, so the button face is bold too. Its height in half points
  // over 144 gives 21 * 96 / 144 = 14 pixels at 96 DPI.
  LOGFONTW arial = face;
  arial.lfHeight = -MulDiv(21, static_cast<int>(m_dpi), 144);  // 10.5 points
  wcscpy(arial.lfFaceName, L"Arial");
  m_buttonFont = CreateFontIndirectW(&arial);
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    if (!m_controls[i]) continue;
    const HFONT font = kControls[i].face == presentation::Face::ArialBold ? m_buttonFont : m_font;
    SendMessageW(m_controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SendMessageW(m_status, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  // The header keeps a font of its own. It is set after the loop has given the list the plain
  // font, so the bold one is the last the header receives.
  SendMessageW(ListView_GetHeader(control("MSFlexGrid1")), WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), FALSE);
  if (m_tooltip) SendMessageW(m_tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

  // The pictures at the size the buttons have at this DPI, in the order of the buttons' icons.
  const std::pair<std::string_view, int> pictures[] = {
      {"CmdOpenProj", IDI_BUTTON_OPEN},         {"CmdSave", IDI_BUTTON_SAVE},
      {"CmdSaveAs", IDI_BUTTON_SAVEAS},         {"CmdExport_0", IDI_BUTTON_EXPORT_SHORT},
      {"CmdExport_1", IDI_BUTTON_EXPORT_FULL},  {"CmdExit", IDI_BUTTON_EXIT},
      {"CmdSortSQL_0", IDI_BUTTON_SORT_ASCENDING}, {"CmdSortSQL_1", IDI_BUTTON_SORT_DESCENDING}};
  for (const auto& [name, id] : pictures) {
    const presentation::ControlDesign* d = presentation::findControl(name);
    if (!d) continue;
    // The icon is square and leaves 10 pixels of the button's shorter side for its border, but is
    // never smaller than 8. A button of 495 by 495 twips is 33 pixels wide at 96 DPI and gets an
    // icon of 23.
    const int side = std::max(8, std::min(toPixels(d->place.width, m_dpi), toPixels(d->place.height, m_dpi)) - 10);
    auto* icon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, side, side, 0));
    // The button returns the icon it had before and does not free it. At a DPI change that is the
    // icon loaded by the previous run of this method, so it is destroyed here.
    auto* old = reinterpret_cast<HICON>(SendMessageW(control(name), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    if (old) DestroyIcon(old);
  }
  // The tree's images, one per image index, at the small icon size of this DPI.
  const int side = GetSystemMetricsForDpi(SM_CXSMICON, m_dpi);
  HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, kImageCount, 0);
  // The images are used together or not at all. Each must land at its own index, because
  // reloadTree addresses them by number; one that fails to load would shift the rest, so the tree
  // is then shown without pictures.
  bool complete = images != nullptr;
  for (int i = 0; i < kImageCount && complete; ++i) {
    auto* icon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(IDI_TREE_FIRST + i), IMAGE_ICON, side, side, 0));
    complete = icon && ImageList_AddIcon(images, icon) == i;
    // The image list keeps its own copy of the picture, so the loaded icon is no longer needed
    // whether or not adding it worked.
    if (icon) DestroyIcon(icon);
  }
  // The tree view does not own its image list, so the replaced one is destroyed here. When the new
  // set is incomplete the tree gets null, and the partial list is destroyed below.
  HIMAGELIST old = TreeView_SetImageList(control("TreeView1"), complete ? images : nullptr, TVSIL_NORMAL);
  if (old) ImageList_Destroy(old);
  if (!complete && images) ImageList_Destroy(images);
  // Items are inserted with or without picture indexes depending on whether an image list is set,
  // so the tree is rebuilt after that may have changed. In the constructor no items exist yet, and
  // the first refresh fills the tree.
  if (!m_treeItems.empty()) reloadTree();
}

// ---------------------------------------------------------------- places and resizing

RECT MainWindow::pixels(std::size_t index) const {
  // The place inside the client area: the containers' places added (a tab page has none:
  // its controls are measured from the tabbed container's corner).
  const auto places = m_layout.places();
  // The sum is formed in twips and rounded once at the end. Rounding each container's offset by
  // itself could add up to a shift of some pixels for deeply nested controls.
  int left = places[index].left, top = places[index].top;
  for (const presentation::ControlDesign* c = presentation::findControl(kControls[index].container); c;
       c = presentation::findControl(c->container)) {
    const presentation::TwipRect& p = places[*presentation::controlIndex(c->name)];
    left += p.left;
    top += p.top;
  }
  const presentation::TwipRect& own = places[index];
  // The far edges are rounded from their own positions, not as left plus a rounded width, so
  // controls that touch in the design touch on the screen. At 96 DPI, left 100 and width 100 give
  // pixels 7 to 13, and a neighbour at 200 starts at 13. The maximum below turns a negative size
  // into an empty one.
  const int x = toPixels(left, m_dpi), y = toPixels(top, m_dpi);
  const int right = toPixels(left + own.width, m_dpi), bottom = toPixels(top + own.height, m_dpi);
  return RECT{x, y, std::max(right, x), std::max(bottom, y)};
}

void MainWindow::applyAllPlaces() {
  // The moves are collected and carried out together, which avoids showing half-moved controls. If
  // DeferWindowPos fails it returns null and the batch is gone; the later places are then skipped,
  // and so is the closing call. The extra slot is for the status line.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(m_controls.size()) + 1);
  auto place = [&batch](HWND hwnd, const RECT& r) {
    if (batch && hwnd)
      batch = DeferWindowPos(batch, hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  };
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    // The cell editor has no fixed place: followCell puts it over the cell being edited.
    if (!m_controls[i] || kControls[i].kind == ControlKind::CellEditor) continue;
    RECT r = pixels(i);
    // A label is as large as its text; only its corner is designed.
    if (kControls[i].kind == ControlKind::Label) {
      const HWND frame = control(kControls[i].container);
      RECT container{};
      if (frame) GetWindowRect(frame, &container);
      r.right = r.left + toPixels(kControls[i].container == "Frame1" ? 3135 : 1150, m_dpi);
      r.bottom = r.top + toPixels(240, m_dpi);
    }
    place(m_controls[i], r);
  }
  // The status line fills the bottom frame between the changes button and Exit.
  const RECT changes = pixels(*presentation::controlIndex("CmdShowChanges"));
  const RECT exit = pixels(*presentation::controlIndex("CmdExit"));
  const int gap = toPixels(120, m_dpi);
  const RECT frame = pixels(*presentation::controlIndex("Frame2"));
  // With the buttons too close together, the maximum gives a width of zero instead of a negative
  // one. The height runs from 120 to 600 twips below the frame's top, 32 pixels at 96 DPI.
  place(m_status, RECT{changes.right + gap, frame.top + toPixels(120, m_dpi), std::max(changes.right + gap, exit.left - gap),
                       frame.top + toPixels(600, m_dpi)});
  if (batch) EndDeferWindowPos(batch);
  // The cell's rectangle is read from the list itself, so the editor can follow only after the
  // batch has moved the list.
  if (m_grid && m_grid->editorOpen()) followCell();
  InvalidateRect(m_hwnd, nullptr, TRUE);
}

void MainWindow::resized(int clientWidth, int clientHeight) {
  // The layout counts in twips, so the same arrangement serves every DPI. The column limit below
  // is a pixel size and is converted again on each call, because the DPI may have changed: 15
  // pixels are 225 twips at 96 DPI and 150 at 144.
  const presentation::ResizeOutcome outcome = m_layout.resize(toTwips(clientWidth, m_dpi), toTwips(clientHeight, m_dpi));
  if (outcome.first) m_minimum = {clientWidth, clientHeight};
  m_layout.setSmallestColumn(toTwips(kMinColumnPixels, m_dpi));
  m_layout.applyColumns(workspace().grid);
  showColumnWidths();
  applyAllPlaces();
  // The layout may ask for another window size than the one it was given. SetWindowPos then sends
  // WM_SIZE, which enters this method again before it returns, so this has to stay the last step.
  if (outcome.sizeBack) {
    RECT frame{0, 0, toPixels(outcome.width, m_dpi), toPixels(outcome.height, m_dpi)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, m_dpi);
    SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void MainWindow::showColumnWidths() {
  const HWND list = control("MSFlexGrid1");
  const Grid& grid = workspace().grid;
  // The list's column numbers equal the grid's, column 0 included. The grid's widths are in twips
  // and stay the source; the list receives only their pixels.
  for (int c = 0; c < grid.cols(); ++c) ListView_SetColumnWidth(list, c, toPixels(grid.colWidth(c), m_dpi));
  if (m_grid && m_grid->editorOpen()) followCell();
}

void MainWindow::showTab(int tab) {
  // Setting the selection by message raises no TCN_SELCHANGE, so the notification handler can call
  // this without a loop. An open cell editor is not committed here: whoever leaves the SQL page
  // has to do that first.
  m_tab = tab;
  TabCtrl_SetCurSel(control("SSTab1"), tab);
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    if (!m_controls[i] || m_pages[i] < 0 || kControls[i].hidden) continue;
    ShowWindow(m_controls[i], m_pages[i] == tab ? SW_SHOW : SW_HIDE);
  }
  // The about button belongs to the container and is shown with the first tab only.
  ShowWindow(control("CmdAbout"), tab == 0 ? SW_SHOW : SW_HIDE);
  // The editor floats above the list and is shown only when a cell is opened, so it is hidden
  // apart from the page loop when another page comes up.
  if (tab != 1) ShowWindow(control("TxtEditCell"), SW_HIDE);
}

// ---------------------------------------------------------------- the form

void MainWindow::handIn() {
  // While the user types, the truth is in the controls, and this copies it into the form. The
  // form's commands in this class follow one pattern: handIn, the form's method, then
  // followOutcome or refresh. Without the first step a command would work with old texts, and the
  // refresh after it could overwrite what was typed.
  for (std::size_t i = 0; i < std::size(kBoxControls); ++i)
    m_form->setText(presentation::kBoxes[i], utf8(textOf(control(kBoxControls[i]))));
  for (std::size_t i = 0; i < std::size(kCheckControls); ++i)
    m_form->setChecked(presentation::kChecks[i], SendMessageW(control(kCheckControls[i]), BM_GETCHECK, 0, 0) == BST_CHECKED);
  m_form->setGridWidth(m_layout.gridWidth());
}

void MainWindow::followOutcome(const presentation::Outcome& outcome) {
  // A refused command can name the box at fault; its value is the index into kBoxControls. The
  // window is refreshed after a refusal too, because the form's status may have changed.
  if (outcome.kind == presentation::Outcome::Refused && outcome.focus)
    SetFocus(control(kBoxControls[static_cast<std::size_t>(*outcome.focus)]));
  refresh();
}

void MainWindow::refresh() {
  // The form counts a revision for each part of its state, and only the parts whose number differs
  // from the last seen one are shown again. The numbers are taken before the work, so a change
  // made meanwhile gives a difference at the next call instead of being lost.
  const presentation::FormRevisions now = m_form->revisions();
  const bool all = !m_seenAny;
  m_seenAny = true;
  // The old value is put back at the end instead of false, so a refresh inside another guarded
  // step does not end that step's guard. While the flag is set, the tree's notifications are not
  // taken for actions of the user.
  const bool was = m_syncing;
  m_syncing = true;
  if (all || now.texts != m_seen.texts)
    for (std::size_t i = 0; i < std::size(kBoxControls); ++i)
      setTextOf(control(kBoxControls[i]), wide(m_form->text(presentation::kBoxes[i])));
  if (all || now.checks != m_seen.checks) {
    for (std::size_t i = 0; i < std::size(kCheckControls); ++i) {
      const HWND box = control(kCheckControls[i]);
      SendMessageW(box, BM_SETCHECK, m_form->checked(presentation::kChecks[i]) ? BST_CHECKED : BST_UNCHECKED, 0);
      EnableWindow(box, m_form->checkEnabled(presentation::kChecks[i]));
    }
    setTextOf(control("Label1_0"), text(m_form->label(0)));
    setTextOf(control("Label1_1"), text(m_form->label(1)));
  }
  // Comes before the selection: the rebuild throws away the tree's items along with their
  // selection and fills m_treeItems, which showTreeSelection looks up. That is why a changed tree
  // alone also triggers the next line.
  if (all || now.tree != m_seen.tree) reloadTree();
  if (all || now.tree != m_seen.tree || now.selection != m_seen.selection) showTreeSelection();
  if (all || now.grid != m_seen.grid) reloadGrid();
  if (all || now.title != m_seen.title) SetWindowTextW(m_hwnd, wide(m_form->title()).c_str());
  if (all || now.status != m_seen.status) {
    const presentation::StatusText status = m_form->status();
    std::wstring shown;
    for (const auto& row : status.rows) {
      if (!shown.empty()) shown += L"\r\n";
      for (const presentation::StatusSpan& span : row) shown += wide(span.text);
    }
    // Without a tip from the form the full status text serves, so a row cut with an ellipsis can
    // still be read. The string is a member because the tooltip is given a pointer to its buffer.
    m_statusTip = wide(status.tip.empty() ? utf8(shown) : status.tip);
    m_statusText = status;
    // Painting uses the spans in m_statusText, not this text. It is set all the same, so that the
    // window carries its contents as plain text for programs that read it.
    SetWindowTextW(m_status, shown.c_str());
    InvalidateRect(m_status, nullptr, TRUE);
    ShowWindow(m_status, shown.empty() ? SW_HIDE : SW_SHOW);
  }
  if (all || now.enables != m_seen.enables)
    for (const presentation::ActionInfo& a : presentation::actions())
      if (HWND button = a.control.empty() ? nullptr : control(a.control)) EnableWindow(button, m_form->enabled(a.id));
  m_seen = now;
  m_syncing = was;
  // The form wants to close but may still be in the middle of the call that led here, so the
  // request is posted and handled from the message loop.
  if (m_form->closeWhenDone() && m_hwnd) PostMessageW(m_hwnd, kCloseLater, 0, 0);
}

void MainWindow::drawStatus(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  // The font the context had is selected again at the end. A font still selected into a context
  // cannot be deleted, and applyFonts deletes m_font at the next DPI change.
  const HGDIOBJ oldFont = SelectObject(dc, m_font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Each row on a line of its own; the counts of changed entries without a file at the new
  // place in red. A row wider than the line is cut with an ellipsis.
  int y = item.rcItem.top;
  for (const auto& row : m_statusText.rows) {
    int x = item.rcItem.left;
    for (const presentation::StatusSpan& span : row) {
      const std::wstring part = wide(span.text);
      SetTextColor(dc, span.warning ? RGB(0xC0, 0, 0) : GetSysColor(COLOR_BTNTEXT));
      // Each span gets the room from the current x to the line's right edge. With 100 pixels and
      // spans of 60 and 70, the first is drawn whole, the second is cut to 40 with an ellipsis,
      // and x reaches 130, which ends the row.
      RECT r{x, y, item.rcItem.right, y + metrics.tmHeight};
      DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      SIZE size{};
      GetTextExtentPoint32W(dc, part.c_str(), static_cast<int>(part.size()), &size);
      x += size.cx;
      if (x >= item.rcItem.right) break;
    }
    y += metrics.tmHeight;
  }
  SelectObject(dc, oldFont);
}

bool MainWindow::commitEditor() {
  // True means the caller may go on: no editor was open, or its text was accepted. On false the
  // text was refused and the callers stop, so the user can correct it. The outcome is applied in
  // both cases.
  if (!m_grid->editorOpen()) return true;
  const GridOutcome outcome = m_grid->commitEditor(editorText());
  apply(outcome);
  return !outcome.refused;
}

void MainWindow::action(ActionId id, HWND button) {
  // While a command runs, messages can still be handled, so a second command has to be turned away
  // here. Exit is let through because closeRequested can wait for the running one.
  if (m_form->busy() && id != ActionId::Exit) return;
  switch (id) {
    case ActionId::Exit: PostMessageW(m_hwnd, WM_CLOSE, 0, 0); return;
    case ActionId::Undo:
    // Handled before the editor is committed, because undoOrRedo gives an open cell editor its own
    // undo.
    case ActionId::Redo: undoOrRedo(id == ActionId::Undo); return;
    default: break;
  }
  // The editors that hold the keyboard let go of it first, as they would when a click takes it.
  if (!commitEditor()) return;
  // Moving the focus to the button makes the new-path box lose it, and its EN_KILLFOCUS runs
  // newPathLeft before the action. After a shortcut the button may lie on the other page, and an
  // invisible window is not given the keyboard.
  if (button && IsWindowVisible(button)) SetFocus(button);
  if (id == ActionId::ShowChanges) {
    handIn();
    // If focus did not move above, the new-path box may still hold a text that was never taken
    // over. It is treated as left here, so that the list of changes includes it.
    if (m_form->newPathLeft().ran()) refresh();
    showChanges();
    return;
  }
  if (id == ActionId::FindFiles) {
    handIn();
    followOutcome(m_form->press(id));
    // Made after press has run, so it starts from the state that command left. The callback runs
    // while the dialog is still open and refreshes this window behind it; it captures this, which
    // is sound because runModal returns before the method ends.
    FindFilesDialog dialog(m_hwnd, m_form->findFilesStart(), *m_settings, m_font,
                           [this](const std::vector<DirectoryMove>& moves, const std::string& home) {
                             handIn();
                             followOutcome(m_form->applyMoves(moves, home));
                           });
    dialog.runModal();
    return;
  }
  handIn();
  followOutcome(m_form->press(id));
}

void MainWindow::setRunCodePage(const CodePage& codePage) {
  handIn();
  followOutcome(m_form->setRunCodePage(codePage));
}

void MainWindow::showTreeMenu(POINT screen) {
  HMENU menu = CreatePopupMenu();
  HMENU pages = CreatePopupMenu();
  for (std::size_t i = 0; i < kCodePages.size(); ++i) {
    const std::wstring name = wide(kCodePages[i]->name());
    // The current page is recognised by its address, so the form's page must be one of the objects
    // kCodePages points to, not a copy.
    AppendMenuW(pages, MF_STRING | (kCodePages[i] == &m_form->codePage() ? MF_CHECKED : 0), kCodePageBase + i, name.c_str());
  }
  // Reopening in another code page would drop the unsaved changes: it waits for them.
  const bool locked = workspace().modified();
  AppendMenuW(menu, MF_POPUP | (locked ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(pages),
              text(locked ? MessageId::MenuCodePageLocked : MessageId::MenuCodePage).c_str());
  AppendMenuW(menu, MF_STRING, kVariablesCommand, text(MessageId::MenuVariables).c_str());
  AppendMenuW(menu, MF_STRING | (m_form->replaceExtensions() ? MF_CHECKED : 0), kExtensionsCommand,
              text(MessageId::MenuReplaceExtensions).c_str());
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND. A dismissed menu gives
  // 0, which matches none of the branches below.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hwnd, nullptr);
  // Destroying the menu destroys the attached submenu of code pages with it, so that one needs no
  // call of its own.
  DestroyMenu(menu);
  if (chosen >= kCodePageBase && chosen < kCodePageBase + static_cast<int>(kCodePages.size())) {
    handIn();
    followOutcome(m_form->chooseCodePage(*kCodePages[static_cast<std::size_t>(chosen - kCodePageBase)]));
  } else if (chosen == kVariablesCommand) {
    // An empty result means there is nothing to take over. Otherwise the mappings go both to the
    // settings, for later runs, and to the form, for the open project.
    if (const auto mappings = editVariables(m_hwnd, m_form->variables(), *m_prompter, m_font)) {
      m_settings->rememberVariables(*mappings);
      m_form->setVariables(*mappings);
      refresh();
    }
  } else if (chosen == kExtensionsCommand) {
    const bool on = !m_form->replaceExtensions();
    m_settings->rememberReplaceExtensions(on);
    m_form->setReplaceExtensions(on);
  }
}

void MainWindow::clickedCheck(Check check) {
  // The check box has already switched itself when its click arrives, so handIn below carries the
  // new state into the form before clickCheck reacts to it.
  if (!commitEditor()) return;
  handIn();
  followOutcome(m_form->clickCheck(check));
}

void MainWindow::selectNode(int node) {
  // Node numbers count from 1 in the workspace's tree; the callers have already turned away 0.
  handIn();
  followOutcome(m_form->selectNode(node));
}

void MainWindow::load(const std::wstring& projectFile) {
  // Unlike openNamed, this tests neither for a running command nor for an open editor, so the
  // caller has to know that neither is in the way.
  handIn();
  followOutcome(m_form->load(utf8(projectFile)));
}

void MainWindow::openNamed(const std::wstring& file) {
  // Dropped files and the recent list come through here. Both can arrive while a command runs or a
  // cell is being edited, and the request is then ignored or stops at the refused text.
  if (m_form->busy() || !commitEditor()) return;
  handIn();
  followOutcome(m_form->openNamed(utf8(file)));
}

void MainWindow::newPathLeft() {
  handIn();
  followOutcome(m_form->newPathLeft());
}

void MainWindow::undoOrRedo(bool undo) {
  // While a cell is being edited the keys are the editor's own.
  if (m_grid->editorOpen()) {
    // An edit box remembers one step, and undoing twice brings the text back, so the same message
    // serves for both undo and redo.
    SendMessageW(control("TxtEditCell"), EM_UNDO, 0, 0);
    return;
  }
  if (m_form->busy() || !commitEditor()) return;
  handIn();
  followOutcome(m_form->press(undo ? ActionId::Undo : ActionId::Redo));
}

void MainWindow::dropped(HDROP drop) {
  std::vector<std::string> files;
  // The index 0xFFFFFFFF asks for the number of files. In the loop a null buffer asks for a name's
  // length without its terminator, hence n + 1 for the buffer and the cut back to n.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT n = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring file(n + 1, L'\0');
    DragQueryFileW(drop, i, file.data(), n + 1);
    file.resize(n);
    files.push_back(utf8(file));
  }
  // Frees the drop's memory, so it has to come after the last name is read and before a project is
  // opened, which may take long.
  DragFinish(drop);
  if (const auto project = presentation::MainForm::droppedProject(files)) openNamed(wide(*project));
}

void MainWindow::showRecentMenu() {
  const std::vector<std::string> names = m_settings->recentProjects();
  if (names.empty()) return;
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::wstring shown = wide(names[i]);
    // Only the shown copy gets backslashes. The name that is opened is taken from the list by its
    // index, exactly as it was stored.
    std::replace(shown.begin(), shown.end(), L'/', L'\\');
    AppendMenuW(menu, MF_STRING, kRecentBase + static_cast<UINT_PTR>(i), shown.c_str());
  }
  RECT r;
  GetWindowRect(control("CmdOpenProj"), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, m_hwnd, nullptr);
  DestroyMenu(menu);
  if (chosen >= kRecentBase && chosen < kRecentBase + static_cast<int>(names.size()))
    openNamed(wide(names[static_cast<std::size_t>(chosen - kRecentBase)]));
}

void MainWindow::showChanges() { showChangesDialog(m_hwnd, *m_form, m_font); }

// When requestClose says no, the window stays. The form remembers the wish, and the refresh after
// the command posts kCloseLater, which leads here again.
void MainWindow::closeRequested() {
  // A command still runs (a copy, a box it asks): the window closes when it has ended.
  if (!m_form->requestClose()) return;
  // Unsaved edits are dropped without a question; the project file is never held open.
  DestroyWindow(m_hwnd);
}

bool MainWindow::preTranslate(MSG& msg) {
  // The message loop calls this before it dispatches; true means the message is used up. Messages
  // for other windows, such as owned dialogs, are not touched. The shortcuts are tried before the
  // dialog keys, which would otherwise get to see the same key presses first.
  if (!m_hwnd || !isWithin(msg.hwnd, m_hwnd)) return false;
  if (m_accelerators && TranslateAcceleratorW(m_hwnd, m_accelerators, &msg)) return true;
  return IsDialogMessageW(m_hwnd, &msg) != 0;
}

// ---------------------------------------------------------------- the tree

void MainWindow::reloadTree() {
  const HWND tree = control("TreeView1");
  const Tree& t = workspace().tree;
  // Deleting and expanding items raises the same notifications as the user's own actions. The flag
  // keeps them from selecting nodes or changing the form's record of what is expanded.
  const bool was = m_syncing;
  m_syncing = true;
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  // Indexed by node number, so slot 0 stays unused. With 3 nodes the list has 4 entries.
  m_treeItems.assign(static_cast<std::size_t>(t.count()) + 1, nullptr);
  const bool images = TreeView_GetImageList(tree, TVSIL_NORMAL) != nullptr;
  std::wstring label;
  // A parent's handle is read from m_treeItems, so each parent must have a lower number than its
  // children. The node number goes into lParam, which is how notifications find the node again.
  for (int i = 1; i <= t.count(); ++i) {
    const TreeNode& node = t.node(i);
    label = fromProject(node.text, m_form->codePage());
    TVINSERTSTRUCTW insert{};
    insert.hParent = node.parent ? m_treeItems[static_cast<std::size_t>(node.parent)] : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = label.data();
    insert.item.lParam = i;
    if (images && node.image > 0) {
      insert.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      // The nodes count images from 1, with 0 for none, while the image list counts from 0: image
      // 1 is entry 0. Both indexes are set, or a selected item would change its picture.
      insert.item.iImage = insert.item.iSelectedImage = node.image - 1;
    }
    m_treeItems[static_cast<std::size_t>(i)] = TreeView_InsertItem(tree, &insert);
  }
  // A second pass, because an item can be expanded only once it has children, and those are
  // inserted after it.
  for (int i = 1; i <= t.count(); ++i)
    if (t.node(i).expanded) TreeView_Expand(tree, m_treeItems[static_cast<std::size_t>(i)], TVE_EXPAND);
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
  m_syncing = was;
}

void MainWindow::showTreeSelection() {
  const HWND tree = control("TreeView1");
  const int selected = workspace().tree.selected;
  // A node number that is 0 or beyond the items built last gives null, which clears the tree's
  // selection. If the item is already selected nothing happens, so the tree does not scroll under
  // the user.
  HTREEITEM item = selected > 0 && static_cast<std::size_t>(selected) < m_treeItems.size()
                       ? m_treeItems[static_cast<std::size_t>(selected)]
                       : nullptr;
  if (item == TreeView_GetSelection(tree)) return;
  const bool was = m_syncing;
  m_syncing = true;
  TreeView_SelectItem(tree, item);
  if (item) TreeView_EnsureVisible(tree, item);
  m_syncing = was;
}

// ---------------------------------------------------------------- the grid

void MainWindow::reloadGrid() {
  const HWND list = control("MSFlexGrid1");
  Grid& g = workspace().grid;
  if (m_layout.adoptLoadedColumns(g)) m_layout.applyColumns(g);
  // Row 0 is the list's header, column 0 its first column, drawn as fixed cells.
  const HWND header = ListView_GetHeader(list);
  const int shown = header ? Header_GetItemCount(header) : 0;
  // Surplus columns are removed from the right, so the numbers of the remaining ones do not shift
  // during the loop. The columns that stay are then rewritten and the missing ones added at the
  // end.
  for (int c = shown - 1; c >= g.cols(); --c) ListView_DeleteColumn(list, c);
  for (int c = 0; c < g.cols(); ++c) {
    std::wstring title = wide(presentation::shownCellText(g, m_form->codePage(), 0, c));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The cells read from the left; only the header's titles are centred (below).
    column.fmt = LVCFMT_LEFT;
    column.pszText = title.data();
    column.cx = toPixels(g.colWidth(c), m_dpi);
    if (c < shown)
      ListView_SetColumn(list, c, &column);
    else
      ListView_InsertColumn(list, c, &column);
  }
  if (header)
    for (int c = 1; c < g.cols(); ++c) {
      // A column's own format would align the cells along with the title, so the centring is
      // written into the header's item directly, after the column has been set.
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      item.fmt = HDF_CENTER | HDF_STRING;
      Header_SetItem(header, c, &item);
    }
  // The header row does not count as an item: a grid of 11 rows shows 10. LVSICF_NOSCROLL keeps
  // the list where the user scrolled it.
  ListView_SetItemCountEx(list, std::max(g.rows() - 1, 0), LVSICF_NOSCROLL);
  InvalidateRect(list, nullptr, TRUE);
}

LRESULT MainWindow::drawGridCell(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    // The list draws in stages, and each answer asks for the next finer one: first the items, then
    // their subitems. Without these two answers the colours could not be chosen for single cells.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const CellBlock block = m_grid->shownSelection().block;
      // The draw structure counts items from 0, the grid's block counts rows from 1. A block from
      // (2, 1) to (3, 2) therefore colours items 1 and 2 in columns 1 and 2.
      const int r = static_cast<int>(draw->nmcd.dwItemSpec) + 1, c = draw->iSubItem;
      const bool inBlock = !block.empty() && r >= block.top && r <= block.bottom && c >= block.left && c <= block.right;
      // The list's own row selection is never shown: the grid's block is.
      draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
      if (presentation::isFixedCell(r, c)) {
        draw->clrTextBk = GetSysColor(COLOR_BTNFACE);
        draw->clrText = GetSysColor(COLOR_BTNTEXT);
      } else if (inBlock) {
        draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
        draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
      } else {
        draw->clrTextBk = GetSysColor(COLOR_WINDOW);
        draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
      }
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

std::string MainWindow::editorText() const { return utf8(textOf(control("TxtEditCell"))); }

void MainWindow::apply(const GridOutcome& o) {
  const HWND list = control("MSFlexGrid1");
  const HWND editor = control("TxtEditCell");
  // The parts of the outcome are carried out in a fixed order: closing comes before opening, so
  // moving from one cell's editor to the next works in a single outcome. The refresh at the end
  // shows what the command changed in the form.
  if (o.focusGrid) SetFocus(list);
  if (o.editorClosed) ShowWindow(editor, SW_HIDE);
  if (o.editorOpened) {
    const auto& e = m_grid->editor();
    // The page must be visible and the cell scrolled into view before followCell runs, because
    // that method takes a hidden or scrolled-away cell as a reason to report it and not to place
    // the editor.
    if (m_tab != 1) showTab(1);
    ListView_EnsureVisible(list, e.cell.row - 1, FALSE);
    SetWindowTextW(editor, wide(e.text).c_str());
    ShowWindow(editor, SW_SHOW);
    SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    followCell();
    SetFocus(editor);
    // The whole text is selected, so typing replaces it.
    SendMessageW(editor, EM_SETSEL, 0, -1);
  }
  // The new current cell becomes the anchor as well, and the selection shrinks to a block of that
  // one cell. A later Shift with an arrow key extends from here.
  if (o.moveCurrent) {
    m_anchor = *o.moveCurrent;
    const CellBlock block{o.moveCurrent->row, o.moveCurrent->col, o.moveCurrent->row, o.moveCurrent->col};
    m_grid->viewSelectionChanged(*o.moveCurrent, std::span<const CellBlock>(&block, 1));
    ListView_EnsureVisible(list, o.moveCurrent->row - 1, FALSE);
  }
  if (o.leaveGrid != 0) SetFocus(GetNextDlgTabItem(m_hwnd, list, o.leaveGrid < 0 ? TRUE : FALSE));
  if (o.showSelection) {
    const presentation::ShownSelection shown = m_grid->shownSelection();
    // With a block of rows 2 to 5 and columns 1 to 3 and the current cell at (2, 1), the anchor
    // becomes (5, 3). The next Shift step then keeps that corner and moves the other.
    if (!shown.block.empty()) {
      // The corner opposite the current cell is the view's anchor.
      m_anchor = {shown.current.row == shown.block.top ? shown.block.bottom : shown.block.top,
                  shown.current.col == shown.block.left ? shown.block.right : shown.block.left};
    }
  }
  if (o.scrollToCell) ListView_EnsureVisible(list, m_grid->editor().cell.row - 1, FALSE);
  InvalidateRect(list, nullptr, FALSE);
  refresh();
}

void MainWindow::gridClicked(POINT at, bool extend) {
  const HWND list = control("MSFlexGrid1");
  const CellPos cell = cellAt(list, at);
  // Taking the focus from the cell editor raises its EN_KILLFOCUS, which may already close it. The
  // commitEditor below deals with an editor that is still open, and a refused text keeps the
  // selection as it was.
  SetFocus(list);
  // Fixed cells are never current: a click on one leaves the current cell alone.
  if (presentation::isFixedCell(cell.row, cell.col) || m_form->busy()) return;
  if (!commitEditor()) return;
  if (!extend) m_anchor = cell;
  // The anchor may lie on any side of the clicked cell, so the corners are sorted: anchor (5, 3)
  // and a click on (2, 1) give rows 2 to 5 and columns 1 to 3. Without extend the anchor is the
  // cell itself and the block is a single cell.
  const CellBlock block{std::min(cell.row, m_anchor.row), std::min(cell.col, m_anchor.col), std::max(cell.row, m_anchor.row),
                        std::max(cell.col, m_anchor.col)};
  m_grid->viewSelectionChanged(cell, std::span<const CellBlock>(&block, 1));
  InvalidateRect(list, nullptr, FALSE);
}

void MainWindow::gridDoubleClicked(POINT at) {
  const CellPos cell = cellAt(control("MSFlexGrid1"), at);
  // Points outside the cells and the fixed first column are ignored here. Double-clicks on the
  // header row come from the header's own window, in handleControl.
  if (cell.row < 1 || cell.col < 1) return;
  apply(m_grid->doubleClick(cell, editorText()));
}

void MainWindow::gridKey(WPARAM key) {
  const presentation::KeyModifiers mods = modifiers();
  // The grid interaction sees the key first. Only a key it neither consumes nor refuses moves the
  // current cell below, and that is read after the outcome was applied, since the command may have
  // moved it.
  const GridOutcome outcome = m_grid->gridKey(presentation::keyOf(static_cast<int>(key), mods), mods, editorText());
  apply(outcome);
  if (outcome.consumed || outcome.refused) return;
  // The list's own keys: the arrows and pages move the current cell, with Shift its block.
  const Grid& g = workspace().grid;
  const int rows = g.rows(), cols = g.cols();
  // Row 0 and column 0 are fixed, so without at least two of each there is no cell to move to, and
  // the limits below would leave the grid.
  if (rows < 2 || cols < 2) return;
  const presentation::ShownSelection shown = m_grid->shownSelection();
  CellPos current = shown.current;
  const HWND list = control("MSFlexGrid1");
  // At least 1, so the page keys still move when the list is lower than a row. Each step stops at
  // the grid's edge: with 11 rows, a page of 20 down from row 5 ends at row 10.
  const int page = std::max(1, ListView_GetCountPerPage(list));
  switch (key) {
    case VK_LEFT: current.col = std::max(1, current.col - 1); break;
    case VK_RIGHT: current.col = std::min(cols - 1, current.col + 1); break;
    case VK_UP: current.row = std::max(1, current.row - 1); break;
    case VK_DOWN: current.row = std::min(rows - 1, current.row + 1); break;
    case VK_PRIOR: current.row = std::max(1, current.row - page); break;
    case VK_NEXT: current.row = std::min(rows - 1, current.row + page); break;
    case VK_HOME: current.col = 1; break;
    case VK_END: current.col = cols - 1; break;
    default: return;
  }
  // With Shift the anchor stays and the block spans from it to the current cell; without Shift
  // both coincide.
  if (!mods.shift) m_anchor = current;
  const CellBlock block{std::min(current.row, m_anchor.row), std::min(current.col, m_anchor.col),
                        std::max(current.row, m_anchor.row), std::max(current.col, m_anchor.col)};
  m_grid->viewSelectionChanged(current, std::span<const CellBlock>(&block, 1));
  ListView_EnsureVisible(list, current.row - 1, FALSE);
  InvalidateRect(list, nullptr, FALSE);
}

void MainWindow::editorKey(WPARAM key) {
  const presentation::KeyModifiers mods = modifiers();
  apply(m_grid->editorKey(presentation::keyOf(static_cast<int>(key), mods), mods, editorText()));
}

void MainWindow::followCell() {
  if (!m_grid->editorOpen()) return;
  const HWND list = control("MSFlexGrid1");
  const CellPos cell = m_grid->editor().cell;
  RECT r{};
  // LVM_GETSUBITEMRECT takes its question in the rectangle it fills: top holds the column and left
  // the kind of rectangle wanted. Both are overwritten by the answer.
  r.top = cell.col;
  r.left = LVIR_BOUNDS;
  RECT area;
  GetClientRect(list, &area);
  RECT head{};
  if (HWND header = ListView_GetHeader(list)) GetWindowRect(header, &head);
  // The header covers the top of the list's client area, so that strip does not count as visible.
  // With a header of 20 pixels, a cell from 10 to 28 leaves the editor the part from 20 to 28.
  area.top += head.bottom - head.top;
  RECT shown{};
  const bool visible = IsWindowVisible(list) &&
                       SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(cell.row - 1), reinterpret_cast<LPARAM>(&r)) &&
                       IntersectRect(&shown, &r, &area);
  if (!visible) {
    // The cell is hidden or scrolled out of view. The grid interaction decides what becomes of the
    // editor; it is told the typed text and whether the editor still has the keyboard.
    apply(m_grid->cellScrolled(false, editorText(), GetFocus() == control("TxtEditCell")));
    return;
  }
  // The editor is a child of the window, not of the list, so the rectangle is converted from the
  // list's coordinates. A RECT passes as two points here.
  MapWindowPoints(list, m_hwnd, reinterpret_cast<POINT*>(&shown), 2);
  SetWindowPos(control("TxtEditCell"), HWND_TOP, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
               SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- messages

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first message that carries the object. The few that Windows sends earlier find no pointer
  // and get default handling. m_hwnd is set here, so it is valid before CreateWindowExW returns.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The last message a window receives. Clearing m_hwnd tells the destructor that there is nothing
  // left to destroy and makes preTranslate pass messages on.
  if (message == WM_NCDESTROY) {
    self->m_hwnd = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Until the form exists (the window's own creation) nothing is the binding's.
  if (!self->m_form) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // Shortcuts arrive here with an action's id, not a control's. The button that belongs to the
      // action is looked up so that action can give it the focus, and it may be null.
      if (id >= kActionBase && id < kRecentBase) {
        const auto which = static_cast<ActionId>(id - kActionBase);
        action(which, control(presentation::action(which).control));
        return 0;
      }
      if (id < kControlBase || id >= kControlBase + static_cast<int>(kControls.size())) return 0;
      const std::string_view name = kControls[static_cast<std::size_t>(id - kControlBase)].name;
      if (name == "TxtNewPath") {
        // Entering and leaving the box are told to the form as a pair. Leaving counts only when
        // the focus went to another control of this window and no command is running.
        if (code == EN_SETFOCUS) m_form->newPathFocused();
        // A message box or menu takes the keyboard only for a moment; the user has not left the box.
        if (code == EN_KILLFOCUS && !m_form->busy() && isWithin(GetFocus(), m_hwnd)) newPathLeft();
        return 0;
      }
      if (name == "TxtEditCell") {
        // The second argument tells the grid interaction whether the focus left the window
        // altogether or only moved to another control in it.
        if (code == EN_KILLFOCUS && m_grid->editorOpen())
          apply(m_grid->editorLostFocus(editorText(), !isWithin(GetFocus(), m_hwnd)));
        return 0;
      }
      // Change notifications of the other boxes end here too: their texts are not followed key by
      // key but read by handIn when a command needs them.
      if (code != BN_CLICKED) return 0;
      if (name == "CmdCancelCopy") {
        // Goes straight to the progress object and past action, which would turn it away because a
        // command is busy.
        m_progress->cancel();
        return 0;
      }
      for (std::size_t i = 0; i < std::size(kCheckControls); ++i)
        if (name == kCheckControls[i]) {
          clickedCheck(presentation::kChecks[i]);
          return 0;
        }
      for (const presentation::ActionInfo& a : presentation::actions())
        if (a.control == name) {
          action(a.id, control(name));
          return 0;
        }
      return 0;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == m_tooltip && header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        if (reinterpret_cast<HWND>(info->hdr.idFrom) == m_status) info->lpszText = m_statusTip.data();
        return 0;
      }
      if (header->hwndFrom == control("SSTab1") && header->code == TCN_SELCHANGE) {
        // The editor closes with its page, so that what was typed lands in its own cell.
        if (!commitEditor()) {
          // The tab control has already switched when the notification arrives. The editor lives
          // on page 1, so a refused text puts the tab back there, and the page's controls were
          // never hidden.
          TabCtrl_SetCurSel(header->hwndFrom, 1);
          return 0;
        }
        showTab(TabCtrl_GetCurSel(header->hwndFrom));
        return 0;
      }
      if (header->hwndFrom == control("TreeView1")) {
        if (header->code == TVN_SELCHANGEDW) {
          const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
          // A mouse press is answered by the click that follows it; keys and messages at once.
          if (m_syncing || change->action == TVC_BYMOUSE || !change->itemNew.hItem) return 0;
          if (const int node = static_cast<int>(change->itemNew.lParam); node > 0) selectNode(node);
        } else if (header->code == NM_CLICK) {
          TVHITTESTINFO hit{};
          // The notification has no position of its own, so the message's is used. GET_X_LPARAM
          // keeps the sign, which matters on monitors to the left of or above the main one.
          const DWORD where = GetMessagePos();
          hit.pt = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
          ScreenToClient(header->hwndFrom, &hit.pt);
          HTREEITEM item = TreeView_HitTest(header->hwndFrom, &hit);
          if (!item || !(hit.flags & TVHT_ONITEM)) return 0;
          TVITEMW data{};
          data.mask = TVIF_PARAM;
          data.hItem = item;
          TreeView_GetItem(header->hwndFrom, &data);
          const int node = static_cast<int>(data.lParam);
          if (node > 0) {
            // The click selects its node, then the node is clicked: its paths come into the boxes.
            const bool was = m_syncing;
            // The selection raises TVN_SELCHANGEDW; the flag silences it so that the node is
            // selected in the form once, by the call below. As the call does not depend on a
            // change, clicking the node that is already selected also brings its paths back.
            m_syncing = true;
            TreeView_SelectItem(header->hwndFrom, item);
            m_syncing = was;
            selectNode(node);
          }
          return 1;
        } else if (header->code == NM_RCLICK) {
          // The root's menu, at the click.
          TVHITTESTINFO hit{};
          const DWORD where = GetMessagePos();
          const POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
          hit.pt = screen;
          ScreenToClient(header->hwndFrom, &hit.pt);
          HTREEITEM item = TreeView_HitTest(header->hwndFrom, &hit);
          if (item && (hit.flags & TVHT_ONITEM) && item == TreeView_GetRoot(header->hwndFrom) && !m_form->busy())
            showTreeMenu(screen);
          return 1;
        } else if (header->code == TVN_ITEMEXPANDEDW && !m_syncing) {
          const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
          const int node = static_cast<int>(change->itemNew.lParam);
          if (change->action & TVE_EXPAND) {
            m_form->nodeExpanded(node);
          } else {
            // The form may keep the node expanded in its tree. The control has already collapsed
            // it, so in that case it is asked to open it again once this notification is over.
            m_form->nodeCollapsed(node);
            const Tree& tree = workspace().tree;
            if (node >= 1 && node <= tree.count() && tree.node(node).expanded)
              PostMessageW(m_hwnd, kReexpandNode, static_cast<WPARAM>(node), 0);
          }
        }
        return 0;
      }
      if (header->hwndFrom == control("MSFlexGrid1")) {
        if (header->code == LVN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
          if (info->item.mask & LVIF_TEXT) {
            const Grid& g = workspace().grid;
            const int r = info->item.iItem + 1, c = info->item.iSubItem;
            // The list reads the text after this handler has returned, so it must live in a member
            // and not in a local. The next request overwrites it. A row or column the grid no
            // longer has gives an empty text.
            m_cellText = r < g.rows() && c < g.cols() ? wide(presentation::shownCellText(g, m_form->codePage(), r, c))
                                                      : std::wstring();
            info->item.pszText = m_cellText.data();
          }
        } else if (header->code == NM_CUSTOMDRAW) {
          return drawGridCell(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        }
      }
      return 0;
    }
    case WM_SIZE:
      // A minimized window reports a client area of 0 by 0, which would make the layout squeeze
      // everything together.
      if (wParam != SIZE_MINIMIZED) resized(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO:
      // The minimum is 0 until the first layout has run, and until then Windows' own limits hold.
      // It is kept as a client size, so the frame is added before it becomes the tracking size.
      if (m_minimum.cx > 0) {
        // The first size is the smallest from now on.
        RECT frame{0, 0, m_minimum.cx, m_minimum.cy};
        AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, m_dpi);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return 0;
    case WM_DPICHANGED: {
      // The sizes in twips stay; only their pixels change.
      const UINT old = m_dpi;
      m_dpi = HIWORD(wParam);
      // The minimum is held in pixels and has to be scaled by hand: 800 at 96 DPI becomes 1200 at
      // 144. The new m_dpi is set before the fonts, places and columns are redone, since they are
      // computed from it.
      m_minimum = {MulDiv(m_minimum.cx, static_cast<int>(m_dpi), static_cast<int>(old)),
                   MulDiv(m_minimum.cy, static_cast<int>(m_dpi), static_cast<int>(old))};
      applyFonts();
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // Done explicitly, because the move above sends WM_SIZE only if the size really changed.
      reloadGrid();
      showColumnWidths();
      applyAllPlaces();
      return 0;
    }
    case WM_DROPFILES: dropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Leaving the switch here hands items of other windows to the default procedure.
      if (item->hwndItem != m_status) break;
      drawStatus(*item);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Labels, boxes and frames on the window's own face.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      // The brush belongs to the system, so returning it on every message leaks nothing and it
      // must not be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case kReexpandNode: {
      const auto node = static_cast<std::size_t>(wParam);
      // The tree may have been rebuilt between posting and arrival, so the number is checked
      // against the present items. The flag keeps this expansion from being reported to the form
      // as the user's.
      if (node < m_treeItems.size() && m_treeItems[node]) {
        const bool was = m_syncing;
        m_syncing = true;
        TreeView_Expand(control("TreeView1"), m_treeItems[node], TVE_EXPAND);
        m_syncing = was;
      }
      return 0;
    }
    case kCloseLater:
    case WM_CLOSE: closeRequested(); return 0;
    case WM_DESTROY:
      // Ends the message loop only where this window is meant to end the program; otherwise the
      // loop goes on after it is gone.
      if (m_quitOnDestroy) PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  // The reference data is the pointer given to SetWindowSubclass, which leads from the static
  // procedure back to the window object.
  return reinterpret_cast<MainWindow*>(self)->handleControl(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::handleControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND list = control("MSFlexGrid1");
  const HWND editor = control("TxtEditCell");
  if (hwnd == control("TxtNewPath") || hwnd == editor) {
    // Enter (and in the editor Escape and Tab) belong to these boxes, not to the dialog keys.
    if (message == WM_GETDLGCODE && lParam) {
      // lParam is null when the dialog keys ask in general what the control wants; only with a
      // message attached can the answer depend on the key. Other keys, such as Tab in the new-path
      // box, keep their dialog meaning.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (key->message == WM_KEYDOWN &&
          (key->wParam == VK_RETURN || (hwnd == editor && (key->wParam == VK_ESCAPE || key->wParam == VK_TAB))))
        return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN) {
      if (hwnd == editor && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB)) {
        editorKey(wParam);
        return 0;
      }
      if (hwnd != editor && wParam == VK_RETURN) {
        // Enter in the new-path box presses "Заменить".
        SendMessageW(control("CmdChangePath"), BM_CLICK, 0, 0);
        return 0;
      }
    }
    // The key press was handled above, but its character still follows. The single-line edit box
    // would answer it with a beep.
    if (message == WM_CHAR && (wParam == L'\r' || (hwnd == editor && (wParam == L'\x1b' || wParam == L'\t')))) return 0;
  } else if (hwnd == list) {
    switch (message) {
      // The list asks for Tab and the arrows as well, so the dialog keys do not move the focus
      // away. gridKey gets them, and the grid interaction sends the keyboard on through leaveGrid.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
      case WM_LBUTTONDOWN:
        // The click is not passed to the list, so it never starts a row selection or drag of its
        // own. Capturing the mouse keeps the moves coming when the pointer leaves the list during
        // a drag.
        gridClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0);
        SetCapture(hwnd);
        return 0;
      case WM_MOUSEMOVE:
        // Dragging is a click that extends: the anchor stays where the button went down. Points on
        // fixed cells or outside the cells are dropped by gridClicked, so the block keeps its last
        // extent.
        if ((wParam & MK_LBUTTON) && GetCapture() == hwnd) gridClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
        break;
      case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      case WM_LBUTTONDBLCLK: gridDoubleClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
      case WM_KEYDOWN: gridKey(wParam); return 0;
      case WM_CHAR: return 0;
      case WM_NOTIFY: {
        // The header reports to its parent, the list, so its notifications are caught here and not
        // in the main window's WM_NOTIFY. Answering TRUE to the start of tracking forbids it.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The columns keep the widths the window gives them.
        if (header->hwndFrom == ListView_GetHeader(list) &&
            (header->code == HDN_BEGINTRACKW || header->code == HDN_BEGINTRACKA || header->code == HDN_DIVIDERDBLCLICKW))
          return TRUE;
        break;
      }
      case WM_VSCROLL:
      case WM_HSCROLL:
      case WM_MOUSEWHEEL: {
        // The list scrolls first, because followCell reads the cell's new place from it.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (m_grid->editorOpen()) followCell();
        return result;
      }
      default: break;
    }
  } else if (hwnd == ListView_GetHeader(list)) {
    // A double-click on a header cell is the grid's header row double-clicked: it sorts.
    if (message == WM_LBUTTONDBLCLK) {
      HDHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int column = static_cast<int>(SendMessageW(hwnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      // Row 0 stands for the header in the grid's numbering. The fixed column 0 and a miss,
      // reported as -1, are left out, as are hits on the dividers.
      if (column >= 1 && (hit.flags & HHT_ONHEADER)) apply(m_grid->doubleClick({0, column}, editorText()));
      return 0;
    }
    if (message == WM_SETCURSOR) return TRUE;  // no resize cursor over the dividers
  } else if (hwnd == control("CmdOpenProj")) {
    // A right click on the open button lists the last projects.
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONUP) {
      // Both messages end here without default handling. Since the default answer to WM_RBUTTONUP
      // would be to send WM_CONTEXTMENU, swallowing it keeps the menu from opening twice;
      // WM_CONTEXTMENU itself covers the keyboard's menu key.
      showRecentMenu();
      return 0;
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace tamrel::win
