// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control in its design place (kept in twips), bound to the main
// window's model. The widgets tell the model what the user typed and ticked, each handler
// gives the model its command, and the window shows what the model's revisions say changed;
// the rules themselves live in the model and the core.
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "MainForm.h"
#include "GridInteraction.h"
#include "MainLayout.h"
#include "Twips.h"
#include "platform/NativeFileSystem.h"
#include "workspace/Workspace.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;

namespace tamrel::gui {

class Conveniences;
class GridModel;
class TreeModel;

// What the tests put in place of the real dialogs; left empty, the window makes its own.
struct Injected {
  Prompter* prompter = nullptr;
  FileDialog* fileDialog = nullptr;
  DirectoryChooser* chooser = nullptr;
  double dpi = 0;  // the logical dots per inch that twips are converted at; 0: the screen's
};

class FrmTamrel final : public QWidget {
  Q_OBJECT

 public:
  explicit FrmTamrel(Injected injected = {}, QWidget* parent = nullptr);
  ~FrmTamrel() override;

  // The Load event: the open sequence with the command-line text (UTF-8, as the process got it).
  void load(const QString& commandLine);
  // Reads the open project in another code page: it is opened again in it (the window offers
  // this only while it holds no unsaved change). The next project opens in its own.
  void setCodePage(const CodePage& codePage);
  // The code page every project of this run opens in ("--codepage"), whatever was chosen for it.
  void setRunCodePage(const CodePage& codePage);
  // The code page chosen for the open project in the root's menu: remembered, and read in it.
  void chooseCodePage(const CodePage& codePage);
  // Where drive-letter paths are looked up from now on ("c:=/mnt/c" each), for the existence
  // marks and the copying; the marks of an open project follow at its next tree rebuild.
  void setDrives(const QStringList& mappings);
  QStringList drives() const;
  // The path variables ("NAME=DIR" each) from now on; the marks of an open project follow at
  // once. None: a "$NAME/..." path is marked as the window always marked it.
  void setVariables(const QStringList& mappings);
  QStringList variables() const;

  presentation::MainForm& form() { return *m_form; }
  Workspace& workspace() { return m_form->workspace(); }
  const Twips& twips() const { return m_twips; }
  // A control's place in twips, inside its container.
  TwipRect place(const QWidget* control) const;
  // The size memory: smallest and last width and height, whole twips (0 before the first resize).
  int minWidth() const { return m_layout.sizeMemory().minWidth; }
  int minHeight() const { return m_layout.sizeMemory().minHeight; }
  int lastWidth() const { return m_layout.sizeMemory().lastWidth; }
  int lastHeight() const { return m_layout.sizeMemory().lastHeight; }


 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Conveniences;
  class GridHostBinding;
  void buildControls();
  void buildMainTab(QWidget* page);
  void buildSqlTab(QWidget* page);
  void buildBottomFrame();
  void setTabOrder();
  void connectHandlers();
  // The workspace, its views and its drives in another code page, the project left as it is.
  void switchCodePage(const CodePage& codePage);
  // The open sequence in the present code page.
  void open(const QString& commandLine);
  QPushButton* pictureButton(QWidget* parent, const char* name, int which);

  // The caption and tooltip that the layout's table gives a control, in the window's language.
  void applyTexts(QWidget* control);
  // A place for a control that the layout's table does not hold; those of the table are its own.
  void setPlace(QWidget* control, double left, double top, double width, double height);
  void applyPlace(QWidget* control);
  void applyAllPlaces();

  // The grid's column widths: the loading's taken, the resized ones given to the grid and shown.
  void applyColumnWidths();
  void showColumnWidths();

  // A command through the model's protocol, then what it changed shown.
  bool run(const std::function<void(Workspace&)>& command);
  // What the model said of a command: the box to mend takes the keyboard, the widgets show
  // what changed, and a close asked for meanwhile follows.
  bool done(presentation::Outcome outcome);
  // A button's action: the editors that hold the focus let go of it first, as they would
  // when the click takes the focus.
  void press(QWidget* button, presentation::ActionId action);
  // False when the cell editor cannot close (its text does not fit the code page); the
  // command then does not run.
  bool leaveEditors();
  bool busy() const { return m_form->busy(); }
  QLineEdit* box(presentation::Box box) const;
  // The model's boxes, check boxes and labels into the widgets, where its revisions moved.
  void pushControls();
  void refreshViews();
  void showTreeSelection();
  void showGridSelection();
  void mirrorGridSelection();
  void selectAllCells();

  void nodeCurrentChanged();
  void nodeClicked(const class QModelIndex& index);
  void nodeCollapsed(const class QModelIndex& index);
  void nodeExpanded(const class QModelIndex& index);
  void gridDoubleClicked(const class QModelIndex& index);
  // Does what the grid's model asks after an event; false when the editor refused to close.
  bool follow(const presentation::GridOutcome& outcome);
  // Whether the cell editor is open, seen or not (its tab may be hidden).
  bool editorOpen() const;
  std::string editorText() const;
  // Keeps the open editor over its cell, inside the cells' area; closes it when the cell
  // has scrolled out of sight.
  void followCell();
  // Ends the edit, keeping the editor's text. False when the text cannot be kept and the
  // editor stays.
  bool commitCellEditor();
  void cellEditorRefused();
  // A key in the grid or in its editor, handed to the model; true when the model took it.
  bool gridKeyPressed(class QKeyEvent* key);
  bool editorKeyPressed(class QKeyEvent* key);
  void moveFocusPast(QWidget* from, bool next);
  void newPathLeft();
  void findFiles();  // CmdFindFiles: the dialog of moved files, its moves as replacements

  Twips m_twips;
  std::unique_ptr<Prompter> m_ownPrompter;
  std::unique_ptr<FileDialog> m_ownDialog;
  std::unique_ptr<DirectoryChooser> m_ownChooser;
  std::unique_ptr<Progress> m_progress;
  NativeFileSystem m_fileSystem;
  const CodePage* m_shownCodePage = nullptr;  // the code page the views read in
  Prompter* m_prompter = nullptr;
  std::unique_ptr<presentation::MainForm> m_form;
  Workspace* m_ws = nullptr;  // the model's document
  Conveniences* m_conveniences = nullptr;
  TreeModel* m_treeModel = nullptr;
  GridModel* m_gridModel = nullptr;
  unsigned long m_seenTreeRevision = ~0ul;
  unsigned long m_seenGridRevision = ~0ul;
  presentation::FormRevisions m_seenForm{~0ul, ~0ul, ~0ul, ~0ul, ~0ul, ~0ul, ~0ul, ~0ul};

  presentation::MainLayout m_layout;
  std::map<const QWidget*, TwipRect> m_extraPlaces;
  std::unique_ptr<GridHostBinding> m_gridHost;
  std::unique_ptr<presentation::GridInteraction> m_gridInteraction;

  bool m_syncing = false;

  QTabWidget* SSTab1 = nullptr;
  QWidget* m_mainPage = nullptr;
  QWidget* m_sqlPage = nullptr;
  QTreeView* TreeView1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1[2] = {};
  QLineEdit* TxtOldPath = nullptr;
  QLineEdit* TxtNewPath = nullptr;
  QPushButton* CmdChNewPath = nullptr;
  QCheckBox* ChkAllNames = nullptr;
  QCheckBox* ChkAllProj = nullptr;
  QCheckBox* ChkCopyFile = nullptr;
  QCheckBox* ChkOverwrite = nullptr;
  QPushButton* CmdChangePath = nullptr;
  QPushButton* CmdFindFiles = nullptr;
  QPushButton* CmdAbout = nullptr;
  QTableView* MSFlexGrid1 = nullptr;
  QLineEdit* TxtEditCell = nullptr;
  QGroupBox* Frame3 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* TxtOldSQL = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* TxtNewSQL = nullptr;
  QPushButton* CmdReplaceSQL = nullptr;
  QPushButton* CmdSortSQL[2] = {};
  QPushButton* CmdLoadSQL = nullptr;
  QGroupBox* Frame2 = nullptr;
  QPushButton* CmdOpenProj = nullptr;
  QPushButton* CmdSave = nullptr;
  QPushButton* CmdSaveAs = nullptr;
  QPushButton* CmdExport[2] = {};
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* LblCopyProgress = nullptr;
  QPushButton* CmdCancelCopy = nullptr;
  QPushButton* CmdExit = nullptr;
};

// The grid model's window around it: the commands run through the main window's model's
// protocol, the find and replace boxes are the model's.
class FrmTamrel::GridHostBinding final : public presentation::GridHost {
 public:
  explicit GridHostBinding(FrmTamrel& window) : m_window(window) {}
  bool run(const std::function<void(Workspace&)>& command) override { return m_window.run(command); }
  bool busy() const override { return m_window.busy(); }
  std::string& findText() override { return m_window.m_form->controls().TxtOldSQL; }
  std::string& replaceText() override { return m_window.m_form->controls().TxtNewSQL; }

 private:
  FrmTamrel& m_window;
};

}  // namespace tamrel::gui
