// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "MainLayout.h"
#include "WinText.h"
#include "workspace/StatusLine.h"
#include "../../resources/windows/ResourceIds.h"

namespace tamrel::win {

namespace {

constexpr wchar_t kWindowClass[] = L"TamrelMainWindow";
constexpr UINT kReexpandNode = WM_APP + 1;
constexpr UINT kCloseLater = WM_APP + 2;
// The narrowest a grid column may become when the window narrows, in pixels.
constexpr int kMinColumnPixels = 15;

enum class Kind { Tab, Tree, Group, Label, Edit, Button, Picture, Check, Grid, Progress, Status };

// Every control: its design place in twips inside its container (0: the client area), the
// tab whose page shows it (-1: both), its caption and tooltip (UTF-8).
struct Design {
  int id;
  const char* name;
  int container;
  int page;
  Kind kind;
  double left, top, width, height;
  const char* caption;
  const char* tip;
  int icon;
};

// In tab order: the window's Tab walks the controls in the order they are made.
constexpr Design kDesign[] = {
    {IdSSTab1, "SSTab1", 0, -1, Kind::Tab, 0, 0, 9132, 4692, "", nullptr, 0},
    {IdTreeView1, "TreeView1", IdSSTab1, 0, Kind::Tree, 240, 480, 4572, 4092, "", nullptr, 0},
    {IdFrame1, "Frame1", IdSSTab1, 0, Kind::Group, 5160, 360, 3855, 4212, "Путь", nullptr, 0},
    {IdLabel1_0, "Label1_0", IdFrame1, 0, Kind::Label, 120, 240, 3135, 228, "Старый", nullptr, 0},
    {IdTxtOldPath, "TxtOldPath", IdFrame1, 0, Kind::Edit, 120, 480, 3135, 288, "", nullptr, 0},
    {IdLabel1_1, "Label1_1", IdFrame1, 0, Kind::Label, 120, 840, 3135, 228, "Новый", nullptr, 0},
    {IdTxtNewPath, "TxtNewPath", IdFrame1, 0, Kind::Edit, 120, 1080, 3135, 288, "", nullptr, 0},
    {IdCmdChNewPath, "CmdChNewPath", IdFrame1, 0, Kind::Button, 3360, 1080, 375, 300, "...", nullptr, 0},
    {IdChkAllNames, "ChkAllNames", IdFrame1, 0, Kind::Check, 2040, 1440, 1455, 495, "одинаковые имена", nullptr, 0},
    {IdChkAllProj, "ChkAllProj", IdFrame1, 0, Kind::Check, 120, 1560, 1692, 252, "Во всем проекте", nullptr, 0},
    {IdChkCopyFile, "ChkCopyFile", IdFrame1, 0, Kind::Check, 120, 2280, 2052, 252, "Копировать файлы", nullptr, 0},
    {IdChkOverwrite, "ChkOverwrite", IdFrame1, 0, Kind::Check, 360, 2640, 1812, 252, "Перезаписывать", nullptr, 0},
    {IdCmdChangePath, "CmdChangePath", IdFrame1, 0, Kind::Button, 120, 3720, 972, 372, "Заменить", nullptr, 0},
    {IdCmdFindFiles, "CmdFindFiles", IdFrame1, 0, Kind::Button, 1200, 3720, 1452, 372, "Найти файлы…", nullptr, 0},
    {IdCmdAbout, "CmdAbout", IdSSTab1, 0, Kind::Button, 8520, 0, 615, 255, "About", nullptr, 0},
    {IdMSFlexGrid1, "MSFlexGrid1", IdSSTab1, 1, Kind::Grid, 120, 360, 8892, 3132, "", nullptr, 0},
    {IdFrame3, "Frame3", IdSSTab1, 1, Kind::Group, 120, 3480, 8892, 1092, "", nullptr, 0},
    {IdLabel2, "Label2", IdFrame3, 1, Kind::Label, 120, 240, 1150, 228, "Найти (F5)", nullptr, 0},
    {IdTxtOldSQL, "TxtOldSQL", IdFrame3, 1, Kind::Edit, 1320, 240, 3492, 288, "", nullptr, 0},
    {IdLabel3, "Label3", IdFrame3, 1, Kind::Label, 120, 600, 1150, 228, "Заменить (F6)", nullptr, 0},
    {IdTxtNewSQL, "TxtNewSQL", IdFrame3, 1, Kind::Edit, 1320, 600, 3492, 288, "", nullptr, 0},
    {IdCmdReplaceSQL, "CmdReplaceSQL", IdFrame3, 1, Kind::Button, 5040, 240, 1332, 252, "Заменить", nullptr, 0},
    {IdCmdSortSQL_0, "CmdSortSQL_0", IdFrame3, 1, Kind::Picture, 7080, 120, 492, 372, "", "Сортировка по возрастанию",
     IDI_BUTTON_SORT_ASCENDING},
    {IdCmdSortSQL_1, "CmdSortSQL_1", IdFrame3, 1, Kind::Picture, 7560, 120, 492, 372, "", "Сортировка по убыванию",
     IDI_BUTTON_SORT_DESCENDING},
    {IdCmdLoadSQL, "CmdLoadSQL", IdFrame3, 1, Kind::Button, 8160, 120, 612, 372, "SQL", "Перевыбрать SQL", 0},
    {IdFrame2, "Frame2", 0, -1, Kind::Group, 0, 4680, 9132, 855, "", nullptr, 0},
    {IdCmdOpenProj, "CmdOpenProj", IdFrame2, -1, Kind::Picture, 120, 240, 495, 495, "", "открыть проект", IDI_BUTTON_OPEN},
    {IdCmdSave, "CmdSave", IdFrame2, -1, Kind::Picture, 720, 240, 495, 495, "", "сохранить изменения", IDI_BUTTON_SAVE},
    {IdCmdSaveAs, "CmdSaveAs", IdFrame2, -1, Kind::Picture, 1440, 240, 495, 495, "", "сохранить изменения как ...",
     IDI_BUTTON_SAVEAS},
    {IdCmdExport_0, "CmdExport_0", IdFrame2, -1, Kind::Picture, 2160, 240, 492, 492, "", "Краткая форма (Экспорт)",
     IDI_BUTTON_EXPORT_SHORT},
    {IdCmdExport_1, "CmdExport_1", IdFrame2, -1, Kind::Picture, 2760, 240, 492, 492, "", "Полная форма (Экспорт)",
     IDI_BUTTON_EXPORT_FULL},
    {IdCmdShowChanges, "CmdShowChanges", IdFrame2, -1, Kind::Button, 3360, 240, 1020, 495, "Изменения…",
     "что запишет сохранение", 0},
    {IdStatusLine, "StatusLine", IdFrame2, -1, Kind::Status, 4500, 120, 3300, 480, "", nullptr, 0},
    {IdProgressBar1, "ProgressBar1", IdFrame2, -1, Kind::Progress, 4440, 600, 3255, 135, "", nullptr, 0},
    {IdLblCopyProgress, "LblCopyProgress", IdFrame2, -1, Kind::Status, 4440, 120, 2400, 460, "", nullptr, 0},
    {IdCmdCancelCopy, "CmdCancelCopy", IdFrame2, -1, Kind::Button, 6900, 180, 900, 360, "Отмена",
     "остановить копирование перед следующим файлом", 0},
    {IdCmdExit, "CmdExit", IdFrame2, -1, Kind::Picture, 7920, 240, 495, 495, "", "выход", IDI_BUTTON_EXIT},
    // Last: the cell editor lies over the grid's cells.
    {IdTxtEditCell, "TxtEditCell", IdSSTab1, 1, Kind::Edit, 6000, 0, 2052, 288, "", nullptr, 0},
};

const Design* designOf(int id) {
  for (const Design& d : kDesign)
    if (d.id == id) return &d;
  return nullptr;
}

const Design* designNamed(std::string_view name) {
  for (const Design& d : kDesign)
    if (name == d.name) return &d;
  return nullptr;
}

int toPixels(double twips, UINT dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }
int toTwips(int pixels, UINT dpi) { return static_cast<int>(std::lround(pixels * 1440.0 / dpi)); }

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

UINT dpiOf(HWND hwnd) {
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  return dpi ? dpi : 96;
}

std::wstring textOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring out(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, out.data(), n + 1);
  out.resize(static_cast<std::size_t>(std::max(got, 0)));
  return out;
}

bool isWithin(HWND child, HWND parent) { return child && (child == parent || IsChild(parent, child)); }

}  // namespace

void registerWindowClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &MainWindow::windowProc;
  wc.hInstance = instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(IDI_TAMREL), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  RegisterClassExW(&wc);
}

// ---------------------------------------------------------------- creation

MainWindow::MainWindow(Injected injected) {
  registerWindowClasses();
  const CodePageSource codePage = [this]() -> const CodePage& { return m_ws ? m_ws->codePage() : kWindows1251; };
  if (!injected.prompter) m_ownPrompter = std::make_unique<WinPrompter>(nullptr);
  m_prompter = injected.prompter ? injected.prompter : m_ownPrompter.get();
  if (!injected.fileDialog) m_ownDialog = std::make_unique<WinFileDialog>(nullptr, *m_prompter, codePage);
  if (!injected.chooser) m_ownChooser = std::make_unique<WinDirectoryChooser>(nullptr, *m_prompter, codePage);

  // The design place of the window at the system's DPI; the monitor's DPI follows when the
  // window knows its monitor.
  m_dpi = GetDpiForSystem();
  RECT frame{0, 0, toPixels(presentation::kClientWidth, m_dpi), toPixels(presentation::kClientHeight, m_dpi)};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, m_dpi);
  m_hwnd = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, kWindowClass, captionOf("Смена пути в проекте").c_str(),
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, toPixels(1905, m_dpi), toPixels(2460, m_dpi),
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance(), this);
  if (!m_hwnd) return;
  const UINT monitorDpi = dpiOf(m_hwnd);
  if (monitorDpi != m_dpi) {
    m_dpi = monitorDpi;
    frame = {0, 0, toPixels(presentation::kClientWidth, m_dpi), toPixels(presentation::kClientHeight, m_dpi)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, m_dpi);
    SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  if (m_ownPrompter) m_ownPrompter->setOwner(m_hwnd);
  if (m_ownDialog) m_ownDialog->setOwner(m_hwnd);
  if (m_ownChooser) m_ownChooser->setOwner(m_hwnd);

  createControls();
  m_progress = std::make_unique<WinProgress>(
      control(IdProgressBar1), control(IdLblCopyProgress), control(IdCmdCancelCopy),
      std::vector<HWND>{control(IdSSTab1), control(IdTreeView1), control(IdMSFlexGrid1), control(IdCmdOpenProj),
                        control(IdCmdSave), control(IdCmdSaveAs), control(IdCmdExport_0), control(IdCmdExport_1),
                        control(IdCmdShowChanges), control(IdCmdChangePath), control(IdCmdFindFiles)});
  m_ws = std::make_unique<Workspace>(Platform{*m_prompter, injected.fileDialog ? *injected.fileDialog : *m_ownDialog,
                                              injected.chooser ? *injected.chooser : *m_ownChooser, m_fileSystem,
                                              *m_progress});
  applyFonts();
  RECT client;
  GetClientRect(m_hwnd, &client);
  resized(client.right, client.bottom);
  pushControls();
  refreshViews();
  afterCommand();
  showTab(0);
}

MainWindow::~MainWindow() {
  if (m_hwnd) {
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
  if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
  for (HFONT font : {m_font, m_boldFont, m_buttonFont})
    if (font) DeleteObject(font);
}

HWND MainWindow::control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

std::wstring MainWindow::captionOf(const std::string& utf8Russian) const { return wide(utf8Russian); }

void MainWindow::createControls() {
  m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, instance(),
                              nullptr);
  for (const Design& d : kDesign) {
    const wchar_t* cls = L"BUTTON";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (d.kind) {
      case Kind::Tab: cls = WC_TABCONTROLW; style = WS_CHILD | WS_TABSTOP; break;
      case Kind::Tree:
        cls = WC_TREEVIEWW;
        style |= WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      // The containers paint first and never over the controls they hold.
      case Kind::Group: style = WS_CHILD | BS_GROUPBOX; break;
      case Kind::Label: cls = L"STATIC"; style |= SS_LEFT | SS_NOPREFIX; break;
      case Kind::Status: cls = L"STATIC"; style |= SS_LEFT | SS_NOPREFIX | SS_NOTIFY; break;
      case Kind::Edit:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::Button: style |= WS_TABSTOP | BS_PUSHBUTTON; break;
      case Kind::Picture: style |= WS_TABSTOP | BS_PUSHBUTTON | BS_ICON; break;
      case Kind::Check: style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER; break;
      case Kind::Grid:
        cls = WC_LISTVIEWW;
        style |= WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::Progress: cls = PROGRESS_CLASSW; break;
    }
    if (d.id == IdTxtEditCell) style &= ~static_cast<DWORD>(WS_TABSTOP);
    const HWND hwnd = CreateWindowExW(exStyle, cls, captionOf(d.caption).c_str(), style, 0, 0, 10, 10, m_hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), instance(), nullptr);
    m_controls[d.id] = hwnd;
    Place place{d.left, d.top, d.width, d.height};
    m_places[d.id] = place;
    if (d.tip && m_tooltip) {
      const std::wstring tip = captionOf(d.tip);
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      info.hwnd = m_hwnd;
      info.uId = reinterpret_cast<UINT_PTR>(hwnd);
      info.lpszText = const_cast<wchar_t*>(tip.c_str());
      SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
  // The containers lie under the controls they hold.
  for (int id : {IdFrame1, IdFrame3, IdFrame2, IdSSTab1})
    SetWindowPos(control(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  const HWND tab = control(IdSSTab1);
  const std::wstring tabNames[] = {captionOf("Главная"), captionOf("SQL")};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(tabNames[i].c_str());
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ListView_SetExtendedListViewStyle(control(IdMSFlexGrid1), LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  SendMessageW(control(IdTxtEditCell), EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  for (int id : {IdTxtOldPath, IdTxtNewPath, IdTxtOldSQL, IdTxtNewSQL})
    SendMessageW(control(id), EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  SendMessageW(control(IdProgressBar1), PBM_SETRANGE32, 0, 1000);
  for (int id : {IdTxtNewPath, IdTxtEditCell, IdMSFlexGrid1, IdTxtOldPath, IdTxtOldSQL, IdTxtNewSQL, IdCmdOpenProj})
    SetWindowSubclass(control(id), &MainWindow::controlProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(ListView_GetHeader(control(IdMSFlexGrid1)), &MainWindow::controlProc, 1,
                    reinterpret_cast<DWORD_PTR>(this));

  // The shortcuts: undo and redo, open, save, save as and the short export.
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'Z', IdUndo},
      {FCONTROL | FVIRTKEY, 'Y', IdRedo},
      {FCONTROL | FSHIFT | FVIRTKEY, 'Z', IdRedo},
      {FCONTROL | FVIRTKEY, 'O', IdCmdOpenProj},
      {FCONTROL | FVIRTKEY, 'S', IdCmdSave},
      {FCONTROL | FSHIFT | FVIRTKEY, 'S', IdCmdSaveAs},
      {FCONTROL | FVIRTKEY, 'E', IdCmdExport_0},
  };
  m_accelerators = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  for (const Design& d : kDesign)
    if (d.page < 0) ShowWindow(control(d.id), SW_SHOW);
  for (int id : {IdTxtEditCell, IdProgressBar1, IdLblCopyProgress, IdCmdCancelCopy, IdStatusLine})
    ShowWindow(control(id), SW_HIDE);
}

void MainWindow::applyFonts() {
  for (HFONT font : {m_font, m_boldFont, m_buttonFont})
    if (font) DeleteObject(font);
  // The design places were drawn for a small 8-point face.
  LOGFONTW face{};
  face.lfHeight = -MulDiv(8, static_cast<int>(m_dpi), 72);
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  wcscpy(face.lfFaceName, L"Tahoma");
  m_font = CreateFontIndirectW(&face);
  face.lfWeight = FW_BOLD;
  m_boldFont = CreateFontIndirectW(&face);
  LOGFONTW arial = face;
  arial.lfHeight = -MulDiv(21, static_cast<int>(m_dpi), 144);
  wcscpy(arial.lfFaceName, L"Arial");
  m_buttonFont = CreateFontIndirectW(&arial);
  for (const auto& [id, hwnd] : m_controls) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  SendMessageW(control(IdCmdChNewPath), WM_SETFONT, reinterpret_cast<WPARAM>(m_buttonFont), FALSE);
  SendMessageW(ListView_GetHeader(control(IdMSFlexGrid1)), WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), FALSE);
  if (m_tooltip) SendMessageW(m_tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

  // The pictures at the size that the buttons have at this DPI.
  for (const Design& d : kDesign) {
    if (d.kind != Kind::Picture) continue;
    const int side = std::max(8, std::min(toPixels(d.width, m_dpi), toPixels(d.height, m_dpi)) - 10);
    auto* icon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(d.icon), IMAGE_ICON, side, side, 0));
    auto* old = reinterpret_cast<HICON>(SendMessageW(control(d.id), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    if (old) DestroyIcon(old);
  }
  // The tree's images, one per image index, at the small icon size of this DPI.
  const int side = GetSystemMetricsForDpi(SM_CXSMICON, m_dpi);
  HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, kImageCount, 0);
  bool complete = true;
  for (int i = 0; i < kImageCount && complete; ++i) {
    auto* icon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(IDI_TREE_FIRST + i), IMAGE_ICON, side, side, 0));
    complete = icon && ImageList_AddIcon(images, icon) == i;
    if (icon) DestroyIcon(icon);
  }
  HIMAGELIST old = TreeView_SetImageList(control(IdTreeView1), complete ? images : nullptr, TVSIL_NORMAL);
  if (old) ImageList_Destroy(old);
  if (!complete) ImageList_Destroy(images);
}

// ---------------------------------------------------------------- places and resizing

RECT MainWindow::pixels(int id) const {
  // The place inside the client area: the containers' places added.
  double left = 0, top = 0;
  const Design* d = designOf(id);
  const Place& own = m_places.at(id);
  for (int container = d ? d->container : 0; container != 0;) {
    const Place& p = m_places.at(container);
    left += p.left;
    top += p.top;
    const Design* c = designOf(container);
    container = c ? c->container : 0;
  }
  const int x = toPixels(left + own.left, m_dpi), y = toPixels(top + own.top, m_dpi);
  const int right = toPixels(left + own.left + own.width, m_dpi), bottom = toPixels(top + own.top + own.height, m_dpi);
  return RECT{x, y, std::max(right, x), std::max(bottom, y)};
}

void MainWindow::applyAllPlaces() {
  // The status line fills the bottom frame between the changes button and Exit.
  Place& status = m_places[IdStatusLine];
  const Place& changes = m_places[IdCmdShowChanges];
  status.left = changes.left + changes.width + 120;
  status.width = std::max(0.0, m_places[IdCmdExit].left - 120 - status.left);
  HDWP batch = BeginDeferWindowPos(static_cast<int>(m_places.size()));
  for (const auto& [id, place] : m_places) {
    if (id == IdTxtEditCell) continue;
    const RECT r = pixels(id);
    if (batch)
      batch = DeferWindowPos(batch, control(id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch) EndDeferWindowPos(batch);
  if (editorOpen()) followCell();
  InvalidateRect(m_hwnd, nullptr, TRUE);
}

void MainWindow::resized(int clientWidth, int clientHeight) {
  int width = toTwips(clientWidth, m_dpi);
  int height = toTwips(clientHeight, m_dpi);
  if (m_minWidth == 0) m_minWidth = m_lastWidth = width;
  if (m_minHeight == 0) m_minHeight = m_lastHeight = height;
  width = std::max(width, m_minWidth);
  height = std::max(height, m_minHeight);
  const int dW = width - m_lastWidth;
  const int dH = height - m_lastHeight;
  if (dW != 0 || dH != 0) {
    for (const presentation::ResizeShare& share : presentation::kResizeRule) {
      const Design* d = designNamed(share.control);
      if (!d) continue;
      Place& p = m_places[d->id];
      p.left += share.leftPerWidth * dW;
      p.top += share.topPerHeight * dH;
      p.width += share.widthPerWidth * dW;
      p.height += share.heightPerHeight * dH;
    }
    columnWidthsFollow(dW);
  }
  m_lastWidth = width;
  m_lastHeight = height;
  applyAllPlaces();
}

void MainWindow::columnWidthsFollow(int deltaW) {
  const auto& kShare = presentation::kGridColumnShares;
  Grid& grid = m_ws->grid;
  for (int c = 0; c < 6 && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    if (grid.colWidth(c) != m_shownColumnWidths[at]) m_columnWidths[at] = m_shownColumnWidths[at] = grid.colWidth(c);
  }
  const int smallest = toTwips(kMinColumnPixels, m_dpi);
  for (int c = 2; c <= 4 && c < grid.cols(); ++c) {
    const auto at = static_cast<std::size_t>(c);
    m_columnWidths[at] = static_cast<int>(std::nearbyint(m_columnWidths[at] + deltaW * kShare[c]));
    m_shownColumnWidths[at] = std::max(m_columnWidths[at], smallest);
    grid.setColWidth(c, m_shownColumnWidths[at]);
  }
  m_seenGridRevision = grid.revision;
  showColumnWidths();
}

void MainWindow::showColumnWidths() {
  const HWND list = control(IdMSFlexGrid1);
  const Grid& grid = m_ws->grid;
  for (int c = 0; c < grid.cols(); ++c) ListView_SetColumnWidth(list, c, toPixels(grid.colWidth(c), m_dpi));
  if (editorOpen()) followCell();
}

void MainWindow::showTab(int tab) {
  m_tab = tab;
  TabCtrl_SetCurSel(control(IdSSTab1), tab);
  for (const Design& d : kDesign) {
    if (d.page < 0 || d.id == IdTxtEditCell) continue;
    ShowWindow(control(d.id), d.page == tab ? SW_SHOW : SW_HIDE);
  }
  if (tab != 1) ShowWindow(control(IdTxtEditCell), SW_HIDE);
}

// ---------------------------------------------------------------- the command protocol

bool MainWindow::run(const std::function<void(Workspace&)>& command) {
  if (m_inCommand) return false;
  if (!pullControls()) return false;
  m_inCommand = true;
  m_ws->grid.width = static_cast<int>(std::lround(m_places[IdMSFlexGrid1].width));
  command(*m_ws);
  m_inCommand = false;
  pushControls();
  refreshViews();
  afterCommand();
  if (m_closeWhenDone && m_hwnd) PostMessageW(m_hwnd, kCloseLater, 0, 0);
  return true;
}

void MainWindow::press(int button, const std::function<void(Workspace&)>& command) {
  if (m_inCommand) return;
  if (!leaveEditors()) return;
  if (IsWindowVisible(control(button))) SetFocus(control(button));
  run(command);
}

bool MainWindow::leaveEditors() {
  if (editorOpen() && !closeCellEditor(false, false)) return false;
  if (m_newPathFocused) newPathLeft();
  return true;
}

bool MainWindow::pullControls() {
  struct Field {
    int id;
    std::string* target;
    MessageId name;
  };
  Controls& c = m_ws->controls;
  const Field fields[] = {{IdTxtOldPath, &c.TxtOldPath, MessageId::FieldOldPath},
                          {IdTxtNewPath, &c.TxtNewPath, MessageId::FieldNewPath},
                          {IdTxtOldSQL, &c.TxtOldSQL, MessageId::FieldFind},
                          {IdTxtNewSQL, &c.TxtNewSQL, MessageId::FieldReplace}};
  std::string texts[4];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const auto bytes = toProject(textOf(control(fields[i].id)), m_ws->codePage());
    if (!bytes) {
      SetFocus(control(fields[i].id));
      m_prompter->ask(Message(MessageId::FieldNotInCodePage).part(Message(fields[i].name)), Buttons::Ok,
                      Icon::Exclamation);
      return false;
    }
    texts[i] = *bytes;
  }
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i].target = std::move(texts[i]);
  auto checked = [this](int id) { return SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  c.ChkAllNames = checked(IdChkAllNames);
  c.ChkAllProj = checked(IdChkAllProj);
  c.ChkCopyFile = checked(IdChkCopyFile);
  c.ChkOverwrite = checked(IdChkOverwrite);
  return true;
}

void MainWindow::pushControls() {
  const Controls& c = m_ws->controls;
  const bool was = m_syncing;
  m_syncing = true;
  auto setText = [this](int id, const std::wstring& text) {
    if (textOf(control(id)) != text) SetWindowTextW(control(id), text.c_str());
  };
  setText(IdTxtOldPath, fromProject(c.TxtOldPath, m_ws->codePage()));
  setText(IdTxtNewPath, fromProject(c.TxtNewPath, m_ws->codePage()));
  setText(IdTxtOldSQL, fromProject(c.TxtOldSQL, m_ws->codePage()));
  setText(IdTxtNewSQL, fromProject(c.TxtNewSQL, m_ws->codePage()));
  setText(IdLabel1_0, text(c.Label1_0));
  setText(IdLabel1_1, text(c.Label1_1));
  EnableWindow(control(IdChkAllNames), c.ChkAllNamesEnabled);
  auto check = [this](int id, bool on) { SendMessageW(control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); };
  check(IdChkAllNames, c.ChkAllNames);
  check(IdChkAllProj, c.ChkAllProj);
  check(IdChkCopyFile, c.ChkCopyFile);
  check(IdChkOverwrite, c.ChkOverwrite);
  m_syncing = was;
}

void MainWindow::refreshViews() {
  const bool was = m_syncing;
  m_syncing = true;
  if (m_ws->tree.revision != m_seenTreeRevision) {
    m_seenTreeRevision = m_ws->tree.revision;
    reloadTree();
  }
  showTreeSelection();
  if (m_ws->grid.revision != m_seenGridRevision) {
    m_seenGridRevision = m_ws->grid.revision;
    reloadGrid();
  } else {
    InvalidateRect(control(IdMSFlexGrid1), nullptr, FALSE);
  }
  m_syncing = was;
}

void MainWindow::afterCommand() {
  const Workspace& ws = *m_ws;
  const std::wstring caption = captionOf("Смена пути в проекте");
  const std::wstring project = fromProject(ws.project.ProjFileTitle, ws.codePage());
  const std::wstring shown = project.empty() ? caption : project + (ws.modified() ? L"*" : L"") + L" — " + caption;
  SetWindowTextW(m_hwnd, shown.c_str());
  if (ws.history.events() == m_seenHistoryEvents) return;
  m_seenHistoryEvents = ws.history.events();
  std::wstring status;
  m_statusTip.clear();
  if (const std::optional<StatusLine> line = statusLineAfter(ws.history, ws.lastReport)) {
    for (const StatusRow& row : line->rows) {
      if (!status.empty()) status += L"\r\n";
      bool first = true;
      for (const StatusPart& part : row.parts) {
        if (!first) status += row.sentences ? L" " : L", ";
        first = false;
        status += text(part.text);
      }
    }
    if (line->detail) m_statusTip = text(*line->detail);
  }
  SetWindowTextW(control(IdStatusLine), status.c_str());
  ShowWindow(control(IdStatusLine), status.empty() ? SW_HIDE : SW_SHOW);
  const HistoryEvent event = ws.history.lastEvent();
  if (event == HistoryEvent::Reset || event == HistoryEvent::Saved) {
    const std::wstring name = fromProject(ws.project.ProjFileFullName, ws.codePage());
    if (!name.empty()) {
      std::erase(m_recent, name);
      m_recent.insert(m_recent.begin(), name);
      if (m_recent.size() > 10) m_recent.resize(10);
    }
  }
}

void MainWindow::load(const std::wstring& projectFile) {
  const auto bytes = toProject(projectFile, m_ws->codePage());
  if (!bytes) {
    m_prompter->ask(Message(MessageId::CommandLineNameNotInCodePage), Buttons::Ok, Icon::Exclamation);
    return;
  }
  run([&](Workspace& ws) { ws.openSequence(*bytes, true); });
}

void MainWindow::openNamed(const std::wstring& file) {
  if (m_inCommand || !leaveEditors()) return;
  load(file);
}

void MainWindow::newPathLeft() {
  m_newPathFocused = false;
  run([](Workspace& ws) { ws.newPathLostFocus(); });
}

void MainWindow::undoOrRedo(bool undo) {
  // While a cell is being edited the keys are the editor's own.
  if (editorOpen()) {
    SendMessageW(control(IdTxtEditCell), EM_UNDO, 0, 0);
    return;
  }
  if (m_inCommand || !leaveEditors()) return;
  run([undo](Workspace& ws) { undo ? ws.undo() : ws.redo(); });
}

void MainWindow::about() { m_prompter->ask(Message(MessageId::About, MessageId::TitleAbout), Buttons::Ok, Icon::None); }

void MainWindow::dropped(HDROP drop) {
  // One file named *.apr opens; anything else is no project.
  std::wstring file;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
    const UINT n = DragQueryFileW(drop, 0, nullptr, 0);
    file.resize(n + 1);
    DragQueryFileW(drop, 0, file.data(), n + 1);
    file.resize(n);
  }
  DragFinish(drop);
  if (file.size() > 4 && _wcsicmp(file.c_str() + file.size() - 4, L".apr") == 0) openNamed(file);
}

void MainWindow::showRecentMenu() {
  if (m_recent.empty()) return;
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < m_recent.size(); ++i)
    AppendMenuW(menu, MF_STRING, IdRecentFirst + static_cast<UINT_PTR>(i), m_recent[i].c_str());
  RECT r;
  GetWindowRect(control(IdCmdOpenProj), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, m_hwnd, nullptr);
  DestroyMenu(menu);
  if (chosen >= IdRecentFirst && chosen < IdRecentFirst + static_cast<int>(m_recent.size()))
    openNamed(std::wstring(m_recent[static_cast<std::size_t>(chosen - IdRecentFirst)]));
}

bool MainWindow::preTranslate(MSG& msg) {
  if (!m_hwnd || !isWithin(msg.hwnd, m_hwnd)) return false;
  if (m_accelerators && TranslateAcceleratorW(m_hwnd, m_accelerators, &msg)) return true;
  return IsDialogMessageW(m_hwnd, &msg) != 0;
}

// ---------------------------------------------------------------- the tree

void MainWindow::reloadTree() {
  const HWND tree = control(IdTreeView1);
  const Tree& t = m_ws->tree;
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  m_treeItems.assign(static_cast<std::size_t>(t.count()) + 1, nullptr);
  const bool images = TreeView_GetImageList(tree, TVSIL_NORMAL) != nullptr;
  std::wstring label;
  for (int i = 1; i <= t.count(); ++i) {
    const TreeNode& node = t.node(i);
    label = fromProject(node.text, m_ws->codePage());
    TVINSERTSTRUCTW insert{};
    insert.hParent = node.parent ? m_treeItems[static_cast<std::size_t>(node.parent)] : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = label.data();
    insert.item.lParam = i;
    if (images && node.image > 0) {
      insert.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      insert.item.iImage = insert.item.iSelectedImage = node.image - 1;
    }
    m_treeItems[static_cast<std::size_t>(i)] = TreeView_InsertItem(tree, &insert);
  }
  for (int i = 1; i <= t.count(); ++i)
    if (t.node(i).expanded) TreeView_Expand(tree, m_treeItems[static_cast<std::size_t>(i)], TVE_EXPAND);
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
}

void MainWindow::showTreeSelection() {
  const HWND tree = control(IdTreeView1);
  const int selected = m_ws->tree.selected;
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
  const HWND list = control(IdMSFlexGrid1);
  const Grid& g = m_ws->grid;
  // Row 0 is the header, column 0 the list's first column, drawn as fixed cells.
  const HWND header = ListView_GetHeader(list);
  const int shown = header ? Header_GetItemCount(header) : 0;
  for (int c = shown - 1; c >= g.cols(); --c) ListView_DeleteColumn(list, c);
  for (int c = 0; c < g.cols(); ++c) {
    std::wstring title = fromProject(g.textMatrix(0, c), m_ws->codePage());
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_CENTER;
    column.pszText = title.data();
    column.cx = toPixels(g.colWidth(c), m_dpi);
    if (c < shown)
      ListView_SetColumn(list, c, &column);
    else
      ListView_InsertColumn(list, c, &column);
  }
  ListView_SetItemCountEx(list, std::max(g.rows() - 1, 0), LVSICF_NOSCROLL);
  columnWidthsFollow(0);
  InvalidateRect(list, nullptr, TRUE);
}

LRESULT MainWindow::drawGridCell(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const Grid& g = m_ws->grid;
      const int r = static_cast<int>(draw->nmcd.dwItemSpec) + 1, c = draw->iSubItem;
      const bool inBlock = r >= std::min(g.row(), g.rowSel()) && r <= std::max(g.row(), g.rowSel()) &&
                           c >= std::min(g.col(), g.colSel()) && c <= std::max(g.col(), g.colSel());
      // The list's own row selection is never shown: the grid's block is.
      draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
      if (c == 0) {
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

namespace {
// The grid's cell at a point of the list's client area: row (from 1) and column, or 0, 0.
std::pair<int, int> cellAt(HWND list, POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  if (ListView_SubItemHitTest(list, &hit) < 0 || hit.iItem < 0) return {0, 0};
  return {hit.iItem + 1, hit.iSubItem};
}
}  // namespace

void MainWindow::gridClicked(POINT at, bool extend) {
  const auto [r, c] = cellAt(control(IdMSFlexGrid1), at);
  SetFocus(control(IdMSFlexGrid1));
  // Fixed cells are never current: a click on one leaves the current cell alone.
  if (r < 1 || c < 1 || m_inCommand) return;
  if (editorOpen() && !closeCellEditor(false, true)) return;
  Grid& g = m_ws->grid;
  if (extend) {
    g.setRowSel(r);
    g.setColSel(c);
  } else {
    g.setRow(r);
    g.setCol(c);
  }
  m_seenGridRevision = g.revision;
  InvalidateRect(control(IdMSFlexGrid1), nullptr, FALSE);
}

void MainWindow::gridDoubleClicked(POINT at) {
  const auto [r, c] = cellAt(control(IdMSFlexGrid1), at);
  if (r < 1 || c < 1 || m_inCommand) return;
  if (editorOpen() && !closeCellEditor(false, false)) return;
  Grid& g = m_ws->grid;
  if (g.row() != r || g.col() != c) {
    g.setRow(r);
    g.setCol(c);
  }
  bool opens = false;
  run([&](Workspace& ws) { opens = ws.gridDblClick(); });
  gridOpensEditor(opens);
}

void MainWindow::headerDoubleClicked(int column) {
  // The header row takes a double-click for the column below it: it sorts.
  if (column < 1 || m_inCommand) return;
  if (editorOpen() && !closeCellEditor(false, false)) return;
  Grid& g = m_ws->grid;
  g.setRow(0);
  g.setCol(column);
  bool opens = false;
  run([&](Workspace& ws) { opens = ws.gridDblClick(); });
  if (g.rows() > 1 && g.row() == 0) {
    g.setRow(1);
    g.setCol(column);
    m_seenGridRevision = g.revision;
    InvalidateRect(control(IdMSFlexGrid1), nullptr, FALSE);
  }
  gridOpensEditor(opens);
}

void MainWindow::gridKey(WPARAM key) {
  if (m_inCommand) return;
  if (editorOpen() && !closeCellEditor(false, false)) return;
  Grid& g = m_ws->grid;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  if (ctrl && key == 'A') {
    if (g.rows() < 2 || g.cols() < 2) return;
    g.setRow(1);
    g.setCol(1);
    g.setRowSel(g.rows() - 1);
    g.setColSel(g.cols() - 1);
    m_seenGridRevision = g.revision;
    InvalidateRect(control(IdMSFlexGrid1), nullptr, FALSE);
    return;
  }
  if (key == VK_F2 || key == VK_F5 || key == VK_F6) {
    bool opens = false;
    run([&](Workspace& ws) { opens = ws.gridKeyDown(static_cast<int>(key)); });
    gridOpensEditor(opens);
    return;
  }
  const HWND list = control(IdMSFlexGrid1);
  const int rows = g.rows(), cols = g.cols();
  if (key == VK_TAB) {
    // Tab walks the cells; past the last one (or before the first) it leaves the grid.
    const bool next = !shift;
    const bool atEnd = next ? g.row() >= rows - 1 && g.col() >= cols - 1 : g.row() <= 1 && g.col() <= 1;
    if (atEnd || rows < 2) {
      SetFocus(GetNextDlgTabItem(m_hwnd, list, next ? FALSE : TRUE));
      return;
    }
    int r = g.row(), c = g.col() + (next ? 1 : -1);
    if (c >= cols) c = 1, ++r;
    if (c < 1) c = cols - 1, --r;
    g.setRow(r);
    g.setCol(c);
  } else {
    run([key](Workspace& ws) { ws.gridKeyDown(static_cast<int>(key)); });
    // The arrows and pages move the current cell; with Shift they move the block's other corner.
    int r = shift ? g.rowSel() : g.row(), c = shift ? g.colSel() : g.col();
    const int page = std::max(1, ListView_GetCountPerPage(list));
    switch (key) {
      case VK_LEFT: c = std::max(1, c - 1); break;
      case VK_RIGHT: c = std::min(cols - 1, c + 1); break;
      case VK_UP: r = std::max(1, r - 1); break;
      case VK_DOWN: r = std::min(rows - 1, r + 1); break;
      case VK_PRIOR: r = std::max(1, r - page); break;
      case VK_NEXT: r = std::min(rows - 1, r + page); break;
      case VK_HOME: c = 1; break;
      case VK_END: c = cols - 1; break;
      default: return;
    }
    if (rows < 2 || cols < 2) return;
    if (shift) {
      g.setRowSel(r);
      g.setColSel(c);
    } else {
      g.setRow(r);
      g.setCol(c);
    }
  }
  m_seenGridRevision = g.revision;
  ListView_EnsureVisible(list, (shift ? g.rowSel() : g.row()) - 1, FALSE);
  InvalidateRect(list, nullptr, FALSE);
}

void MainWindow::gridOpensEditor(bool opens) {
  if (!opens) return;
  const EditedCell cell = m_ws->editedCell;
  const Grid& g = m_ws->grid;
  if (cell.row < 1 || cell.row >= g.rows() || cell.col < 1 || cell.col >= g.cols()) return;
  if (m_tab != 1) showTab(1);
  ListView_EnsureVisible(control(IdMSFlexGrid1), cell.row - 1, FALSE);
  const HWND editor = control(IdTxtEditCell);
  SetWindowTextW(editor, fromProject(g.textMatrix(cell.row, cell.col), m_ws->codePage()).c_str());
  ShowWindow(editor, SW_SHOW);
  SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  followCell();
  SetFocus(editor);
  SendMessageW(editor, EM_SETSEL, 0, -1);
}

bool MainWindow::editorOpen() const { return IsWindowVisible(control(IdTxtEditCell)) != 0; }

void MainWindow::followCell() {
  if (!editorOpen() || m_closingEditor) return;
  const HWND list = control(IdMSFlexGrid1);
  const EditedCell cell = m_ws->editedCell;
  RECT r{};
  r.top = cell.col;
  r.left = LVIR_BOUNDS;
  RECT area;
  GetClientRect(list, &area);
  RECT head{};
  if (HWND header = ListView_GetHeader(list)) GetWindowRect(header, &head);
  area.top += head.bottom - head.top;
  RECT shown{};
  const bool visible = SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(cell.row - 1), reinterpret_cast<LPARAM>(&r)) &&
                       IntersectRect(&shown, &r, &area);
  if (!visible) {
    // The cell has scrolled out of sight: the edit ends there, keeping the text.
    closeCellEditor(false, GetFocus() == control(IdTxtEditCell));
    return;
  }
  MapWindowPoints(list, m_hwnd, reinterpret_cast<POINT*>(&shown), 2);
  SetWindowPos(control(IdTxtEditCell), HWND_TOP, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
               SWP_NOACTIVATE);
}

bool MainWindow::closeCellEditor(bool escape, bool refocus) {
  if (!editorOpen()) return true;
  if (m_closingEditor) return false;
  m_closingEditor = true;
  const HWND editor = control(IdTxtEditCell);
  const auto bytes = toProject(textOf(editor), m_ws->codePage());
  if (!bytes && !escape) {
    m_prompter->ask(Message(MessageId::CellNotInCodePage), Buttons::Ok, Icon::Exclamation);
    m_closingEditor = false;
    if (m_tab != 1) showTab(1);
    SetFocus(editor);
    return false;
  }
  const std::string text = bytes.value_or(std::string());
  const bool closed = run([&](Workspace& ws) { ws.closeEditor(text, escape); });
  if (closed) {
    // The grid takes the focus before the editor goes, or hiding it would hand the focus on.
    if (refocus || GetFocus() == editor) SetFocus(control(IdMSFlexGrid1));
    ShowWindow(editor, SW_HIDE);
  }
  m_closingEditor = false;
  return closed;
}

// ---------------------------------------------------------------- messages

void MainWindow::command(int id, int code) {
  if (id >= IdRecentFirst) return;
  if (id == IdTxtNewPath) {
    if (code == EN_SETFOCUS) m_newPathFocused = true;
    if (code == EN_KILLFOCUS && m_newPathFocused && !m_inCommand) {
      // A message box or menu takes the focus only for a moment; the user has not left the box.
      if (isWithin(GetFocus(), m_hwnd)) newPathLeft();
    }
    return;
  }
  if (id == IdTxtEditCell) {
    if (code == EN_KILLFOCUS && !m_inCommand && !m_closingEditor && isWithin(GetFocus(), m_hwnd)) closeCellEditor(false, false);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IdCmdOpenProj: press(id, [](Workspace& ws) { ws.openSequence("", false); }); break;
    case IdCmdSave: press(id, [](Workspace& ws) { ws.save(); }); break;
    case IdCmdSaveAs: press(id, [](Workspace& ws) { ws.saveAs(); }); break;
    case IdCmdExport_0:
    case IdCmdExport_1: press(id, [i = id - IdCmdExport_0](Workspace& ws) { ws.exportList(i); }); break;
    case IdCmdSortSQL_0:
    case IdCmdSortSQL_1: press(id, [i = id - IdCmdSortSQL_0](Workspace& ws) { ws.sortSQL(i); }); break;
    case IdCmdExit: PostMessageW(m_hwnd, WM_CLOSE, 0, 0); break;
    case IdCmdAbout: about(); break;
    case IdCmdChangePath: press(id, [](Workspace& ws) { ws.changePath(); }); break;
    case IdCmdChNewPath: press(id, [](Workspace& ws) { ws.chooseNewPath(); }); break;
    case IdCmdLoadSQL: press(id, [](Workspace& ws) { ws.FillSQLGrid(); }); break;
    case IdCmdReplaceSQL: press(id, [](Workspace& ws) { ws.replaceSQL(); }); break;
    case IdChkCopyFile: press(id, [](Workspace& ws) { ws.clickCopyFile(); }); break;
    case IdChkAllNames: press(id, [](Workspace& ws) { ws.clickAllNames(); }); break;
    // The other boxes are read by the commands when they run; a click only has to be kept.
    case IdChkAllProj:
    case IdChkOverwrite: press(id, [](Workspace&) {}); break;
    case IdCmdCancelCopy: m_progress->cancel(); break;
    case IdUndo: undoOrRedo(true); break;
    case IdRedo: undoOrRedo(false); break;
    default: break;
  }
}

LRESULT MainWindow::notify(NMHDR* header) {
  switch (header->idFrom) {
    case IdSSTab1:
      if (header->code == TCN_SELCHANGE) {
        const int tab = TabCtrl_GetCurSel(header->hwndFrom);
        // The editor closes with its page, so that what was typed lands in its own cell.
        if (editorOpen() && !closeCellEditor(false, false)) {
          TabCtrl_SetCurSel(header->hwndFrom, 1);
          return 0;
        }
        showTab(tab);
      }
      return 0;
    case IdTreeView1:
      if (header->code == TVN_SELCHANGEDW) {
        const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
        // A mouse press is answered by the click that follows it; keys and messages at once.
        if (m_syncing || change->action == TVC_BYMOUSE || !change->itemNew.hItem) return 0;
        const int node = static_cast<int>(change->itemNew.lParam);
        if (node > 0) run([node](Workspace& ws) { ws.nodeClick(node); });
      } else if (header->code == NM_CLICK) {
        TVHITTESTINFO hit{};
        const DWORD at = GetMessagePos();
        hit.pt = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ScreenToClient(header->hwndFrom, &hit.pt);
        HTREEITEM item = TreeView_HitTest(header->hwndFrom, &hit);
        if (!item || !(hit.flags & TVHT_ONITEM)) return 0;
        TVITEMW data{};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        TreeView_GetItem(header->hwndFrom, &data);
        const int node = static_cast<int>(data.lParam);
        // The click selects its node, then the node is clicked: its paths come into the boxes.
        if (node > 0) {
          const bool was = m_syncing;
          m_syncing = true;
          TreeView_SelectItem(header->hwndFrom, item);
          m_syncing = was;
          run([node](Workspace& ws) { ws.nodeClick(node); });
        }
        return 1;
      } else if (header->code == TVN_ITEMEXPANDEDW && !m_syncing) {
        const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
        const int node = static_cast<int>(change->itemNew.lParam);
        if (node < 1 || node > m_ws->tree.count()) return 0;
        if (change->action & TVE_EXPAND) {
          m_ws->tree.node(node).expanded = true;
        } else {
          m_ws->nodeCollapse(node);
          // Only the node's expanded state changed; rebuilding the view would lose the others'.
          m_seenTreeRevision = m_ws->tree.revision;
          if (m_ws->tree.node(node).expanded) PostMessageW(m_hwnd, kReexpandNode, static_cast<WPARAM>(node), 0);
        }
      }
      return 0;
    case IdMSFlexGrid1:
      if (header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        if (info->item.mask & LVIF_TEXT) {
          static std::wstring cell;
          const Grid& g = m_ws->grid;
          const int r = info->item.iItem + 1, c = info->item.iSubItem;
          cell = r < g.rows() && c < g.cols() ? fromProject(g.textMatrix(r, c), m_ws->codePage()) : std::wstring();
          info->item.pszText = cell.data();
        }
      } else if (header->code == NM_CUSTOMDRAW) {
        return drawGridCell(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
      }
      return 0;
    default: break;
  }
  if (header->hwndFrom == m_tooltip && header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    if (reinterpret_cast<HWND>(info->hdr.idFrom) == control(IdStatusLine)) info->lpszText = m_statusTip.data();
  }
  return 0;
}

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->m_hwnd = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: return notify(reinterpret_cast<NMHDR*>(lParam));
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && m_ws) resized(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO:
      if (m_minWidth > 0) {
        // The first size is the smallest from now on.
        RECT frame{0, 0, toPixels(m_minWidth, m_dpi), toPixels(m_minHeight, m_dpi)};
        AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, m_dpi);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return 0;
    case WM_DPICHANGED: {
      m_dpi = HIWORD(wParam);
      applyFonts();
      // The size in twips stays: the resize that follows only places the controls anew.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      m_lastWidth = m_lastHeight = 0;
      const int minWidth = m_minWidth, minHeight = m_minHeight;
      SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      m_minWidth = minWidth;
      m_minHeight = minHeight;
      RECT client;
      GetClientRect(m_hwnd, &client);
      m_lastWidth = toTwips(client.right, m_dpi);
      m_lastHeight = toTwips(client.bottom, m_dpi);
      applyAllPlaces();
      showColumnWidths();
      return 0;
    }
    case WM_DROPFILES: dropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Labels, boxes and frames on the window's own face.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case kReexpandNode: {
      const auto node = static_cast<std::size_t>(wParam);
      if (node < m_treeItems.size() && m_treeItems[node]) {
        const bool was = m_syncing;
        m_syncing = true;
        TreeView_Expand(control(IdTreeView1), m_treeItems[node], TVE_EXPAND);
        m_syncing = was;
      }
      return 0;
    }
    case kCloseLater:
    case WM_CLOSE:
      // A command still runs (a copy, a box it asks): the window closes when it has ended,
      // and a copy stops before its next file.
      if (m_inCommand) {
        m_progress->cancel();
        m_closeWhenDone = true;
        return 0;
      }
      // Unsaved edits are dropped without a question; the project file is never held open.
      DestroyWindow(m_hwnd);
      return 0;
    case WM_DESTROY:
      if (m_quitOnDestroy) PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  return reinterpret_cast<MainWindow*>(self)->handleControl(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::handleControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND grid = control(IdMSFlexGrid1);
  const HWND editor = control(IdTxtEditCell);
  if (hwnd == control(IdTxtNewPath) || hwnd == editor) {
    // Enter, Escape and Tab belong to these boxes, not to the window's dialog keys.
    if (message == WM_GETDLGCODE && lParam) {
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (key->message == WM_KEYDOWN && (key->wParam == VK_RETURN || (hwnd == editor && (key->wParam == VK_ESCAPE || key->wParam == VK_TAB))))
        return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN) {
      if (hwnd == editor && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB)) {
        // Enter, Escape and Tab end the edit in the grid, which keeps the keyboard.
        closeCellEditor(wParam == VK_ESCAPE, true);
        return 0;
      }
      if (hwnd != editor && wParam == VK_RETURN) {
        SendMessageW(control(IdCmdChangePath), BM_CLICK, 0, 0);
        return 0;
      }
    }
    if (message == WM_CHAR && (wParam == L'\r' || wParam == L'\x1b' || (hwnd == editor && wParam == L'\t'))) return 0;
  } else if (hwnd == grid) {
    switch (message) {
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
      case WM_LBUTTONDOWN:
        gridClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_SHIFT) != 0);
        SetCapture(hwnd);
        return 0;
      case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && GetCapture() == hwnd) gridClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
        break;
      case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      case WM_LBUTTONDBLCLK: gridDoubleClicked({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
      case WM_KEYDOWN: gridKey(wParam); return 0;
      case WM_CHAR: return 0;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == ListView_GetHeader(grid)) {
          // The columns keep the widths the window gives them; a double-click on a header sorts.
          if (header->code == HDN_BEGINTRACKW || header->code == HDN_BEGINTRACKA || header->code == HDN_DIVIDERDBLCLICKW)
            return TRUE;
          if (header->code == HDN_ITEMDBLCLICKW || header->code == HDN_ITEMDBLCLICKA) {
            headerDoubleClicked(reinterpret_cast<const NMHEADERW*>(lParam)->iItem);
            return 0;
          }
        }
        break;
      }
      case WM_VSCROLL:
      case WM_HSCROLL:
      case WM_MOUSEWHEEL: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (editorOpen()) followCell();
        return result;
      }
      default: break;
    }
  } else if (hwnd == ListView_GetHeader(grid)) {
    // A double-click on a header cell is the grid's header row double-clicked.
    if (message == WM_LBUTTONDBLCLK) {
      HDHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int column = static_cast<int>(SendMessageW(hwnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (column >= 0 && (hit.flags & HHT_ONHEADER)) headerDoubleClicked(column);
      return 0;
    }
    if (message == WM_SETCURSOR) return TRUE;  // no resize cursor over the dividers
  } else if (hwnd == control(IdCmdOpenProj)) {
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONUP) {
      showRecentMenu();
      return 0;
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace tamrel::win
