// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTexts.h"
#include "FrmTamrel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Conveniences.h"
#include "CaptionFrame.h"
#include "CodePageChoice.h"
#include "MainLayout.h"
#include "DriveMappings.h"
#include "PathVariablesChoice.h"
#include "QtSettingsStore.h"
#include "Settings.h"
#include "FrmChDir.h"
#include "GridDelegate.h"
#include "FrmFindFiles.h"
#include "GridModel.h"
#include "Icons.h"
#include "QtPlatform.h"
#include "TreeModel.h"
#include "commands/MoveCommand.h"
#include "find/FoundPlaces.h"
#include "text/CodePage.h"
#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel::gui {

namespace {

using presentation::kClientHeight;
using presentation::kClientWidth;

// Builds the main window and connects its widgets to the form object, which holds the state and
// carries out the commands. A user's action first has to close the open editors through
// leaveEditors, then runs on the form, and its outcome goes to done, which pushes the form's texts
// and ticks into the controls and refreshes the tree and grid. Revision numbers tell which parts
// have changed, so the rest is left as it is. The m_syncing flag marks changes the window makes to
// its own views, so that their signals are not taken for the user's. Closing waits until a running
// command has ended.
std::vector<std::string> utf8List(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

QStringList qtList(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& s : list) out.push_back(QString::fromStdString(s));
  return out;
}

// A check box whose caption wraps inside its design place, as a tall box's caption should.
class WrappingCheckBox final : public QCheckBox {
 public:
  explicit WrappingCheckBox(QWidget* parent) : QCheckBox(parent) {}

 protected:
  // Lets the style draw the box with an empty caption, then draws the caption itself with word
  // wrap in the rectangle the style keeps for the contents. The text is put back into the option
  // first, so the style sees the real caption when it works out that rectangle.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    option.text = caption;
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).adjusted(2, 0, 0, 0);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
  }
};

}  // namespace

// The order of the steps matters. The twips scale comes before buildControls, which sizes the grid
// rows with it; the controls come before the progress object that takes their pointers; the form
// comes before the models that read its workspace; and connectHandlers comes after setModel,
// because it connects to the views' selection models.
FrmTamrel::FrmTamrel(Injected injected, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTamrel"));
  setWindowTitle(caption(MessageId::WindowTitle));
  setWindowIcon(appIcon());
  if (injected.dpi > 0)
    m_twips = Twips(injected.dpi, injected.dpi);
  else if (QScreen* s = screen())
    m_twips = Twips(s->logicalDotsPerInchX(), s->logicalDotsPerInchY());

  // An injected prompter, file dialog or chooser stays the caller's; the window creates and owns
  // just the ones that were not given. m_prompter points at whichever is in use and owns nothing.
  if (!injected.prompter) m_ownPrompter = std::make_unique<QtPrompter>(this);
  m_prompter = injected.prompter ? injected.prompter : m_ownPrompter.get();
  if (!injected.fileDialog)
    m_ownDialog = std::make_unique<QtFileDialog>(this, *m_prompter, [this]() -> const CodePage& {
      // Asked each time the dialog needs it, because the form does not exist yet when the dialog
      // is made and its code page can change later.
      return m_form ? m_form->codePage() : kWindows1251;
    });
  if (!injected.chooser) m_ownChooser = std::make_unique<FrmChDir>(m_fileSystem, *m_prompter, this);

  // The design places were drawn for a small 8-point face.
  QFont face = font();
  face.setPointSizeF(8);
  face.setStretch(QFont::SemiCondensed);
  setFont(face);
  buildControls();
  m_progress = std::make_unique<QtProgress>(
      ProgressBar1, LblCopyProgress, CmdCancelCopy,
      QList<QWidget*>{SSTab1, CmdOpenProj, CmdSave, CmdSaveAs, CmdExport[0], CmdExport[1]});
  m_form = std::make_unique<presentation::MainForm>(
      Platform{*m_prompter, injected.fileDialog ? *injected.fileDialog : *m_ownDialog,
               injected.chooser ? *injected.chooser : *m_ownChooser, m_fileSystem, *m_progress});
  m_ws = &m_form->workspace();
  m_form->setLanguage(windowLanguage());
  m_gridHost = std::make_unique<GridHostBinding>(*this);
  m_gridInteraction = std::make_unique<presentation::GridInteraction>(*m_ws, *m_gridHost);
  m_treeModel = new TreeModel(m_ws->tree, this);
  m_gridModel = new GridModel(m_ws->grid, this);
  TreeView1->setModel(m_treeModel);
  MSFlexGrid1->setModel(m_gridModel);
  connectHandlers();

  // A twip is 1/1440 inch. At 96 dots per inch the starting place below, 1905 by 2460 twips, comes
  // to 127 by 164 pixels.
  resize(m_twips.xPixels(kClientWidth), m_twips.yPixels(kClientHeight));
  QPoint start(m_twips.xPixels(1905), m_twips.yPixels(2460));
  if (const QScreen* s = screen()) {
    // At a large scale the design place would push the window past the screen's edge: it
    // moves up and left as far as needed, never past the screen's top left corner.
    const QRect room = s->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. In a room from 0 to 1919, a window
    // 1900 wide may start at 20 at most, so 127 becomes 20; one 2000 wide would get -80, and max
    // brings it back to 0.
    start.setX(std::max(room.left(), std::min(start.x(), room.right() + 1 - width())));
    start.setY(std::max(room.top(), std::min(start.y(), room.bottom() + 1 - height())));
  }
  move(start);
  setDrives(rememberedDrives());
  m_form->setVariables(utf8List(rememberedVariables()));
  m_form->setReplaceExtensions(rememberedReplaceExtensions());
  m_form->setSettings(&windowSettings());
  pushControls();
  refreshViews();
  applyAllPlaces();
  // Created once the controls, the form and the models exist, since it is given the whole window.
  // done tests the pointer before using it.
  m_conveniences = new Conveniences(*this);
  setTabOrder();  // its controls too
  installCodePageMenu(*this);
}

FrmTamrel::~FrmTamrel() {
  // The models read the workspace; they go before it does.
  TreeView1->setModel(nullptr);
  MSFlexGrid1->setModel(nullptr);
  // Both models are children of the window. Left to Qt they would be deleted by the base class
  // destructor, after the member that owns the workspace has already gone.
  delete m_treeModel;
  delete m_gridModel;
}

// ---------------------------------------------------------------- controls

QPushButton* FrmTamrel::pictureButton(QWidget* parent, const char* name, int which) {
  auto* b = new QPushButton(parent);
  // The name is more than a label: buildControls looks controls up by it to give them their texts,
  // so it must match the layout table.
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(buttonIcon(static_cast<ButtonIcon>(which)));
  return b;
}

void FrmTamrel::buildControls() {
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  m_mainPage = new QWidget;
  m_mainPage->setObjectName(QStringLiteral("TabMain"));
  m_sqlPage = new QWidget;
  m_sqlPage->setObjectName(QStringLiteral("TabSQL"));
  SSTab1->addTab(m_mainPage, QString());
  SSTab1->addTab(m_sqlPage, QString());
  // The pages get their places from the container only when it lays them out; their
  // children, measured from the container's corner, follow each time.
  m_mainPage->installEventFilter(this);
  m_sqlPage->installEventFilter(this);
  buildMainTab(m_mainPage);
  buildSqlTab(m_sqlPage);
  buildBottomFrame();
  // The captions and tooltips of the layout's table, in the window's language.
  for (const presentation::ControlDesign& design : presentation::kControls) {
    // A tab page has no caption of its own, so its text goes to the tab that holds it; a tab page
    // not named TabMain is taken as the SQL page. An entry whose name matches no widget is passed
    // over.
    if (design.kind == presentation::ControlKind::TabPage) {
      QWidget* page = design.name == "TabMain" ? m_mainPage : m_sqlPage;
      SSTab1->setTabText(SSTab1->indexOf(page), caption(*design.caption));
    } else if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(design.name.data(), qsizetype(design.name.size())))) {
      applyTexts(control);
    }
  }
}

void FrmTamrel::buildMainTab(QWidget* page) {
  TreeView1 = new QTreeView(page);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // Lets the view measure one row and use that height for the others, which keeps large trees
  // quick; it holds as long as the rows really are equally high.
  TreeView1->setUniformRowHeights(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  Frame1 = new CaptionFrame(QString(), page);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Label1[0] = new QLabel(Frame1);
  Label1[0]->setObjectName(QStringLiteral("Label1_0"));
  TxtOldPath = new QLineEdit(Frame1);
  TxtOldPath->setObjectName(QStringLiteral("TxtOldPath"));
  Label1[1] = new QLabel(Frame1);
  Label1[1]->setObjectName(QStringLiteral("Label1_1"));
  TxtNewPath = new QLineEdit(Frame1);
  TxtNewPath->setObjectName(QStringLiteral("TxtNewPath"));
  CmdChNewPath = new QPushButton(Frame1);
  CmdChNewPath->setObjectName(QStringLiteral("CmdChNewPath"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(10.5);
  arial.setBold(true);
  CmdChNewPath->setFont(arial);  // the face the layout names for it
  ChkAllNames = new WrappingCheckBox(Frame1);
  ChkAllNames->setObjectName(QStringLiteral("ChkAllNames"));
  ChkAllProj = new WrappingCheckBox(Frame1);
  ChkAllProj->setObjectName(QStringLiteral("ChkAllProj"));
  ChkCopyFile = new WrappingCheckBox(Frame1);
  ChkCopyFile->setObjectName(QStringLiteral("ChkCopyFile"));
  ChkOverwrite = new WrappingCheckBox(Frame1);
  ChkOverwrite->setObjectName(QStringLiteral("ChkOverwrite"));
  CmdChangePath = new QPushButton(Frame1);
  CmdChangePath->setObjectName(QStringLiteral("CmdChangePath"));
  CmdFindFiles = new QPushButton(Frame1);
  CmdFindFiles->setObjectName(QStringLiteral("CmdFindFiles"));

  // A child of the tab control and not of a page, so switching pages does not hide it. The
  // currentChanged handler shows it on tab 0 and hides it on the other.
  CmdAbout = new QPushButton(SSTab1);
  CmdAbout->setObjectName(QStringLiteral("CmdAbout"));
}

void FrmTamrel::buildSqlTab(QWidget* page) {
  MSFlexGrid1 = new QTableView(page);
  MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
  MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  MSFlexGrid1->setWordWrap(false);
  // A view does not take ownership of its delegate; the parent given here is what deletes it.
  MSFlexGrid1->setItemDelegate(new GridDelegate(MSFlexGrid1));
  // Row 0 and column 0 are the view's own headers, so they stay in place while the cells
  // scroll; their sections are no buttons that select whole rows or columns.
  const int rowHeight = m_twips.yPixels(255) + 4;
  for (QHeaderView* header : {MSFlexGrid1->horizontalHeader(), MSFlexGrid1->verticalHeader()}) {
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The loop serves both headers, but just the vertical one gets a new size; the horizontal one
    // is set to the size it already has.
    header->setDefaultSectionSize(header == MSFlexGrid1->verticalHeader() ? rowHeight : header->defaultSectionSize());
  }
  MSFlexGrid1->horizontalHeader()->setFixedHeight(rowHeight);
  QFont bold = MSFlexGrid1->font();
  bold.setBold(true);
  MSFlexGrid1->horizontalHeader()->setFont(bold);

  TxtEditCell = new QLineEdit(page);
  TxtEditCell->setObjectName(QStringLiteral("TxtEditCell"));
  // A mouse click can focus the editor but the Tab key does not stop at it.
  TxtEditCell->setFocusPolicy(Qt::ClickFocus);
  // A cell holds a query of any length; the box's own limit of 32767 would cut it.
  TxtEditCell->setMaxLength(std::numeric_limits<int>::max());
  TxtEditCell->hide();

  Frame3 = new QGroupBox(page);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Label2 = new QLabel(Frame3);
  Label2->setObjectName(QStringLiteral("Label2"));
  TxtOldSQL = new QLineEdit(Frame3);
  TxtOldSQL->setObjectName(QStringLiteral("TxtOldSQL"));
  Label3 = new QLabel(Frame3);
  Label3->setObjectName(QStringLiteral("Label3"));
  TxtNewSQL = new QLineEdit(Frame3);
  TxtNewSQL->setObjectName(QStringLiteral("TxtNewSQL"));
  CmdReplaceSQL = new QPushButton(Frame3);
  CmdReplaceSQL->setObjectName(QStringLiteral("CmdReplaceSQL"));
  CmdSortSQL[0] = pictureButton(Frame3, "CmdSortSQL_0", int(ButtonIcon::SortAscending));
  CmdSortSQL[1] = pictureButton(Frame3, "CmdSortSQL_1", int(ButtonIcon::SortDescending));
  CmdLoadSQL = new QPushButton(Frame3);
  CmdLoadSQL->setObjectName(QStringLiteral("CmdLoadSQL"));
}

void FrmTamrel::buildBottomFrame() {
  Frame2 = new QGroupBox(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  CmdOpenProj = pictureButton(Frame2, "CmdOpenProj", int(ButtonIcon::Open));
  CmdSave = pictureButton(Frame2, "CmdSave", int(ButtonIcon::Save));
  CmdSaveAs = pictureButton(Frame2, "CmdSaveAs", int(ButtonIcon::SaveAs));
  CmdExport[0] = pictureButton(Frame2, "CmdExport_0", int(ButtonIcon::ExportShort));
  CmdExport[1] = pictureButton(Frame2, "CmdExport_1", int(ButtonIcon::ExportFull));
  ProgressBar1 = new QProgressBar(Frame2);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  CmdExit = pictureButton(Frame2, "CmdExit", int(ButtonIcon::Exit));
  // While data files are copied: what is copied, and the button that stops before the next
  // file, over the status line's place above the progress bar.
  LblCopyProgress = new QLabel(Frame2);
  LblCopyProgress->setObjectName(QStringLiteral("LblCopyProgress"));
  // Without a filled background the status line under it would show through the text.
  LblCopyProgress->setAutoFillBackground(true);
  LblCopyProgress->setWordWrap(true);
  LblCopyProgress->hide();
  CmdCancelCopy = new QPushButton(Frame2);
  CmdCancelCopy->setObjectName(QStringLiteral("CmdCancelCopy"));
  CmdCancelCopy->hide();
}

void FrmTamrel::connectHandlers() {
  using presentation::ActionId;
  // These buttons share one path, press, which closes the editors before the action runs. Exit and
  // the file search are connected on their own below, because close() and findFiles() do their own
  // checks.
  const std::pair<QPushButton*, ActionId> buttons[] = {
      {CmdOpenProj, ActionId::OpenProject},     {CmdSave, ActionId::Save},
      {CmdSaveAs, ActionId::SaveAs},            {CmdExport[0], ActionId::ExportShort},
      {CmdExport[1], ActionId::ExportFull},     {CmdSortSQL[0], ActionId::SortAscending},
      {CmdSortSQL[1], ActionId::SortDescending}, {CmdAbout, ActionId::About},
      {CmdChangePath, ActionId::ChangePath},    {CmdChNewPath, ActionId::ChooseNewPath},
      {CmdLoadSQL, ActionId::LoadSql},          {CmdReplaceSQL, ActionId::ReplaceSql},
  };
  for (const auto& [button, action] : buttons)
    connect(button, &QPushButton::clicked, this, [this, button, action] { press(button, action); });
  connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
  connect(CmdFindFiles, &QPushButton::clicked, this, [this] { findFiles(); });

  // What the user types and ticks is the model's at once; the commands read it from there.
  for (const presentation::Box b : presentation::kBoxes)
    connect(box(b), &QLineEdit::textChanged, this, [this, b](const QString& text) { m_form->setText(b, text.toStdString()); });
  const std::pair<QCheckBox*, presentation::Check> checks[] = {{ChkAllNames, presentation::Check::AllNames},
                                                               {ChkAllProj, presentation::Check::AllProj},
                                                               {ChkCopyFile, presentation::Check::CopyFile},
                                                               {ChkOverwrite, presentation::Check::Overwrite}};
  for (const auto& [check, which] : checks) {
    // toggled also fires when pushControls sets a tick from code, so it just stores the value.
    // clicked comes from the user alone and follows toggled, so clickCheck finds the new value
    // already in the form.
    connect(check, &QCheckBox::toggled, this, [this, which](bool on) { m_form->setChecked(which, on); });
    connect(check, &QCheckBox::clicked, this, [this, check, which] {
      if (busy() || !leaveEditors()) return;
      check->setFocus(Qt::MouseFocusReason);
      done(m_form->clickCheck(which));
    });
  }

  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
    // Tab 0 is the main page, which is added first.
    CmdAbout->setVisible(tab == 0);
    // The editor may already be out of sight with its page; it closes all the same, so
    // that what was typed lands in its own cell before any other command runs.
    if (editorOpen() && !commitCellEditor()) QTimer::singleShot(0, this, [this] { cellEditorRefused(); });
  });

  // The selection model belongs to the current setModel call. If the view were given another
  // model, this connection and the grid's would have to be made again.
  connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { nodeCurrentChanged(); });
  connect(TreeView1, &QTreeView::clicked, this, [this](const QModelIndex& index) { nodeClicked(index); });
  connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex& index) { nodeCollapsed(index); });
  connect(TreeView1, &QTreeView::expanded, this, [this](const QModelIndex& index) { nodeExpanded(index); });

  connect(MSFlexGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { gridDoubleClicked(index); });
  // Row 0 of the grid is hidden among the cells and shown by the header, so a double click on a
  // header section stands for the cell of row 0 in that column.
  connect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int col) { gridDoubleClicked(m_gridModel->index(0, col)); });
  // The editor goes with its cell when the cells scroll or the columns change width.
  for (QScrollBar* bar : {MSFlexGrid1->horizontalScrollBar(), MSFlexGrid1->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (editorOpen()) followCell();
    });
  // Both signals are needed: the current cell can move without the selection changing, and the
  // selection can change while the current cell stays.
  connect(MSFlexGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mirrorGridSelection(); });
  connect(MSFlexGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { mirrorGridSelection(); });

  MSFlexGrid1->installEventFilter(this);
  TxtEditCell->installEventFilter(this);
  TxtNewPath->installEventFilter(this);
  // A box holds a path or a query of any length: the boxes' own limit of 32767 would cut a
  // pasted text without a word, and the command would change a path the user never typed.
  for (const presentation::Box b : presentation::kBoxes) box(b)->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit* FrmTamrel::box(presentation::Box box) const {
  switch (box) {
    case presentation::Box::OldPath: return TxtOldPath;
    case presentation::Box::NewPath: return TxtNewPath;
    case presentation::Box::OldSql: return TxtOldSQL;
    case presentation::Box::NewSql: return TxtNewSQL;
  }
  // Reached just for a value outside the enumeration. Callers use the result without a null test,
  // so a box is returned even then.
  return TxtOldPath;
}

// Updates the controls and views directly. Unlike the three methods below it has no outcome to
// pass to done, so no focus is moved and the steps that follow a command do not run.
void FrmTamrel::switchCodePage(const CodePage& codePage) {
  m_form->switchCodePage(codePage);
  pushControls();
  refreshViews();
}

void FrmTamrel::setCodePage(const CodePage& codePage) { done(m_form->setCodePage(codePage)); }

void FrmTamrel::chooseCodePage(const CodePage& codePage) { done(m_form->chooseCodePage(codePage)); }

void FrmTamrel::setRunCodePage(const CodePage& codePage) { done(m_form->setRunCodePage(codePage)); }

void FrmTamrel::setDrives(const QStringList& mappings) { m_form->setDrives(utf8List(mappings)); }
QStringList FrmTamrel::drives() const { return qtList(m_form->drives()); }

// Refreshes at once, which setDrives does not. The constructor calls the form directly instead, as
// its own pushControls and refreshViews come a little later.
void FrmTamrel::setVariables(const QStringList& mappings) {
  m_form->setVariables(utf8List(mappings));
  pushControls();
  refreshViews();
}
QStringList FrmTamrel::variables() const { return qtList(m_form->variables()); }

void FrmTamrel::load(const QString& commandLine) { done(m_form->load(commandLine.toStdString())); }

bool FrmTamrel::run(const std::function<void(Workspace&)>& command) {
  // The form has no view to measure, so run and press hand it the present grid width before the
  // command starts.
  m_form->setGridWidth(m_layout.gridWidth());
  return done(m_form->run(command));
}

// The common end of the commands. A Busy outcome means another command is still running, so
// nothing is touched and false is returned. Otherwise the focus is set, then the controls and
// views are brought up to date, and then the conveniences are told. The return value says whether
// the command ran, which leaveEditors uses to stop the command waiting behind it.
bool FrmTamrel::done(presentation::Outcome outcome) {
  if (outcome.kind == presentation::Outcome::Busy) return false;
  if (outcome.focus) box(*outcome.focus)->setFocus();
  pushControls();
  refreshViews();
  if (m_conveniences) m_conveniences->afterCommand();
  // Takes up a close that was put off while the command ran. It goes through the event loop so
  // that the command's callers have returned before the window closes.
  if (m_form->closeWhenDone()) QTimer::singleShot(0, this, [this] { close(); });
  return outcome.ran();
}

void FrmTamrel::press(QWidget* button, presentation::ActionId action) {
  if (busy()) return;
  if (!leaveEditors()) return;
  // The focus moves before the action runs, because done may then send it on to the box named in
  // the outcome.
  if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::MouseFocusReason);
  m_form->setGridWidth(m_layout.gridWidth());
  done(m_form->press(action));
}

// Must come before a command that reads or replaces the project, so that it works on what was
// typed last. False means the text was refused and the caller has to drop its command.
bool FrmTamrel::leaveEditors() {
  if (editorOpen() && !commitCellEditor()) {
    cellEditorRefused();
    return false;
  }
  // A box whose text the code page refuses is said once, and the command does not run.
  if (m_form->newPathHasFocus() && !done(m_form->newPathLeft())) return false;
  return true;
}

// Copies to the widgets just the groups whose revision has moved. The revisions are read once at
// the start and those values are stored at the end; if a widget's signal raises one meanwhile, the
// next call sees a difference and goes over that group again.
void FrmTamrel::pushControls() {
  const presentation::FormRevisions seen = m_form->revisions();
  if (seen.texts != m_seenForm.texts) {
    for (const presentation::Box b : presentation::kBoxes) {
      const QString text = QString::fromStdString(m_form->text(b));
      // Setting even an equal text would move the cursor to the end and clear the undo history, so
      // an unchanged box is left alone.
      if (box(b)->text() != text) box(b)->setText(text);
    }
  }
  if (seen.checks != m_seenForm.checks) {
    Label1[0]->setText(caption(m_form->label(0)));
    Label1[0]->adjustSize();
    Label1[1]->setText(caption(m_form->label(1)));
    Label1[1]->adjustSize();
    ChkAllNames->setEnabled(m_form->checkEnabled(presentation::Check::AllNames));
    ChkAllNames->setChecked(m_form->checked(presentation::Check::AllNames));
    ChkAllProj->setChecked(m_form->checked(presentation::Check::AllProj));
    ChkCopyFile->setChecked(m_form->checked(presentation::Check::CopyFile));
    ChkOverwrite->setChecked(m_form->checked(presentation::Check::Overwrite));
  }
  if (seen.title != m_seenForm.title) setWindowTitle(QString::fromStdString(m_form->title()));
  m_seenForm.texts = seen.texts;
  m_seenForm.checks = seen.checks;
  m_seenForm.title = seen.title;
}

void FrmTamrel::refreshViews() {
  m_syncing = true;
  // Code pages are compared by address. The models get the new one before either is reloaded
  // below, so the reload already reads the texts with it.
  if (&m_form->codePage() != m_shownCodePage) {
    // The views read the texts in the code page the project is read in now.
    m_shownCodePage = &m_form->codePage();
    m_treeModel->setCodePage(*m_shownCodePage);
    m_gridModel->setCodePage(*m_shownCodePage);
  }
  if (m_ws->tree.revision != m_seenTreeRevision) {
    m_seenTreeRevision = m_ws->tree.revision;
    m_treeModel->reload();
    // Reloading loses which branches were open, so they are opened again from the workspace. Nodes
    // are numbered from 1; 0 stands for no node.
    for (int i = 1; i <= m_ws->tree.count(); ++i)
      if (m_ws->tree.node(i).expanded) TreeView1->expand(m_treeModel->indexOfNode(i));
  }
  showTreeSelection();
  if (m_ws->grid.revision != m_seenGridRevision) {
    // The grid's revision is stored after this call, so that a change made to the grid here would
    // not count as a new one at the next refresh.
    m_layout.adoptLoadedColumns(m_ws->grid);
    m_seenGridRevision = m_ws->grid.revision;
    m_gridModel->reload();
    // The fixed row and column are shown by the headers, not among the cells.
    MSFlexGrid1->setRowHidden(0, true);
    showColumnWidths();
  }
  showGridSelection();
  m_syncing = false;
}

void FrmTamrel::showTreeSelection() {
  const QModelIndex index = m_treeModel->indexOfNode(m_ws->tree.selected);
  // When the right node is already current nothing is done, so a refresh does not scroll the tree
  // away from where the user has put it.
  if (index == TreeView1->currentIndex()) return;
  const bool was = m_syncing;
  m_syncing = true;
  TreeView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  if (index.isValid()) TreeView1->scrollTo(index);
  // Restores the earlier value and not false, because refreshViews calls this in the middle of its
  // own guarded work.
  m_syncing = was;
}

void FrmTamrel::nodeCurrentChanged() {
  // A mouse press is answered by the click that follows it; keys select at once.
  if (m_syncing || QApplication::mouseButtons() != Qt::NoButton) return;
  const int node = TreeModel::nodeOf(TreeView1->currentIndex());
  if (node) done(m_form->selectNode(node));
}

// Also runs when the clicked node is already the current one, in which case no current change is
// signalled.
void FrmTamrel::nodeClicked(const QModelIndex& index) {
  const int node = TreeModel::nodeOf(index);
  if (node) done(m_form->selectNode(node));
}

// The view has already closed the branch when this runs, but the workspace decides: if it still
// holds the node as expanded after the form was told, the branch is opened again. Indexes outside
// 1 to count are ignored.
void FrmTamrel::nodeCollapsed(const QModelIndex& index) {
  if (m_syncing) return;
  const int node = TreeModel::nodeOf(index);
  if (node < 1 || node > m_ws->tree.count()) return;
  m_form->nodeCollapsed(node);
  // Only the node's expanded state changed; rebuilding the view would lose the others'.
  m_seenTreeRevision = m_ws->tree.revision;
  if (m_ws->tree.node(node).expanded) TreeView1->expand(index);
}

// Needs no m_syncing test: the expand calls here are made for nodes the workspace already holds as
// expanded, so the report repeats what is known.
void FrmTamrel::nodeExpanded(const QModelIndex& index) { m_form->nodeExpanded(TreeModel::nodeOf(index)); }

// Walks the circular focus chain from the given widget, passing over those that are hidden,
// disabled, in another window or not reachable by Tab. Coming back to the start means there is no
// other, and the focus stays. The Tab reason makes a line edit select its text, as a real Tab key
// would.
void FrmTamrel::moveFocusPast(QWidget* from, bool next) {
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void FrmTamrel::newPathLeft() { done(m_form->newPathLeft()); }

bool FrmTamrel::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_mainPage || watched == m_sqlPage) &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    for (QObject* child : watched->children())
      if (auto* control = qobject_cast<QWidget*>(child)) applyPlace(control);
    // The editor is a child of this page too, so it is put back over its cell after the children
    // have been placed.
    if (watched == m_sqlPage && editorOpen()) followCell();
    return false;
  }
  if (watched == TxtNewPath) {
    // The form keeps its own note of whether the box has the focus. leaveEditors reads that note,
    // so it still handles the box when a menu or message box holds the real focus.
    if (event->type() == QEvent::FocusIn) m_form->newPathFocused();
    if (event->type() == QEvent::FocusOut && m_form->newPathHasFocus() && !busy()) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A message box or menu takes the focus only for a moment; the user has not left the box.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) newPathLeft();
    }
  } else if (watched == TxtEditCell) {
    if (event->type() == QEvent::KeyPress) {
      if (editorKeyPressed(static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::FocusOut && editorOpen()) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A message box or menu takes the focus only for a moment; the user has not left the editor.
      const bool momentary = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
      // A momentary loss is passed on with a flag and not held back, so the interaction decides
      // what becomes of the editor and follow carries that out.
      follow(m_gridInteraction->editorLostFocus(editorText(), momentary));
    }
  } else if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
    if (gridKeyPressed(static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- About, Exit, closing

void FrmTamrel::findFiles() {
  // The missing list and the drives are moved into the dialog, but projectHome is copied, because
  // the callback below needs it again.
  presentation::FindFilesStart start = m_form->findFilesStart();
  auto* dialog = new FrmFindFiles(std::move(start.missing), this, start.projectHome,
                                  SearchPlatform{start.codePage, std::move(start.drives)});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so this runs later, when the user applies. That is why the home
  // directory is held by value and why busy and the editors are checked here and not when the
  // dialog is opened.
  dialog->applyMoves = [this, home = start.projectHome](const std::vector<DirectoryMove>& moves) {
    if (busy() || !leaveEditors()) return;
    CmdFindFiles->setFocus(Qt::MouseFocusReason);
    done(m_form->applyMoves(moves, home));
  };
  dialog->open();
}

// A refused close is not lost: when the running command reaches done, closeWhenDone leads to
// another close(), which comes back here and is accepted if requestClose then agrees.
void FrmTamrel::closeEvent(QCloseEvent* event) {
  // A command still runs (a copy, a box it asks): the window closes when it has ended, and a
  // copy stops before its next file.
  if (!m_form->requestClose()) {
    event->ignore();
    return;
  }
  // Unsaved edits are dropped without a question; the project file is never held open.
  event->accept();
}

}  // namespace tamrel::gui
