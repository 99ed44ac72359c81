#include "GridModel.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include "QtPlatform.h"

namespace tamrel::gui {

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_grid.rows() || index.column() >= m_grid.cols()) return {};
  const bool fixed = isFixed(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      const std::string& text = m_grid.textMatrix(index.row(), index.column());
      if (role == Qt::ToolTipRole && (fixed || text.size() < 30)) return {};
      return decoded(text);
    }
    case Qt::BackgroundRole:
      if (fixed) return QApplication::palette().button();
      return {};
    case Qt::ForegroundRole:
      if (fixed) return QApplication::palette().buttonText();
      return {};
    case Qt::FontRole:
      if (index.row() == 0) {
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.row() == 0) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Fixed cells take clicks (a double-click on the header row sorts) but are never selected.
  if (isFixed(index.row(), index.column())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace tamrel::gui
