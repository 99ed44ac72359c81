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
#include "ShareSetting.h"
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

// A check box whose caption wraps inside its design place, as a tall box's caption should.
class WrappingCheckBox final : public QCheckBox {
 public:
  explicit WrappingCheckBox(QWidget* parent) : QCheckBox(parent) {}

 protected:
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

FrmTamrel::FrmTamrel(Injected injected, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTamrel"));
  setWindowTitle(caption(MessageId::WindowTitle));
  setWindowIcon(appIcon());
  if (injected.dpi > 0)
    m_twips = Twips(injected.dpi, injected.dpi);
  else if (QScreen* s = screen())
    m_twips = Twips(s->logicalDotsPerInchX(), s->logicalDotsPerInchY());

  if (!injected.prompter) m_ownPrompter = std::make_unique<QtPrompter>(this);
  m_prompter = injected.prompter ? injected.prompter : m_ownPrompter.get();
  if (!injected.fileDialog) m_ownDialog = std::make_unique<QtFileDialog>(this, *m_prompter);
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
  m_ws = std::make_unique<Workspace>(Platform{*m_prompter, injected.fileDialog ? *injected.fileDialog : *m_ownDialog,
                                              injected.chooser ? *injected.chooser : *m_ownChooser, m_fileSystem,
                                              *m_progress});
  m_gridHost = std::make_unique<GridHostBinding>(*this);
  m_gridInteraction = std::make_unique<presentation::GridInteraction>(*m_ws, *m_gridHost);
  m_treeModel = new TreeModel(m_ws->tree, this);
  m_gridModel = new GridModel(m_ws->grid, this);
  TreeView1->setModel(m_treeModel);
  MSFlexGrid1->setModel(m_gridModel);
  connectHandlers();

  resize(m_twips.xPixels(kClientWidth), m_twips.yPixels(kClientHeight));
  QPoint start(m_twips.xPixels(1905), m_twips.yPixels(2460));
  if (const QScreen* s = screen()) {
    // At a large scale the design place would push the window past the screen's edge: it
    // moves up and left as far as needed, never past the screen's top left corner.
    const QRect room = s->availableGeometry();
    start.setX(std::max(room.left(), std::min(start.x(), room.right() + 1 - width())));
    start.setY(std::max(room.top(), std::min(start.y(), room.bottom() + 1 - height())));
  }
  move(start);
  setDrives(rememberedDrives());
  m_variables = rememberedVariables();
  applyVariables();
  m_ws->controls.ReplaceExtensions = rememberedReplaceExtensions();
  pushControls();
  refreshViews();
  applyAllPlaces();
  m_conveniences = new Conveniences(*this);
  setTabOrder();  // its controls too
  installCodePageMenu(*this);
}

FrmTamrel::~FrmTamrel() {
  // The models read the workspace; they go before it does.
  TreeView1->setModel(nullptr);
  MSFlexGrid1->setModel(nullptr);
  delete m_treeModel;
  delete m_gridModel;
}

// ---------------------------------------------------------------- controls

QPushButton* FrmTamrel::pictureButton(QWidget* parent, const char* name, int which) {
  auto* b = new QPushButton(parent);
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
  MSFlexGrid1->setItemDelegate(new GridDelegate(MSFlexGrid1));
  // Row 0 and column 0 are the view's own headers, so they stay in place while the cells
  // scroll; their sections are no buttons that select whole rows or columns.
  const int rowHeight = m_twips.yPixels(255) + 4;
  for (QHeaderView* header : {MSFlexGrid1->horizontalHeader(), MSFlexGrid1->verticalHeader()}) {
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultSectionSize(header == MSFlexGrid1->verticalHeader() ? rowHeight : header->defaultSectionSize());
  }
  MSFlexGrid1->horizontalHeader()->setFixedHeight(rowHeight);
  QFont bold = MSFlexGrid1->font();
  bold.setBold(true);
  MSFlexGrid1->horizontalHeader()->setFont(bold);

  TxtEditCell = new QLineEdit(page);
  TxtEditCell->setObjectName(QStringLiteral("TxtEditCell"));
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
  LblCopyProgress->setAutoFillBackground(true);
  LblCopyProgress->setWordWrap(true);
  LblCopyProgress->hide();
  CmdCancelCopy = new QPushButton(Frame2);
  CmdCancelCopy->setObjectName(QStringLiteral("CmdCancelCopy"));
  CmdCancelCopy->hide();
}

void FrmTamrel::connectHandlers() {
  connect(CmdOpenProj, &QPushButton::clicked, this,
          [this] {
            const unsigned long events = m_ws->history.events();
            press(CmdOpenProj, [](Workspace& ws) { ws.openSequence("", false); });
            if (m_ws->history.events() != events && m_ws->history.lastEvent() == HistoryEvent::Reset)
              followProjectCodePage();
          });
  connect(CmdSave, &QPushButton::clicked, this, [this] { press(CmdSave, [](Workspace& ws) { ws.save(); }); });
  connect(CmdSaveAs, &QPushButton::clicked, this, [this] {
    const QString before = decoded(m_ws->project.ProjFileFullName, m_ws->codePage());
    press(CmdSaveAs, [](Workspace& ws) { ws.saveAs(); });
    keepCodePageForNewName(before);
  });
  for (int i = 0; i < 2; ++i) {
    connect(CmdExport[i], &QPushButton::clicked, this,
            [this, i] { press(CmdExport[i], [i](Workspace& ws) { ws.exportList(i); }); });
    connect(CmdSortSQL[i], &QPushButton::clicked, this,
            [this, i] { press(CmdSortSQL[i], [i](Workspace& ws) { ws.sortSQL(i); }); });
  }
  connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
  connect(CmdAbout, &QPushButton::clicked, this, [this] { about(); });
  connect(CmdChangePath, &QPushButton::clicked, this,
          [this] { press(CmdChangePath, [](Workspace& ws) { changePathOnShares(ws, rememberedShares()); }); });
  connect(CmdFindFiles, &QPushButton::clicked, this, [this] { findFiles(); });
  connect(CmdChNewPath, &QPushButton::clicked, this,
          [this] { press(CmdChNewPath, [](Workspace& ws) { ws.chooseNewPath(); }); });
  connect(CmdLoadSQL, &QPushButton::clicked, this, [this] { press(CmdLoadSQL, [](Workspace& ws) { ws.FillSQLGrid(); }); });
  connect(CmdReplaceSQL, &QPushButton::clicked, this,
          [this] { press(CmdReplaceSQL, [](Workspace& ws) { ws.replaceSQL(); }); });
  connect(ChkCopyFile, &QCheckBox::clicked, this, [this] { press(ChkCopyFile, [](Workspace& ws) { ws.clickCopyFile(); }); });
  connect(ChkAllNames, &QCheckBox::clicked, this, [this] { press(ChkAllNames, [](Workspace& ws) { ws.clickAllNames(); }); });
  // The other boxes are read by the commands when they run; a click only has to be kept.
  for (QCheckBox* box : {ChkAllProj, ChkOverwrite})
    connect(box, &QCheckBox::clicked, this, [this, box] { press(box, [](Workspace&) {}); });

  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
    CmdAbout->setVisible(tab == 0);
    // The editor may already be out of sight with its page; it closes all the same, so
    // that what was typed lands in its own cell before any other command runs.
    if (editorOpen() && !commitCellEditor()) QTimer::singleShot(0, this, [this] { cellEditorRefused(); });
  });

  connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { nodeCurrentChanged(); });
  connect(TreeView1, &QTreeView::clicked, this, [this](const QModelIndex& index) { nodeClicked(index); });
  connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex& index) { nodeCollapsed(index); });
  connect(TreeView1, &QTreeView::expanded, this, [this](const QModelIndex& index) { nodeExpanded(index); });

  connect(MSFlexGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { gridDoubleClicked(index); });
  connect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int col) { gridDoubleClicked(m_gridModel->index(0, col)); });
  // The editor goes with its cell when the cells scroll or the columns change width.
  for (QScrollBar* bar : {MSFlexGrid1->horizontalScrollBar(), MSFlexGrid1->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (editorOpen()) followCell();
    });
  connect(MSFlexGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mirrorGridSelection(); });
  connect(MSFlexGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { mirrorGridSelection(); });

  MSFlexGrid1->installEventFilter(this);
  TxtEditCell->installEventFilter(this);
  TxtNewPath->installEventFilter(this);
}

void FrmTamrel::switchCodePage(const CodePage& codePage) {
  const CodePage& old = m_ws->codePage();
  if (&codePage == &old || m_inCommand) return;
  // The typed texts keep their characters where the new code page has them.
  Controls& c = m_ws->controls;
  for (std::string* text : {&c.TxtOldPath, &c.TxtNewPath, &c.TxtOldSQL, &c.TxtNewSQL})
    *text = codePage.fromUtf8(old.toUtf8(*text)).value_or(std::string());
  m_ws->setCodePage(codePage);
  mountDrives();
  applyVariables();
  m_treeModel->setCodePage(codePage);
  m_gridModel->setCodePage(codePage);
  pushControls();
  refreshViews();
}

void FrmTamrel::setCodePage(const CodePage& codePage) {
  if (&codePage == &m_ws->codePage() || m_inCommand) return;
  const QString project = decoded(m_ws->project.ProjFileFullName, m_ws->codePage());
  switchCodePage(codePage);
  if (!project.isEmpty()) open(project);
}

void FrmTamrel::setRunCodePage(const CodePage& codePage) {
  m_runCodePage = &codePage;
  setCodePage(codePage);
}

const CodePage& FrmTamrel::codePageFor(const QString& projectFile) const {
  return rememberedProjectCodePages().forOpening(projectCodePageKey(projectFile), m_runCodePage);
}

void FrmTamrel::followProjectCodePage() {
  const QString project = decoded(m_ws->project.ProjFileFullName, m_ws->codePage());
  if (!project.isEmpty()) setCodePage(codePageFor(project));
}

void FrmTamrel::keepCodePageForNewName(const QString& oldName) {
  const QString name = decoded(m_ws->project.ProjFileFullName, m_ws->codePage());
  if (name.isEmpty() || name == oldName || m_ws->lastSave == SaveOutcome::NotSaved) return;
  if (&codePageFor(name) != &m_ws->codePage()) rememberProjectCodePage(name, m_ws->codePage());
}

void FrmTamrel::setDrives(const QStringList& mappings) {
  m_drives = mappings;
  mountDrives();
}

void FrmTamrel::setVariables(const QStringList& mappings) {
  m_variables = mappings;
  applyVariables();
  // The marks of the open project follow the new values at once.
  if (!m_ws->project.ProjFileFullName.empty()) run([](Workspace& ws) { ws.FillTree(); });
}

void FrmTamrel::applyVariables() {
  PathVariables variables;
  for (const QString& mapping : m_variables) {
    QString name, dir;
    // A directory the code page cannot spell could hold no file of the project either.
    if (!parseVariable(mapping, name, dir)) continue;
    if (const auto bytes = encoded(dir, m_ws->codePage())) variables.set(name.toStdString(), *bytes);
  }
  m_ws->variables = std::move(variables);
}

void FrmTamrel::mountDrives() {
  m_fileSystem.clearDrives();
  m_mounted.clear();
  for (const QString& mapping : m_drives) {
    char letter = 0;
    QString dir;
    // A directory the code page cannot spell could name no path of the project either.
    if (!parseDrive(mapping, letter, dir)) continue;
    if (const auto bytes = encoded(dir, m_ws->codePage())) {
      m_fileSystem.mountDrive(letter, *bytes);
      m_mounted.emplace_back(letter, *bytes);
    }
  }
}

void FrmTamrel::load(const QString& commandLine) {
  const CodePage& before = m_ws->codePage();
  const unsigned long events = m_ws->history.events();
  if (!commandLine.isEmpty()) switchCodePage(codePageFor(commandLine));
  open(commandLine);
  // An opening that failed leaves the project before it open: it stays in its own code page.
  const bool opened = m_ws->history.events() != events && m_ws->history.lastEvent() == HistoryEvent::Reset;
  if (!opened) switchCodePage(before);
}

void FrmTamrel::open(const QString& commandLine) {
  const auto text = encoded(commandLine, m_ws->codePage());
  if (!text) {
    m_prompter->ask(Message(MessageId::CommandLineNameNotInCodePage), Buttons::Ok, Icon::Exclamation);
    return;
  }
  run([&](Workspace& ws) { ws.openSequence(*text, true); });
}

bool FrmTamrel::run(const std::function<void(Workspace&)>& command) {
  if (m_inCommand) return false;
  if (!pullControls()) return false;
  m_inCommand = true;
  m_ws->grid.width = m_layout.gridWidth();
  command(*m_ws);
  m_inCommand = false;
  pushControls();
  refreshViews();
  if (m_conveniences) m_conveniences->afterCommand();
  if (m_closeWhenDone) QTimer::singleShot(0, this, [this] { close(); });
  return true;
}

void FrmTamrel::press(QWidget* button, const std::function<void(Workspace&)>& command) {
  if (m_inCommand) return;
  if (!leaveEditors()) return;
  if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::MouseFocusReason);
  run(command);
}

bool FrmTamrel::leaveEditors() {
  if (editorOpen() && !commitCellEditor()) {
    cellEditorRefused();
    return false;
  }
  if (m_newPathFocused) newPathLeft();
  return true;
}

bool FrmTamrel::pullControls() {
  struct Field {
    QLineEdit* edit;
    std::string* target;
    MessageId name;
  };
  Controls& c = m_ws->controls;
  const Field fields[] = {{TxtOldPath, &c.TxtOldPath, MessageId::FieldOldPath},
                          {TxtNewPath, &c.TxtNewPath, MessageId::FieldNewPath},
                          {TxtOldSQL, &c.TxtOldSQL, MessageId::FieldFind},
                          {TxtNewSQL, &c.TxtNewSQL, MessageId::FieldReplace}};
  for (const Field& f : fields) {
    if (!encoded(f.edit->text(), m_ws->codePage())) {
      f.edit->setFocus();
      m_prompter->ask(Message(MessageId::FieldNotInCodePage).part(Message(f.name)), Buttons::Ok, Icon::Exclamation);
      return false;
    }
  }
  for (const Field& f : fields) *f.target = *encoded(f.edit->text(), m_ws->codePage());
  c.ChkAllNames = ChkAllNames->isChecked();
  c.ChkAllProj = ChkAllProj->isChecked();
  c.ChkCopyFile = ChkCopyFile->isChecked();
  c.ChkOverwrite = ChkOverwrite->isChecked();
  return true;
}

void FrmTamrel::pushControls() {
  const Controls& c = m_ws->controls;
  auto setText = [this](QLineEdit* edit, const std::string& bytes) {
    const QString text = decoded(bytes, m_ws->codePage());
    if (edit->text() != text) edit->setText(text);
  };
  setText(TxtOldPath, c.TxtOldPath);
  setText(TxtNewPath, c.TxtNewPath);
  setText(TxtOldSQL, c.TxtOldSQL);
  setText(TxtNewSQL, c.TxtNewSQL);
  Label1[0]->setText(caption(c.Label1_0));
  Label1[0]->adjustSize();
  Label1[1]->setText(caption(c.Label1_1));
  Label1[1]->adjustSize();
  ChkAllNames->setEnabled(c.ChkAllNamesEnabled);
  ChkAllNames->setChecked(c.ChkAllNames);
  ChkAllProj->setChecked(c.ChkAllProj);
  ChkCopyFile->setChecked(c.ChkCopyFile);
  ChkOverwrite->setChecked(c.ChkOverwrite);
}

void FrmTamrel::refreshViews() {
  m_syncing = true;
  if (m_ws->tree.revision != m_seenTreeRevision) {
    m_seenTreeRevision = m_ws->tree.revision;
    m_treeModel->reload();
    for (int i = 1; i <= m_ws->tree.count(); ++i)
      if (m_ws->tree.node(i).expanded) TreeView1->expand(m_treeModel->indexOfNode(i));
  }
  showTreeSelection();
  if (m_ws->grid.revision != m_seenGridRevision) {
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
  if (index == TreeView1->currentIndex()) return;
  const bool was = m_syncing;
  m_syncing = true;
  TreeView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  if (index.isValid()) TreeView1->scrollTo(index);
  m_syncing = was;
}

void FrmTamrel::nodeCurrentChanged() {
  // A mouse press is answered by the click that follows it; keys select at once.
  if (m_syncing || QApplication::mouseButtons() != Qt::NoButton) return;
  const int node = TreeModel::nodeOf(TreeView1->currentIndex());
  if (node) run([node](Workspace& ws) { ws.nodeClick(node); });
}

void FrmTamrel::nodeClicked(const QModelIndex& index) {
  const int node = TreeModel::nodeOf(index);
  if (node) run([node](Workspace& ws) { ws.nodeClick(node); });
}

void FrmTamrel::nodeCollapsed(const QModelIndex& index) {
  if (m_syncing) return;
  const int node = TreeModel::nodeOf(index);
  if (node < 1 || node > m_ws->tree.count()) return;
  m_ws->nodeCollapse(node);
  // Only the node's expanded state changed; rebuilding the view would lose the others'.
  m_seenTreeRevision = m_ws->tree.revision;
  if (m_ws->tree.node(node).expanded) TreeView1->expand(index);
}

void FrmTamrel::nodeExpanded(const QModelIndex& index) {
  const int node = TreeModel::nodeOf(index);
  if (node >= 1 && node <= m_ws->tree.count()) m_ws->tree.node(node).expanded = true;
}

void FrmTamrel::moveFocusPast(QWidget* from, bool next) {
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void FrmTamrel::newPathLeft() {
  m_newPathFocused = false;
  run([](Workspace& ws) { ws.newPathLostFocus(); });
}

bool FrmTamrel::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_mainPage || watched == m_sqlPage) &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    for (QObject* child : watched->children())
      if (auto* control = qobject_cast<QWidget*>(child)) applyPlace(control);
    if (watched == m_sqlPage && editorOpen()) followCell();
    return false;
  }
  if (watched == TxtNewPath) {
    if (event->type() == QEvent::FocusIn) m_newPathFocused = true;
    if (event->type() == QEvent::FocusOut && m_newPathFocused && !m_inCommand) {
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
      follow(m_gridInteraction->editorLostFocus(editorText(), momentary));
    }
  } else if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
    if (gridKeyPressed(static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- About, Exit, closing

void FrmTamrel::findFiles() {
  // The project's directory as an absolute name: the found folders are absolute.
  std::string home = m_ws->project.ProjHomeDir;
  if (!home.empty() && !isAbsolutePath(home)) home = m_fileSystem.currentDir() + "/" + home;
  toSlashes(home);
  auto* dialog = new FrmFindFiles(missingDirectories(*m_ws), this, home, SearchPlatform{&m_ws->codePage(), m_mounted});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->applyMoves = [this, home](const std::vector<DirectoryMove>& moves) {
    // A relative project keeps relative paths where the files were found inside its directory.
    const std::vector<DirectoryMove> portable = portableMoves(moves, home);
    press(CmdFindFiles, [&portable](Workspace& ws) { tamrel::applyMoves(ws, portable); });
  };
  dialog->open();
}

void FrmTamrel::about() { m_prompter->ask(Message(MessageId::About, MessageId::TitleAbout), Buttons::Ok, Icon::None); }

void FrmTamrel::closeEvent(QCloseEvent* event) {
  // A command still runs (a copy, a box it asks): the window closes when it has ended, and a
  // copy stops before its next file.
  if (m_inCommand) {
    static_cast<QtProgress&>(*m_progress).cancel();
    m_closeWhenDone = true;
    event->ignore();
    return;
  }
  // Unsaved edits are dropped without a question; the project file is never held open.
  event->accept();
}

}  // namespace tamrel::gui
