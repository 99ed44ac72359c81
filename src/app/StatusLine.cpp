#include "WindowTexts.h"
#include "StatusLine.h"

namespace tamrel::gui {

namespace {
// Captions in the window's language.
QString u(const char* utf8) { return caption(utf8); }

bool isReplace(const HistoryStep& step) { return step.kind == CommandKind::Replace; }
}  // namespace

QString statusLineText(const History& history, const CommandReport& report) {
  const HistoryStep& step = history.lastStep();
  switch (history.lastEvent()) {
    case HistoryEvent::Recorded:
    case HistoryEvent::Unchanged: {
      if (!isReplace(step)) return {};
      QString text = u("Изменено записей: %1, скопировано файлов: %2")
                         .arg(report.changedEntries)
                         .arg(report.copiedFiles);
      if (report.notCopiedFiles > 0) text += u(", не скопировано: %1").arg(report.notCopiedFiles);
      const QString missing = u("нет файла на новом месте: %1").arg(report.missingAtNewPlace);
      text += QStringLiteral(", ");
      text += report.missingAtNewPlace > 0 ? QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(missing)
                                           : missing;
      return text;
    }
    case HistoryEvent::Undone: {
      QString text = isReplace(step) ? u("Замена путей отменена.") : u("Изменение SQL отменено.");
      if (step.copiedFiles > 0)
        text += u(" Скопированные файлы (%1) остались на диске.").arg(step.copiedFiles);
      return text;
    }
    case HistoryEvent::Redone: {
      if (!isReplace(step)) return u("Изменение SQL повторено.");
      QString text = u("Замена путей повторена.");
      if (step.copiedFiles > 0) text += u(" Файлы заново не копировались.");
      return text;
    }
    case HistoryEvent::None:
    case HistoryEvent::Reset:
    case HistoryEvent::Saved: return {};
  }
  return {};
}

}  // namespace tamrel::gui
