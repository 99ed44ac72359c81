// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QStringList>

#include "WindowTexts.h"

namespace tamrel::gui {

// Turns a status into rich text: the spans of a row run together, warning spans get a colour, and
// the rows are joined by line breaks. statusLineText() first has the status worded from the
// history and the report.
ShownStatus shownStatus(const presentation::StatusText& status) {
  QStringList rows;
  for (const std::vector<presentation::StatusSpan>& row : status.rows) {
    QString shown;
    for (const presentation::StatusSpan& span : row) {
      // Escaped before the markup goes round it, so that a "<" or "&" in the text is shown and not
      // read as HTML.
      const QString text = QString::fromStdString(span.text).toHtmlEscaped();
      shown += span.warning ? QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(text) : text;
    }
    rows.push_back(shown);
  }
  return {rows.join(QStringLiteral("<br>")), QString::fromStdString(status.tip)};
}

ShownStatus statusLineText(const History& history, const CommandReport& report) {
  return shownStatus(presentation::statusText(history, report, windowLanguage()));
}

}  // namespace tamrel::gui
