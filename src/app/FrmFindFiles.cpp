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
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>

#include "QtPlatform.h"
#include "find/FoundPlaces.h"
#include "platform/NativeFileSystem.h"
#include "text/CodePage.h"

namespace tamrel::gui {

namespace {

// Captions in the window's language.
QString u(const char* utf8) { return caption(utf8); }

const QString kFoldersKey = QStringLiteral("findFolders");

QString foundText(const MoveCandidate& c, int missing) {
  return u("%1 из %2").arg(c.found).arg(missing);
}

QString countsText(const IndexCounts& c) {
  return u("Просмотрено каталогов: %1, файлов: %2; пропущено: скрытых %3, петель ссылок %4, недоступных "
           "каталогов %5, глубже предела %6")
      .arg(c.directories)
      .arg(c.files)
      .arg(c.hidden)
      .arg(c.linkLoops)
      .arg(c.unreadable)
      .arg(c.tooDeep);
}

}  // namespace

FrmFindFiles::FrmFindFiles(std::vector<MissingDirectory> missing, QWidget* parent, std::string projectHome,
                           SearchPlatform platform)
    : QDialog(parent),
      m_missing(std::move(missing)),
      m_projectHome(std::move(projectHome)),
      m_platform(std::move(platform)) {
  setObjectName(QStringLiteral("FrmFindFiles"));
  setWindowTitle(u("Поиск перемещённых файлов"));
  chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, u("Папка для поиска")); };

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(u("Папки для поиска:"), this));
  auto* folders = new QHBoxLayout;
  LstFolders = new QListWidget(this);
  LstFolders->setObjectName(QStringLiteral("LstFolders"));
  LstFolders->setMaximumHeight(90);
  folders->addWidget(LstFolders, 1);
  auto* folderButtons = new QVBoxLayout;
  CmdAddFolder = new QPushButton(u("Добавить папку…"), this);
  CmdAddFolder->setObjectName(QStringLiteral("CmdAddFolder"));
  CmdRemoveFolder = new QPushButton(u("Убрать"), this);
  CmdRemoveFolder->setObjectName(QStringLiteral("CmdRemoveFolder"));
  folderButtons->addWidget(CmdAddFolder);
  folderButtons->addWidget(CmdRemoveFolder);
  folderButtons->addStretch();
  folders->addLayout(folderButtons);
  layout->addLayout(folders);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(u("Глубина:"), this));
  SpnDepth = new QSpinBox(this);
  SpnDepth->setObjectName(QStringLiteral("SpnDepth"));
  SpnDepth->setRange(0, 64);
  SpnDepth->setValue(IndexOptions{}.depth);
  searchRow->addWidget(SpnDepth);
  CmdSearch = new QPushButton(u("Искать"), this);
  CmdSearch->setObjectName(QStringLiteral("CmdSearch"));
  searchRow->addWidget(CmdSearch);
  PrgSearch = new QProgressBar(this);
  PrgSearch->setObjectName(QStringLiteral("PrgSearch"));
  PrgSearch->setRange(0, 0);  // how many directories there are is known only at the end
  PrgSearch->setVisible(false);
  searchRow->addWidget(PrgSearch, 1);
  CmdCancel = new QPushButton(u("Отмена"), this);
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
  TblProposals->setHorizontalHeaderLabels({u("Старый каталог"), u("Новый каталог"), u("Найдено")});
  TblProposals->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  TblProposals->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  TblProposals->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  TblProposals->verticalHeader()->setVisible(false);
  TblProposals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(TblProposals, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  CmdApply = new QPushButton(u("Применить отмеченные"), this);
  CmdApply->setObjectName(QStringLiteral("CmdApply"));
  CmdApply->setEnabled(false);
  CmdClose = new QPushButton(u("Закрыть"), this);
  CmdClose->setObjectName(QStringLiteral("CmdClose"));
  bottom->addWidget(CmdApply);
  bottom->addWidget(CmdClose);
  layout->addLayout(bottom);

  // The folders searched last time are offered again.
  for (const QString& folder : QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).value(kFoldersKey).toStringList())
    if (!folder.isEmpty() && encoded(folder, *m_platform.codePage)) LstFolders->addItem(folder);

  int files = 0;
  for (const MissingDirectory& d : m_missing) files += static_cast<int>(d.files.size());
  LblStatus->setText(m_missing.empty() ? u("В проекте нет недостающих файлов.")
                                       : u("Недостающих файлов: %1 в каталогах: %2.").arg(files).arg(m_missing.size()));
  CmdSearch->setEnabled(LstFolders->count() > 0 && !m_missing.empty());

  connect(CmdAddFolder, &QPushButton::clicked, this, [this] { addFolder(); });
  connect(CmdRemoveFolder, &QPushButton::clicked, this, [this] {
    delete LstFolders->currentItem();
    rememberFolders();
    forgetResults();
    CmdSearch->setEnabled(LstFolders->count() > 0 && !m_missing.empty());
  });
  connect(SpnDepth, &QSpinBox::valueChanged, this, [this] { forgetResults(); });
  connect(CmdSearch, &QPushButton::clicked, this, [this] { startSearch(); });
  connect(CmdCancel, &QPushButton::clicked, this, [this] { cancelSearch(); });
  connect(CmdApply, &QPushButton::clicked, this, [this] { apply(); });
  connect(CmdClose, &QPushButton::clicked, this, [this] { reject(); });
  resize(760, 480);
}

FrmFindFiles::~FrmFindFiles() { stopThread(); }

void FrmFindFiles::reject() {
  stopThread();
  QDialog::reject();
}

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
  if (!encoded(folder, *m_platform.codePage)) {
    LblStatus->setText(u("Имя папки содержит знаки, которых нет в кодовой странице %1: ")
                           .arg(QString::fromUtf8(m_platform.codePage->name().data(),
                                                  static_cast<qsizetype>(m_platform.codePage->name().size()))) +
                       folder);
    return;
  }
  if (LstFolders->findItems(folder, Qt::MatchExactly).isEmpty()) {
    LstFolders->addItem(folder);
    rememberFolders();
    forgetResults();
  }
  CmdSearch->setEnabled(!m_missing.empty() && !searching());
}

void FrmFindFiles::rememberFolders() {
  QStringList folders;
  for (int i = 0; i < LstFolders->count(); ++i) folders.push_back(LstFolders->item(i)->text());
  QSettings(QStringLiteral("Tamrel"), QStringLiteral("tamrel")).setValue(kFoldersKey, folders);
}

void FrmFindFiles::forgetResults() {
  // Proposals found in other folders, or to another depth, are not what the list now asks:
  // they go, so that nothing stale can be applied.
  if (searching()) return;
  m_proposals.clear();
  TblProposals->setRowCount(0);
  CmdApply->setEnabled(false);
}

void FrmFindFiles::startSearch() {
  if (searching() || LstFolders->count() == 0) return;
  std::vector<std::string> roots;
  for (int i = 0; i < LstFolders->count(); ++i) roots.push_back(*encoded(LstFolders->item(i)->text(), *m_platform.codePage));
  const int depth = SpnDepth->value();
  m_cancel = false;
  m_proposals.clear();
  TblProposals->setRowCount(0);
  CmdApply->setEnabled(false);
  CmdSearch->setEnabled(false);
  CmdAddFolder->setEnabled(false);
  CmdRemoveFolder->setEnabled(false);
  PrgSearch->setVisible(true);
  CmdCancel->setVisible(true);
  LblStatus->setText(u("Поиск…"));
  // The worker has its own file system object and its own copy of everything it reads;
  // what it finds comes back to this thread as queued calls.
  m_thread = QThread::create([this, roots, depth, missing = m_missing, platform = m_platform] {
    NativeFileSystem fs;
    fs.setCodePage(*platform.codePage);
    for (const auto& [letter, dir] : platform.drives) fs.mountDrive(letter, dir);
    FileIndex index;
    IndexOptions options;
    options.depth = depth;
    options.cancel = &m_cancel;
    auto last = std::chrono::steady_clock::now();
    options.progress = [&](const IndexCounts& counts) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::milliseconds(50)) return;
      last = now;
      QMetaObject::invokeMethod(this, [this, counts] { showProgress(counts); }, Qt::QueuedConnection);
    };
    index.build(fs, roots, options);
    std::vector<MoveProposal> proposals;
    if (!index.cancelled()) proposals = proposeMoves(index, missing, &m_cancel);
    const bool cancelled = m_cancel.load();
    QMetaObject::invokeMethod(
        this,
        [this, p = std::move(proposals), counts = index.counts(), cancelled,
         failures = index.rootFailures()]() mutable { searchDone(std::move(p), counts, cancelled, std::move(failures)); },
        Qt::QueuedConnection);
  });
  m_thread->start();
}

void FrmFindFiles::cancelSearch() { m_cancel = true; }

void FrmFindFiles::showProgress(const IndexCounts& counts) {
  if (searching()) LblStatus->setText(countsText(counts));
}

void FrmFindFiles::searchDone(std::vector<MoveProposal> proposals, IndexCounts counts, bool cancelled,
                              std::vector<RootFailure> failures) {
  stopThread();
  PrgSearch->setVisible(false);
  CmdCancel->setVisible(false);
  CmdSearch->setEnabled(true);
  CmdAddFolder->setEnabled(true);
  CmdRemoveFolder->setEnabled(true);
  QString status = countsText(counts);
  for (const RootFailure& f : failures)
    status += u("\nПапка %1 не прочитана: %2").arg(decoded(f.root, *m_platform.codePage), decoded(f.reason));
  if (cancelled) {
    LblStatus->setText(u("Поиск прерван. ") + status);
    return;
  }
  LblStatus->setText(status);
  m_proposals = std::move(proposals);
  for (MoveProposal& p : m_proposals)
    p.candidates = likeliestFirst(std::move(p.candidates), p.oldDirectory, m_projectHome);
  fillTable();
}

void FrmFindFiles::fillTable() {
  TblProposals->setRowCount(static_cast<int>(m_proposals.size()));
  for (int row = 0; row < static_cast<int>(m_proposals.size()); ++row) {
    const MoveProposal& p = m_proposals[static_cast<std::size_t>(row)];
    auto* old = new QTableWidgetItem(decoded(p.oldDirectory, *m_platform.codePage));
    auto* found = new QTableWidgetItem();
    if (p.kind == MoveKind::Proposed) {
      old->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      old->setCheckState(Qt::Checked);
      TblProposals->setItem(row, 1, new QTableWidgetItem(decoded(p.candidates[0].directory, *m_platform.codePage)));
      found->setText(foundText(p.candidates[0], p.missing));
    } else if (p.kind == MoveKind::Ambiguous) {
      // Several places: nothing is ticked until the user picks one.
      old->setFlags(Qt::ItemIsUserCheckable);
      old->setCheckState(Qt::Unchecked);
      auto* choices = new QComboBox(TblProposals);
      choices->addItem(u("выберите одно из мест: %1").arg(p.places));
      for (const MoveCandidate& c : p.candidates)
        choices->addItem(decoded(c.directory, *m_platform.codePage) + u(" (") + foundText(c, p.missing) + u(")"));
      // The places beyond the likeliest few are counted, not listed.
      if (p.places > static_cast<int>(p.candidates.size())) {
        choices->addItem(u("… и ещё мест: %1").arg(p.places - static_cast<int>(p.candidates.size())));
        if (auto* model = qobject_cast<QStandardItemModel*>(choices->model()))
          model->item(choices->count() - 1)->setEnabled(false);
      }
      TblProposals->setItem(row, 1, new QTableWidgetItem());
      TblProposals->setCellWidget(row, 1, choices);
      found->setText(u("в нескольких местах"));
      connect(choices, &QComboBox::currentIndexChanged, this, [this, old, found, row](int index) {
        const MoveProposal& p = m_proposals[static_cast<std::size_t>(row)];
        const bool chosen = index > 0 && index <= static_cast<int>(p.candidates.size());
        old->setFlags(chosen ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
        old->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        found->setText(chosen ? foundText(p.candidates[static_cast<std::size_t>(index - 1)], p.missing)
                              : u("в нескольких местах"));
      });
    } else {
      old->setFlags(Qt::NoItemFlags);
      TblProposals->setItem(row, 1, new QTableWidgetItem(u("не найдено")));
      found->setText(u("0 из %1").arg(p.missing));
    }
    TblProposals->setItem(row, 0, old);
    TblProposals->setItem(row, 2, found);
  }
  CmdApply->setEnabled(!m_proposals.empty());
}

void FrmFindFiles::apply() {
  std::vector<DirectoryMove> moves;
  for (int row = 0; row < TblProposals->rowCount(); ++row) {
    const QTableWidgetItem* old = TblProposals->item(row, 0);
    if (!old || old->checkState() != Qt::Checked || !(old->flags() & Qt::ItemIsEnabled)) continue;
    const MoveProposal& p = m_proposals[static_cast<std::size_t>(row)];
    std::size_t choice = 0;
    if (auto* combo = qobject_cast<QComboBox*>(TblProposals->cellWidget(row, 1))) {
      if (combo->currentIndex() < 1 || combo->currentIndex() > static_cast<int>(p.candidates.size())) continue;
      choice = static_cast<std::size_t>(combo->currentIndex() - 1);
    }
    moves.push_back({p.oldDirectory, p.candidates[choice].directory});
  }
  if (applyMoves && !moves.empty()) applyMoves(moves);
  accept();
}

}  // namespace tamrel::gui
