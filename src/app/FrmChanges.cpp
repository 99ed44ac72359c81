// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrmChanges.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "WindowTexts.h"

namespace tamrel::gui {

FrmChanges::FrmChanges(const ProjectChanges& changes, const CodePage& codePage, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmChanges"));
  setWindowTitle(caption(MessageId::ChangesTitle));
  auto* layout = new QVBoxLayout(this);

  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("ChangesSummary"));
  m_summary->setWordWrap(true);
  const presentation::ChangesRows view = presentation::changesRows(changes, codePage);
  m_summary->setText(caption(view.summary));
  layout->addWidget(m_summary);

  m_list = new QTableWidget(0, 4, this);
  m_list->setObjectName(QStringLiteral("ChangesList"));
  m_list->setHorizontalHeaderLabels({caption(MessageId::ChangesColumnLine), caption(MessageId::ChangesColumnWhat),
                                     caption(MessageId::ChangesColumnBefore), caption(MessageId::ChangesColumnAfter)});
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setWordWrap(false);
  m_list->verticalHeader()->hide();
  for (const presentation::ChangesRow& row : view.rows) addRow(row);
  // The old and new texts side by side, equally wide; a long line shows the part around its
  // change (what it shares with its other side left out at either end, "…" there), and its
  // tooltip shows it whole, wrapped.
  QHeaderView* header = m_list->horizontalHeader();
  header->setSectionResizeMode(LineColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(OldColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(NewColumn, QHeaderView::Stretch);
  m_list->setTextElideMode(Qt::ElideRight);
  m_list->setVisible(m_list->rowCount() > 0);
  layout->addWidget(m_list, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(caption(MessageId::ButtonClose), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("CmdClose"));
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(m_list->rowCount() > 0 ? QSize(760, 420) : QSize(420, 120));
}

void FrmChanges::addRow(const presentation::ChangesRow& change) {
  const int row = m_list->rowCount();
  m_list->insertRow(row);
  auto* number = new QTableWidgetItem(QString::number(change.line + 1));
  number->setData(kLineRole, change.line);
  number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_list->setItem(row, LineColumn, number);
  m_list->setItem(row, KindColumn, new QTableWidgetItem(caption(change.kind)));
  const std::string* parts[] = {&change.before, &change.after};
  const std::string* lines[] = {&change.beforeLine, &change.afterLine};
  const std::string* shown[] = {&change.beforeShown, &change.afterShown};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QTableWidgetItem(QString::fromStdString(*parts[i]));
    item->setData(kLineRole, QString::fromStdString(*lines[i]));
    // Rich text wraps in a tooltip; plain text would stay one line as wide as the screen.
    item->setToolTip(
        QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(QString::fromStdString(*shown[i]).toHtmlEscaped()));
    // The line the save leaves as it is, beside the changed one of its object, is grey.
    if (change.unchanged) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    m_list->setItem(row, OldColumn + i, item);
  }
}

}  // namespace tamrel::gui
