// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTexts.h"
#include "Conveniences.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QGroupBox>

#include "FrmChanges.h"
#include "FrmTamrel.h"
#include "QtPlatform.h"
#include "RecentProjects.h"
#include "StatusLine.h"
#include "report/RunReport.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel::gui {

namespace {

bool isUndoOrRedoKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods =
      key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (key.key() == Qt::Key_Z) return mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
  return key.key() == Qt::Key_Y && mods == Qt::ControlModifier;
}

// The project that a drag brings, as the drop rule takes it; empty for none.
QString droppedProject(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  std::vector<std::string> files;
  for (const QUrl& url : mime->urls()) files.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
  const std::optional<std::string> project = presentation::MainForm::droppedProject(files);
  return project ? QString::fromStdString(*project) : QString();
}

}  // namespace

Conveniences::Conveniences(FrmTamrel& window) : QObject(&window), m_window(window) {
  // After the export buttons, left of the progress bar: every control of the frame keeps its
  // place, and the button, like them, stays where it is when the window widens.
  m_showChanges = new QPushButton(caption(MessageId::ButtonChanges), m_window.Frame2);
  m_showChanges->setObjectName(QStringLiteral("CmdShowChanges"));
  m_showChanges->setToolTip(caption(MessageId::TipChanges));
  m_window.setPlace(m_showChanges, 3360, 240, 1020, 495);
  m_window.applyPlace(m_showChanges);
  QWidget::setTabOrder(m_window.CmdExport[1], m_showChanges);
  connect(m_showChanges, &QPushButton::clicked, this, [this] { showChanges(); });
  if (auto* progress = dynamic_cast<QtProgress*>(m_window.m_progress.get())) progress->addBusy(m_showChanges);

  QWidget::setTabOrder(m_showChanges, m_window.CmdExit);

  // The report of those changes to hand over, beside "Найти файлы…" under the path boxes: the
  // bottom frame's free width belongs to the status line, whose longest texts need all of it.
  m_writeReport = new QPushButton(caption(MessageId::ButtonReport), m_window.Frame1);
  m_writeReport->setObjectName(QStringLiteral("CmdReport"));
  m_writeReport->setToolTip(caption(MessageId::TipReport));
  m_window.setPlace(m_writeReport, 2712, 3720, 1020, 372);
  m_window.applyPlace(m_writeReport);
  QWidget::setTabOrder(m_window.CmdFindFiles, m_writeReport);
  connect(m_writeReport, &QPushButton::clicked, this, [this] { writeReport(); });

  m_statusLine = new QLabel(m_window.Frame2);
  m_statusLine->setObjectName(QStringLiteral("StatusLine"));
  m_statusLine->setTextFormat(Qt::RichText);
  m_statusLine->setWordWrap(true);
  m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_statusLine->hide();
  m_window.Frame2->installEventFilter(this);
  m_window.CmdExit->installEventFilter(this);
  placeStatusLine();

  bindKeys();

  m_window.setAcceptDrops(true);
  m_window.installEventFilter(this);

  m_window.CmdOpenProj->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_window.CmdOpenProj, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showRecentMenu(at); });
  updateSidebar();
  m_seenHistoryEvents = m_window.workspace().history.events();
  m_seenStatus = m_window.form().revisions().status;
}

void Conveniences::bindKeys() {
  // The keys of the actions' table: the button's own click, so that a key does what the
  // button does; undo and redo, which have no button, through the model.
  for (const presentation::ActionInfo& action : presentation::actions()) {
    for (const presentation::Shortcut& key : action.shortcuts) {
      if (key.key == 0) continue;
      const QKeyCombination keys(Qt::ControlModifier | (key.shift ? Qt::ShiftModifier : Qt::NoModifier),
                                 static_cast<Qt::Key>(Qt::Key_A + (key.key - 'A')));
      auto* shortcut = new QShortcut(QKeySequence(keys), &m_window);
      const presentation::ActionId id = action.id;
      auto* button = m_window.findChild<QPushButton*>(QString::fromLatin1(action.control.data(), qsizetype(action.control.size())));
      connect(shortcut, &QShortcut::activated, this, [this, id, button] {
        if (id == presentation::ActionId::Undo || id == presentation::ActionId::Redo)
          undoOrRedo(id == presentation::ActionId::Undo);
        else if (button)
          button->click();
      });
    }
  }
  connect(m_window.TxtNewPath, &QLineEdit::returnPressed, this, [this] { m_window.CmdChangePath->click(); });
  // The text boxes would take the undo keys for their own typing; they belong to the window.
  for (QLineEdit* box : {m_window.TxtOldPath, m_window.TxtNewPath, m_window.TxtOldSQL, m_window.TxtNewSQL})
    box->installEventFilter(this);
}

void Conveniences::undoOrRedo(bool undo) {
  // While a cell is being edited the keys are the editor's own.
  if (QLineEdit* editor = m_window.TxtEditCell; editor->isVisible()) {
    undo ? editor->undo() : editor->redo();
    return;
  }
  if (m_window.busy()) return;
  m_window.leaveEditors();
  m_window.done(m_window.form().press(undo ? presentation::ActionId::Undo : presentation::ActionId::Redo));
}

void Conveniences::openNamed(const QString& fileName) {
  if (m_window.busy()) return;
  m_window.leaveEditors();
  m_window.load(fileName);
}

void Conveniences::afterCommand() {
  presentation::MainForm& form = m_window.form();
  const unsigned long status = form.revisions().status;
  if (status != m_seenStatus) {
    m_seenStatus = status;
    const ShownStatus shown = shownStatus(form.status());
    m_statusLine->setText(shown.text);
    m_statusLine->setToolTip(shown.tip);
    m_statusLine->setVisible(!shown.text.isEmpty());
  }
  const Workspace& ws = form.workspace();
  if (ws.history.events() == m_seenHistoryEvents) return;
  m_seenHistoryEvents = ws.history.events();
  // The model has put an opened or saved project first among the recent ones.
  const HistoryEvent event = ws.history.lastEvent();
  if (event == HistoryEvent::Reset || event == HistoryEvent::Saved) updateSidebar();
}

void Conveniences::showRecentMenu(const QPoint& at) {
  const QStringList names = RecentProjects::list();
  if (names.isEmpty()) return;
  auto* menu = new QMenu(&m_window);
  menu->setObjectName(QStringLiteral("RecentProjectsMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const QString& name : names) {
    QAction* action = menu->addAction(QDir::toNativeSeparators(name));
    connect(action, &QAction::triggered, this, [this, name] { openNamed(name); });
  }
  menu->popup(m_window.CmdOpenProj->mapToGlobal(at));
}

void Conveniences::showChanges() {
  // A cell being edited holds a change too: it is kept first, as any command keeps it.
  if (m_window.busy() || !m_window.leaveEditors()) return;
  const Workspace& ws = m_window.workspace();
  auto* dialog = new FrmChanges(ws.pendingChanges(), ws.codePage(), &m_window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void Conveniences::writeReport() {
  if (m_window.busy() || !m_window.leaveEditors()) return;
  m_window.done(m_window.form().press(presentation::ActionId::Report));
}

void Conveniences::updateSidebar() {
  if (auto* dialog = dynamic_cast<QtFileDialog*>(m_window.m_ownDialog.get()))
    dialog->sidebarAdditions = RecentProjects::directories();
}

void Conveniences::placeStatusLine() {
  // Between the export buttons and Exit, above the progress bar, so that every control of the
  // frame keeps its place; it follows Exit when the window widens.
  const QWidget* before = m_showChanges;
  const int gap = m_window.twips().xPixels(120);
  const int left = before->geometry().right() + 1 + gap;
  const int right = m_window.CmdExit->geometry().left() - gap;
  const int top = m_window.twips().yPixels(120);
  const int bottom = m_window.twips().yPixels(600) - 1;
  m_statusLine->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool Conveniences::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == m_window.Frame2 || watched == m_window.CmdExit) {
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) placeStatusLine();
    return false;
  }
  if (watched == &m_window) {
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!droppedProject(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (type == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = droppedProject(drop->mimeData());
      if (!file.isEmpty()) {
        drop->acceptProposedAction();
        openNamed(file);
        return true;
      }
    }
    return false;
  }
  if (type == QEvent::ShortcutOverride && isUndoOrRedoKey(*static_cast<QKeyEvent*>(event))) {
    event->ignore();
    return true;  // not the box's: the window's shortcut takes it
  }
  return false;
}

}  // namespace tamrel::gui
