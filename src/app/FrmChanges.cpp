// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrmChanges.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QtPlatform.h"
#include "WindowTexts.h"

namespace tamrel::gui {

namespace {

// A line as a cell shows it: the file's tabs would draw as nothing or as wide gaps.
QString shown(const QString& line) {
  QString text = line;
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return text.trimmed();
}

QString failureText(const Failure& f, const CodePage& codePage) {
  if (f.message) return QString::fromStdString(f.message->render(windowLanguage()));
  return decoded(f.description, codePage);
}

}  // namespace

FrmChanges::FrmChanges(const ProjectChanges& changes, const CodePage& codePage, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmChanges"));
  setWindowTitle(caption(MessageId::ChangesTitle));
  auto* layout = new QVBoxLayout(this);

  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("ChangesSummary"));
  m_summary->setWordWrap(true);
  if (changes.failure)
    m_summary->setText(caption(Message(MessageId::ChangesStop).utf8(failureText(*changes.failure, codePage).toStdString())));
  else if (changes.empty())
    m_summary->setText(caption(MessageId::ChangesNone));
  else
    m_summary->setText(caption(Message(MessageId::ChangesCounts)
                                   .number(static_cast<std::int64_t>(changes.paths.size()))
                                   .number(static_cast<std::int64_t>(changes.sqlObjects.size()))));
  layout->addWidget(m_summary);

  m_list = new QTableWidget(0, 4, this);
  m_list->setObjectName(QStringLiteral("ChangesList"));
  m_list->setHorizontalHeaderLabels({caption(MessageId::ChangesColumnLine), caption(MessageId::ChangesColumnWhat),
                                     caption(MessageId::ChangesColumnBefore), caption(MessageId::ChangesColumnAfter)});
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setWordWrap(false);
  m_list->verticalHeader()->hide();
  for (const LineChange& c : changes.paths) addRow(c, caption(MessageId::ChangesKindPath), codePage);
  for (const SqlObjectChange& o : changes.sqlObjects) {
    addRow(o.query, caption(MessageId::ChangesKindQuery), codePage);
    addRow(o.connect, caption(MessageId::ChangesKindConnect), codePage);
  }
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

void FrmChanges::addRow(const LineChange& change, const QString& kind, const CodePage& codePage) {
  const int row = m_list->rowCount();
  m_list->insertRow(row);
  auto* number = new QTableWidgetItem(QString::number(change.line + 1));
  number->setData(kLineRole, change.line);
  number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_list->setItem(row, LineColumn, number);
  m_list->setItem(row, KindColumn, new QTableWidgetItem(kind));
  const QString texts[] = {decoded(change.oldText, codePage), decoded(change.newText, codePage)};
  const std::string* sides[] = {&change.oldText, &change.newText};
  for (int i = 0; i < 2; ++i) {
    const LineExcerpt part = excerptAroundChange(*sides[i], *sides[1 - i]);
    const QString ellipsis = QStringLiteral("…");
    auto* item = new QTableWidgetItem((part.cutStart ? ellipsis : QString()) +
                                      shown(decoded(std::string(part.text), codePage)) +
                                      (part.cutEnd ? ellipsis : QString()));
    item->setData(kLineRole, texts[i]);
    // Rich text wraps in a tooltip; plain text would stay one line as wide as the screen.
    item->setToolTip(QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(shown(texts[i]).toHtmlEscaped()));
    // The line the save leaves as it is, beside the changed one of its object, is grey.
    if (change.oldText == change.newText) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    m_list->setItem(row, OldColumn + i, item);
  }
}

}  // namespace tamrel::gui
