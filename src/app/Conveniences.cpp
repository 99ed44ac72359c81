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

// The project that a drag brings: one local file named *.apr, or nothing.
QString droppedProject(const QMimeData* mime) {
  if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
  const QUrl& url = mime->urls().front();
  if (!url.isLocalFile()) return {};
  const QString file = url.toLocalFile();
  return file.endsWith(QStringLiteral(".apr"), Qt::CaseInsensitive) ? file : QString();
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
}

QString Conveniences::title(const QString& projectTitle, bool modified) {
  if (projectTitle.isEmpty()) return caption(MessageId::WindowTitle);
  const QString shown = projectTitle + (modified ? QStringLiteral("*") : QString());
  return caption(Message(MessageId::WindowTitleOfProject).utf8(shown.toStdString()));
}

void Conveniences::bindKeys() {
  auto bind = [this](QKeyCombination keys, auto slot) {
    auto* shortcut = new QShortcut(QKeySequence(keys), &m_window);
    connect(shortcut, &QShortcut::activated, this, slot);
  };
  bind(Qt::CTRL | Qt::Key_Z, [this] { undoOrRedo(true); });
  bind(Qt::CTRL | Qt::Key_Y, [this] { undoOrRedo(false); });
  bind(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, [this] { undoOrRedo(false); });
  bind(Qt::CTRL | Qt::Key_O, [this] { m_window.CmdOpenProj->click(); });
  bind(Qt::CTRL | Qt::Key_S, [this] { m_window.CmdSave->click(); });
  bind(Qt::CTRL | Qt::SHIFT | Qt::Key_S, [this] { m_window.CmdSaveAs->click(); });
  bind(Qt::CTRL | Qt::Key_E, [this] { m_window.CmdExport[0]->click(); });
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
  if (m_window.m_inCommand) return;
  m_window.leaveEditors();
  m_window.run([undo](Workspace& ws) { undo ? ws.undo() : ws.redo(); });
}

void Conveniences::openNamed(const QString& fileName) {
  if (m_window.m_inCommand) return;
  m_window.leaveEditors();
  m_window.load(fileName);
}

void Conveniences::afterCommand() {
  const Workspace& ws = m_window.workspace();
  m_window.setWindowTitle(title(decoded(ws.project.ProjFileTitle), ws.modified()));
  if (ws.history.events() == m_seenHistoryEvents) return;
  m_seenHistoryEvents = ws.history.events();
  const ShownStatus status = statusLineText(ws.history, ws.lastReport);
  m_statusLine->setText(status.text);
  m_statusLine->setToolTip(status.tip);
  m_statusLine->setVisible(!status.text.isEmpty());
  const HistoryEvent event = ws.history.lastEvent();
  if (event == HistoryEvent::Reset || event == HistoryEvent::Saved) {
    const QString name = decoded(ws.project.ProjFileFullName);
    if (!name.isEmpty() && name != m_rememberedProject) {
      m_rememberedProject = name;
      RecentProjects::add(name);
      updateSidebar();
    }
  }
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
  if (m_window.m_inCommand || !m_window.leaveEditors()) return;
  const Workspace& ws = m_window.workspace();
  auto* dialog = new FrmChanges(ws.pendingChanges(), ws.codePage(), &m_window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void Conveniences::writeReport() {
  if (m_window.m_inCommand || !m_window.leaveEditors()) return;
  Workspace& ws = m_window.workspace();
  if (ws.project.ProjFileFullName.empty()) return;
  // The shared dialog asks for the report's file and keeps its settings for the project's dialogs.
  FileDialog& dialog = ws.platform().fileDialog;
  const FileDialogSettings kept = dialog.settings;
  dialog.settings.title = cp1251::ru("Отчёт");
  dialog.settings.filter = cp1251::ru("Отчёт HTML *.html|*.html|Все файлы *.*|*.*");
  const std::string& project = ws.project.ProjFileFullName;
  const std::size_t dot = project.find_last_of('.');
  const std::size_t slash = project.find_last_of("\\/");
  dialog.settings.fileName =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? project.substr(0, dot) : project) + ".html";
  const auto chosen = dialog.showSave();
  dialog.settings = kept;
  if (!chosen) return;
  // The report never replaces a project: a name chosen as one gets its own extension.
  std::string target = chosen->fileName;
  if (target.size() >= 4 && ws.codePage().upper(target.substr(target.size() - 4)) == ".APR") target += ".html";
  m_window.run([&](Workspace& w) {
    FileSystem& fs = w.platform().fileSystem;
    const ProjectChanges changes = w.pendingChanges();
    RunReport report;
    report.command = decoded(w.project.ProjFileFullName, w.codePage()).toStdString();
    ReportProject p;
    p.name = report.command;
    p.state = changes.empty() ? "изменений нет: всё сохранено" : "не сохранён";
    p.entries = changedEntries(w, changes, fs);
    p.sql = changedSql(w, changes);
    report.projects.push_back(std::move(p));
    report.window = true;
    try {
      fs.writeFileAtomic(target, renderHtml(report));
    } catch (const Failure& f) {
      w.ask(Message(MessageId::SaveFailed, MessageId::TitleApp).failure(f).number(f.number).text(f.source), Buttons::Ok,
            Icon::Exclamation);
    }
  });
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
