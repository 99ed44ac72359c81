// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTexts.h"
#include "FrmFindFiles.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "QtPlatform.h"
#include "QtSettingsStore.h"
#include "find/FoundPlaces.h"
#include "platform/NativeFileSystem.h"
#include "text/CodePage.h"

namespace tamrel::gui {

namespace {

// Lets the user search folders for a project's missing files and tick the directory replacements
// that are proposed. The session holds the folders, depth, proposals and ticks; handlers change it
// first and then call refresh, which brings the widgets in line with it. A search runs on a worker
// thread that reads the window's cancel flag and sends progress and its result back as queued
// calls, the last of them to searchDone. Rejecting or destroying the dialog stops the worker and
// waits for it. Applying hands the ticked moves to a callback and closes the dialog.
QString foundText(const MoveCandidate& c, int missing) {
  return caption(Message(MessageId::FindFoundOf).number(c.found).number(missing));
}

QString countsText(const IndexCounts& c) { return caption(presentation::scanCountsMessage(c)); }

}  // namespace

// The session is built from *m_platform.codePage, so m_platform has to be initialised first. The
// order in which the class declares the two members ensures that, and swapping them there would
// make this read an unset pointer.
FrmFindFiles::FrmFindFiles(std::vector<MissingDirectory> missing, QWidget* parent, std::string projectHome,
                           SearchPlatform platform)
    : QDialog(parent),
      m_platform(std::move(platform)),
      m_session(std::move(missing), std::move(projectHome), *m_platform.codePage) {
  setObjectName(QStringLiteral("FrmFindFiles"));
  setWindowTitle(caption(MessageId::FindTitle));
  chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, caption(MessageId::FindFolderTitle)); };

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(caption(MessageId::FindFolders), this));
  auto* folders = new QHBoxLayout;
  LstFolders = new QListWidget(this);
  LstFolders->setObjectName(QStringLiteral("LstFolders"));
  LstFolders->setMaximumHeight(90);
  folders->addWidget(LstFolders, 1);
  auto* folderButtons = new QVBoxLayout;
  CmdAddFolder = new QPushButton(caption(MessageId::FindAddFolder), this);
  CmdAddFolder->setObjectName(QStringLiteral("CmdAddFolder"));
  CmdRemoveFolder = new QPushButton(caption(MessageId::FindRemoveFolder), this);
  CmdRemoveFolder->setObjectName(QStringLiteral("CmdRemoveFolder"));
  folderButtons->addWidget(CmdAddFolder);
  folderButtons->addWidget(CmdRemoveFolder);
  folderButtons->addStretch();
  folders->addLayout(folderButtons);
  layout->addLayout(folders);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(caption(MessageId::FindDepth), this));
  SpnDepth = new QSpinBox(this);
  SpnDepth->setObjectName(QStringLiteral("SpnDepth"));
  SpnDepth->setRange(0, 64);
  SpnDepth->setValue(IndexOptions{}.depth);
  searchRow->addWidget(SpnDepth);
  CmdSearch = new QPushButton(caption(MessageId::FindSearch), this);
  CmdSearch->setObjectName(QStringLiteral("CmdSearch"));
  searchRow->addWidget(CmdSearch);
  PrgSearch = new QProgressBar(this);
  PrgSearch->setObjectName(QStringLiteral("PrgSearch"));
  PrgSearch->setRange(0, 0);  // how many directories there are is known only at the end
  PrgSearch->setVisible(false);
  searchRow->addWidget(PrgSearch, 1);
  CmdCancel = new QPushButton(caption(MessageId::ButtonCancel), this);
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  CmdCancel->setVisible(false);
  searchRow->addWidget(CmdCancel);
  searchRow->addStretch();
  layout->addLayout(searchRow);

  LblStatus = new QLabel(this);
  LblStatus->setObjectName(QStringLiteral("LblStatus"));
  LblStatus->setWordWrap(true);
  layout->addWidget(LblStatus);

  TblProposals = new QTableWidget(0, 3, this);
  TblProposals->setObjectName(QStringLiteral("TblProposals"));
  TblProposals->setHorizontalHeaderLabels({caption(MessageId::FindColumnOld), caption(MessageId::FindColumnNew),
                                           caption(MessageId::FindColumnFound)});
  TblProposals->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  TblProposals->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  TblProposals->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  TblProposals->verticalHeader()->setVisible(false);
  TblProposals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(TblProposals, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  CmdApply = new QPushButton(caption(MessageId::FindApply), this);
  CmdApply->setObjectName(QStringLiteral("CmdApply"));
  CmdApply->setEnabled(false);
  CmdClose = new QPushButton(caption(MessageId::ButtonClose), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  bottom->addWidget(CmdApply);
  bottom->addWidget(CmdClose);
  layout->addLayout(bottom);

  // The folders searched last time are offered again.
  for (const std::string& folder : windowSettings().findFolders()) m_session.addFolder(folder);

  // refresh does not write LblStatus, so this opening text stays until a search starts or a folder
  // is refused.
  LblStatus->setText(m_session.missing().empty()
                         ? caption(MessageId::FindNoMissing)
                         : caption(Message(MessageId::FindMissingCounts)
                                       .number(m_session.missingFiles())
                                       .number(static_cast<std::int64_t>(m_session.missing().size()))));

  connect(CmdAddFolder, &QPushButton::clicked, this, [this] { addFolder(); });
  connect(CmdRemoveFolder, &QPushButton::clicked, this, [this] {
    m_session.removeFolder(LstFolders->currentRow());
    rememberFolders();
    refresh();
  });
  connect(SpnDepth, &QSpinBox::valueChanged, this, [this](int depth) {
    m_session.setDepth(depth);
    refresh();
  });
  connect(CmdSearch, &QPushButton::clicked, this, [this] { startSearch(); });
  connect(CmdCancel, &QPushButton::clicked, this, [this] { cancelSearch(); });
  connect(CmdApply, &QPushButton::clicked, this, [this] { apply(); });
  connect(CmdClose, &QPushButton::clicked, this, [this] { reject(); });
  // A tick the user sets or takes back.
  connect(TblProposals, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // The check boxes are in column 0. fillTable and showRow set m_filling while they write cells;
    // without this test their own writes would come back here as the user's ticks and call refresh
    // again.
    if (m_filling || item->column() != 0) return;
    m_session.tick(item->row(), item->checkState() == Qt::Checked);
    refresh();
  });
  refresh();
  resize(760, 480);
}

// The worker uses this object and m_cancel, so it must have ended before the members go. Queued
// calls still waiting at that point are dropped by Qt together with the object.
FrmFindFiles::~FrmFindFiles() { stopThread(); }

void FrmFindFiles::reject() {
  stopThread();
  QDialog::reject();
}

// Raises the cancel flag, blocks the interface thread until the worker's function has returned,
// and then clears m_thread, which is what searching() tests. With no thread it does nothing, so
// reject, searchDone and the destructor may each call it in any order.
void FrmFindFiles::stopThread() {
  if (!m_thread) return;
  m_cancel = true;
  m_thread->wait();
  delete m_thread;
  m_thread = nullptr;
}

void FrmFindFiles::addFolder() {
  const QString folder = chooseFolder ? chooseFolder() : QString();
  if (folder.isEmpty()) return;
  switch (m_session.addFolder(folder.toStdString())) {
    case presentation::FindFilesSession::AddFolder::NotInCodePage: {
      const std::string_view name = m_session.codePage().name();
      LblStatus->setText(
          caption(Message(MessageId::FindFolderNotInCodePage).utf8(std::string(name)).utf8(folder.toStdString())));
      return;
    }
    case presentation::FindFilesSession::AddFolder::Added:
      rememberFolders();
      break;
    default:
      break;
  }
  refresh();
}

void FrmFindFiles::rememberFolders() {
  windowSettings().rememberFindFolders(m_session.folders());
}

void FrmFindFiles::refresh() {
  const auto& folders = m_session.folders();
  // An addition or removal changes the number of folders, so comparing counts is enough to notice
  // it. The current row is kept but held inside the shorter list: with row 2 current and the last
  // of three folders removed, min(2, 1) selects row 1.
  if (LstFolders->count() != static_cast<int>(folders.size())) {
    const int current = LstFolders->currentRow();
    LstFolders->clear();
    for (const std::string& folder : folders) LstFolders->addItem(QString::fromStdString(folder));
    if (current >= 0 && LstFolders->count() > 0) LstFolders->setCurrentRow(std::min(current, LstFolders->count() - 1));
  }
  const bool editable = m_session.canEditFolders();
  CmdSearch->setEnabled(m_session.canSearch());
  CmdAddFolder->setEnabled(editable);
  CmdRemoveFolder->setEnabled(editable);
  SpnDepth->setEnabled(editable);  // the depth of the running search stays the one shown
  PrgSearch->setVisible(m_session.searching());
  CmdCancel->setVisible(m_session.searching());
  CmdApply->setEnabled(m_session.canApply());
  // m_shownRevision starts at the largest 64-bit value, so the first refresh normally gets past
  // this line. Later ones leave the table alone until the session's revision moves.
  if (m_session.revision() == m_shownRevision) return;
  m_shownRevision = m_session.revision();
  // With an unchanged row count the rows are rewritten in place. That matters when refresh is
  // called from a combo box's own signal: rebuilding the table there would delete the box while it
  // is still emitting.
  if (TblProposals->rowCount() != static_cast<int>(m_session.rows().size())) {
    fillTable();
  } else {
    for (int row = 0; row < TblProposals->rowCount(); ++row) showRow(row);
  }
}

void FrmFindFiles::startSearch() {
  if (searching() || !m_session.canSearch()) return;
  presentation::SearchJob job = m_session.startSearch();
  // Cleared before the thread starts, because stopThread and cancelSearch leave the flag raised
  // and the new search would otherwise stop at once.
  m_cancel = false;
  refresh();
  LblStatus->setText(caption(MessageId::FindSearching));
  // The worker has its own file system object, in the project's code page and with the
  // window's drive mappings, and its own copy of everything it reads; what it finds comes
  // back to this thread as queued calls.
  m_thread = QThread::create([this, job = std::move(job), platform = m_platform] {
    NativeFileSystem fs;
    fs.setCodePage(*platform.codePage);
    for (const auto& [letter, dir] : platform.drives) fs.mountDrive(letter, dir);
    auto last = std::chrono::steady_clock::now();
    presentation::SearchResult result = presentation::runSearch(job, fs, m_cancel, [&](const IndexCounts& counts) {
      const auto now = std::chrono::steady_clock::now();
      // Limits progress to one queued call per 50 ms, so that a fast search does not flood the
      // interface thread. Reports at 10, 60, 100 and 115 ms after the start post the ones at 60
      // and 115, since 100 is just 40 ms after the last one posted.
      if (now - last < std::chrono::milliseconds(50)) return;
      last = now;
      QMetaObject::invokeMethod(this, [this, counts] { showProgress(counts); }, Qt::QueuedConnection);
    });
    // Posted for a cancelled search too, as this call is what leads to the thread being cleared
    // and the session finished. It is queued after the progress calls from the same thread, so it
    // arrives after them.
    QMetaObject::invokeMethod(
        this, [this, r = std::move(result)]() mutable { searchDone(std::move(r)); }, Qt::QueuedConnection);
  });
  m_thread->start();
}

// Does not wait: the worker notices the flag, returns what it has, and searchDone follows the
// usual way.
void FrmFindFiles::cancelSearch() { m_cancel = true; }

void FrmFindFiles::showProgress(const IndexCounts& counts) {
  // A progress call may still be in the queue when reject has already stopped the thread; it is
  // ignored then.
  if (searching()) LblStatus->setText(countsText(counts));
}

void FrmFindFiles::searchDone(presentation::SearchResult result) {
  // The worker has posted its result but may not have returned yet, so it is waited for here. This
  // raises m_cancel as well, which is why the text below asks result.cancelled and not the flag.
  stopThread();
  QString status = countsText(result.counts);
  for (const RootFailure& f : result.failures)
    status += QLatin1Char('\n') + caption(Message(MessageId::FindFolderUnread)
                                              .utf8(decoded(f.root, m_session.codePage()).toStdString())
                                              .utf8(decoded(f.reason).toStdString()));
  LblStatus->setText(result.cancelled ? caption(Message(MessageId::FindStopped).utf8(status.toStdString())) : status);
  // The result is moved away here, so the status text has to be made from it before this line.
  m_session.finish(std::move(result));
  refresh();
}

void FrmFindFiles::fillTable() {
  m_filling = true;
  TblProposals->setRowCount(0);
  const auto& proposals = m_session.proposals();
  TblProposals->setRowCount(static_cast<int>(proposals.size()));
  for (int row = 0; row < static_cast<int>(proposals.size()); ++row) {
    const MoveProposal& p = proposals[static_cast<std::size_t>(row)];
    TblProposals->setItem(row, 0, new QTableWidgetItem(decoded(p.oldDirectory, m_session.codePage())));
    TblProposals->setItem(row, 2, new QTableWidgetItem());
    if (p.kind == MoveKind::Proposed) {
      TblProposals->setItem(row, 1, new QTableWidgetItem(decoded(p.candidates[0].directory, m_session.codePage())));
    } else if (p.kind == MoveKind::Ambiguous) {
      auto* choices = new QComboBox(TblProposals);
      // This prompt takes entry 0, so candidate n sits at entry n + 1 and the handler below passes
      // index - 1. Picking entry 3 chooses candidate 2, and going back to the prompt passes -1, no
      // choice.
      choices->addItem(caption(Message(MessageId::FindChooseOne).number(p.places)));
      for (const MoveCandidate& c : p.candidates)
        choices->addItem(caption(Message(MessageId::FindChoiceFound)
                                     .utf8(decoded(c.directory, m_session.codePage()).toStdString())
                                     .utf8(foundText(c, p.missing).toStdString())));
      // The places beyond the likeliest few are counted, not listed.
      if (p.places > static_cast<int>(p.candidates.size())) {
        // With 12 places and 5 candidates this entry says 7. It is disabled because no candidate
        // stands behind its index.
        choices->addItem(caption(Message(MessageId::FindMorePlaces).number(p.places - static_cast<int>(p.candidates.size()))));
        if (auto* model = qobject_cast<QStandardItemModel*>(choices->model()))
          model->item(choices->count() - 1)->setEnabled(false);
      }
      TblProposals->setItem(row, 1, new QTableWidgetItem());
      TblProposals->setCellWidget(row, 1, choices);
      connect(choices, &QComboBox::currentIndexChanged, this, [this, row](int index) {
        if (m_filling) return;
        m_session.choose(row, index - 1);
        refresh();
      });
    } else {
      TblProposals->setItem(row, 1, new QTableWidgetItem(caption(MessageId::FindNotFound)));
    }
    showRow(row);
  }
  m_filling = false;
}

void FrmFindFiles::showRow(int row) {
  const MoveProposal& p = m_session.proposals()[static_cast<std::size_t>(row)];
  const presentation::ProposalRow& r = m_session.rows()[static_cast<std::size_t>(row)];
  QTableWidgetItem* old = TblProposals->item(row, 0);
  QTableWidgetItem* found = TblProposals->item(row, 2);
  // Runs both inside fillTable and alone from refresh, so the earlier value is restored at the
  // end. Setting false there would end fillTable's guard after its first row.
  const bool filling = m_filling;
  m_filling = true;
  if (p.kind == MoveKind::NotFound) {
    old->setFlags(Qt::NoItemFlags);
    found->setText(caption(Message(MessageId::FindFoundOf).number(0).number(p.missing)));
  } else {
    // Several places: nothing is ticked until the user picks one.
    old->setFlags(r.tickable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
    old->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
    found->setText(r.choice >= 0 ? foundText(p.candidates[static_cast<std::size_t>(r.choice)], p.missing)
                                 : caption(MessageId::FindSeveralPlaces));
  }
  m_filling = filling;
}

void FrmFindFiles::apply() {
  const std::vector<DirectoryMove> moves = m_session.moves();
  // The moves were copied out of the session above. The callback runs before accept, while the
  // dialog is still open, and is skipped when none is set or nothing is ticked.
  if (applyMoves && !moves.empty()) applyMoves(moves);
  accept();
}

}  // namespace tamrel::gui
