// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTexts.h"
#include "FrmChDir.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>

#include "QtPlatform.h"

namespace tamrel::gui {

FrmChDir::FrmChDir(FileSystem& fileSystem, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_chooser(fileSystem, prompter) {
  setObjectName("FrmChDir");
  setWindowTitle(QString());
  setModal(true);

  // The window is laid out in twips; 1440 of them are one logical inch of this screen.
  const double dpiX = logicalDpiX(), dpiY = logicalDpiY();
  auto px = [](int twips, double dpi) { return static_cast<int>(twips * dpi / 1440.0 + 0.5); };
  auto place = [&](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left, dpiX), px(top, dpiY), px(width, dpiX), px(height, dpiY));
  };
  setFixedSize(px(3750, dpiX), px(4065, dpiY));

  m_drive1 = new QComboBox(this);
  m_drive1->setObjectName("Drive1");
  place(m_drive1, 120, 120, 3372, 288);

  m_model = new QFileSystemModel(this);
  // Hidden directories stay out of sight, as "."-names are hidden everywhere in the program.
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(true);
  m_model->setRootPath("/");

  m_dir1 = new QTreeView(this);
  m_dir1->setObjectName("Dir1");
  m_dir1->setModel(m_model);
  for (int column = 1; column < m_model->columnCount(); ++column) m_dir1->hideColumn(column);
  m_dir1->setHeaderHidden(true);
  m_dir1->setSelectionMode(QAbstractItemView::SingleSelection);
  m_dir1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  place(m_dir1, 120, 600, 3372, 2448);

  m_open = new QPushButton(caption(MessageId::ButtonOpen), this);
  m_open->setObjectName("CmdOpenExit_0");
  m_open->setDefault(true);
  place(m_open, 720, 3360, 972, 372);

  m_cancel = new QPushButton(caption(MessageId::ButtonCancel), this);
  m_cancel->setObjectName("CmdOpenExit_1");
  m_cancel->setAutoDefault(false);
  place(m_cancel, 2046, 3360, 972, 372);

  setTabOrder(m_drive1, m_dir1);
  setTabOrder(m_dir1, m_open);
  setTabOrder(m_open, m_cancel);

  connect(m_drive1, &QComboBox::currentIndexChanged, this, &FrmChDir::driveChanged);
  connect(m_dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { dirActivated(); });
  // The model lists directories in the background; when one on the way to the shown
  // directory arrives, the rows below it move, so the shown directory is brought back into view.
  connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    const QString current = m_model->filePath(m_dir1->currentIndex());
    if (current.isEmpty()) return;
    if (current == loaded || current.startsWith(loaded.endsWith('/') ? loaded : loaded + '/'))
      m_dir1->scrollTo(m_dir1->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
  connect(m_open, &QPushButton::clicked, this, &FrmChDir::openClicked);
  // Esc and the close box reject too, and so give the same empty choice as "Отмена".
  connect(m_cancel, &QPushButton::clicked, this, &FrmChDir::cancelClicked);

  fillDrives();
  showPath();
}

FrmChDir::~FrmChDir() = default;

std::string FrmChDir::choose(const ChooserPreset& preset) {
  m_chooser.start(preset);
  fillDrives();
  showPath();
  m_dir1->setFocus();
  exec();
  return m_chooser.returnPath();
}

std::string FrmChDir::currentPath() const { return m_chooser.path(); }

void FrmChDir::closeEvent(QCloseEvent* event) {
  m_chooser.cancel();
  QDialog::closeEvent(event);
}

void FrmChDir::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The list has its size only now; scrolling before it was shown did not take.
  QTimer::singleShot(0, this, [this] { m_dir1->scrollTo(m_dir1->currentIndex(), QAbstractItemView::PositionAtCenter); });
}

void FrmChDir::fillDrives() {
  m_filling = true;
  m_drive1->clear();
  const std::vector<std::string> texts = m_chooser.driveTexts();
  for (std::size_t i = 0; i < texts.size(); ++i)
    m_drive1->addItem(QString::fromStdString(texts[i]), decoded(m_chooser.volumes()[i].root, m_chooser.codePage()));
  m_drive1->setCurrentIndex(m_chooser.currentDrive());
  m_filling = false;
}

void FrmChDir::showDrive() {
  m_filling = true;
  m_drive1->setCurrentIndex(m_chooser.currentDrive());
  m_filling = false;
}

void FrmChDir::showPath() {
  const QModelIndex index = m_model->index(QString::fromStdString(m_chooser.shownDirectory()));
  m_filling = true;
  if (!index.isValid()) {
    // A directory the list does not show (a hidden one, say): mark nothing rather than a
    // directory other than the one "Открыть" would return.
    m_dir1->setCurrentIndex(QModelIndex());
    m_filling = false;
    return;
  }
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_dir1->expand(up);
  m_dir1->expand(index);
  m_dir1->setCurrentIndex(index);
  m_dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
  m_filling = false;
}

void FrmChDir::driveChanged(int index) {
  if (m_filling || index < 0) return;
  m_chooser.chooseDrive(index);
  showDrive();
  showPath();
}

void FrmChDir::dirActivated() {
  if (m_filling) return;
  const QModelIndex index = m_dir1->currentIndex();
  if (!index.isValid()) return;
  m_chooser.openDirectory(QDir::cleanPath(m_model->filePath(index)).toStdString());
  showDrive();
}

void FrmChDir::openClicked() {
  if (m_chooser.open()) accept();
}

void FrmChDir::cancelClicked() {
  m_chooser.cancel();
  reject();
}

}  // namespace tamrel::gui
