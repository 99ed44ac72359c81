// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QStringList>

#include "WindowTexts.h"
#include "workspace/StatusLine.h"

namespace tamrel::gui {

namespace {

QString rendered(const Message& message) { return QString::fromStdString(message.render(windowLanguage())); }

}  // namespace

ShownStatus statusLineText(const History& history, const CommandReport& report) {
  const std::optional<StatusLine> line = statusLineAfter(history, report);
  if (!line) return {};
  QStringList rows;
  for (const StatusRow& row : line->rows) {
    QStringList parts;
    for (const StatusPart& part : row.parts) {
      const QString text = rendered(part.text).toHtmlEscaped();
      parts.push_back(part.warning ? QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(text) : text);
    }
    rows.push_back(parts.join(row.sentences ? QStringLiteral(" ") : QStringLiteral(", ")));
  }
  return {rows.join(QStringLiteral("<br>")), line->detail ? rendered(*line->detail) : QString()};
}

}  // namespace tamrel::gui
