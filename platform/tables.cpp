// Table controls: cells addressed (column, row) from 1, rows inserted and
// deleted, the active cell, the selection and the run state.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform_detail {
namespace {

class TableControl : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  bool editing() const { return state() == QAbstractItemView::EditingState; }
  // The view lays itself out lazily; scrolling needs the scroll bar's range now.
  void showRowAtTop(int row) {
    updateGeometries();
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
  }
  int firstVisibleRow() {
    updateGeometries();
    return rowAt(0);
  }
};

TableControl* TableOf(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c && c->def->kind == ControlKind::Table ? static_cast<TableControl*>(c->widget) : nullptr;
}

QTableWidgetItem* CellItem(TableControl* t, Point cell) {
  if (!t || cell.x < 1 || cell.y < 1 || cell.x > t->columnCount() || cell.y > t->rowCount())
    return nullptr;
  QTableWidgetItem* item = t->item(cell.y - 1, cell.x - 1);
  if (!item) {
    QSignalBlocker block(t);
    item = new QTableWidgetItem;
    t->setItem(cell.y - 1, cell.x - 1, item);
  }
  return item;
}

}  // namespace

QWidget* MakeTable(int panel, const ControlDef& d, QWidget* parent) {
  auto* t = new TableControl(0, static_cast<int>(d.columns.size()), parent);
  t->verticalHeader()->setVisible(false);
  bool headings = false;
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const ColumnDef& col = d.columns[i];
    t->setHorizontalHeaderItem(
        static_cast<int>(i), new QTableWidgetItem(QString::fromUtf8(col.heading ? col.heading : "")));
    t->setColumnWidth(static_cast<int>(i), col.width);
    headings = headings || col.heading;
  }
  t->horizontalHeader()->setVisible(headings);
  QObject::connect(t, &QTableWidget::itemChanged, [panel, id = d.id](QTableWidgetItem* item) {
    SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, item->row() + 1, item->column() + 1);
  });
  return t;
}

int SetFirstVisibleRow(int panel, int control, int row) {
  TableControl* t = TableOf(panel, control);
  if (!t || row < 1 || row > t->rowCount()) return PLAT_ERR_FAILED;
  t->showRowAtTop(row - 1);
  return PLAT_OK;
}

int GetFirstVisibleRow(int panel, int control, int* row) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_FAILED;
  *row = t->rowCount() ? t->firstVisibleRow() + 1 : 0;
  return PLAT_OK;
}

int GetTableRunState(int panel, int control, int* state) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_FAILED;
  *state = t->editing() ? VAL_EDIT_STATE : VAL_SELECT_STATE;
  return PLAT_OK;
}

}  // namespace platform_detail

using namespace platform_detail;

int InsertTableRows(int panel, int control, int position, int count, int /*cellType*/) {
  TableControl* t = TableOf(panel, control);
  if (!t || count < 0) return PLAT_ERR_BAD_HANDLE;
  int at = position == -1 ? t->rowCount() : position - 1;
  if (at < 0 || at > t->rowCount()) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  for (int i = 0; i < count; ++i) t->insertRow(at + i);
  return 0;
}

int DeleteTableRows(int panel, int control, int firstRow, int count) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  if (count == -1) count = t->rowCount() - firstRow + 1;
  if (firstRow < 1 || count < 0 || firstRow - 1 + count > t->rowCount()) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  for (int i = 0; i < count; ++i) t->removeRow(firstRow - 1);
  return 0;
}

int GetNumTableRows(int panel, int control, int* rows) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  *rows = t->rowCount();
  return 0;
}

int SetTableCellVal(int panel, int control, Point cell, long long value) {
  TableControl* t = TableOf(panel, control);
  QTableWidgetItem* item = CellItem(t, cell);
  if (!item) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  item->setData(Qt::EditRole, QVariant::fromValue(value));
  return 0;
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& text) {
  TableControl* t = TableOf(panel, control);
  QTableWidgetItem* item = CellItem(t, cell);
  if (!item) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  item->setData(Qt::EditRole, QString::fromUtf8(text.c_str()));
  return 0;
}

int GetTableCellVal(int panel, int control, Point cell, long long* value) {
  QTableWidgetItem* item = CellItem(TableOf(panel, control), cell);
  if (!item) return PLAT_ERR_FAILED;
  *value = item->data(Qt::EditRole).toLongLong();
  return 0;
}

int GetTableCellVal(int panel, int control, Point cell, std::string* text) {
  QTableWidgetItem* item = CellItem(TableOf(panel, control), cell);
  if (!item) return PLAT_ERR_FAILED;
  *text = item->data(Qt::EditRole).toString().toStdString();
  return 0;
}

int GetActiveTableCell(int panel, int control, Point* cell) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  const QModelIndex i = t->currentIndex();
  *cell = i.isValid() ? Point{i.column() + 1, i.row() + 1} : Point{0, 0};
  return 0;
}

int SetActiveTableCell(int panel, int control, Point cell) {
  TableControl* t = TableOf(panel, control);
  if (!t || cell.x < 1 || cell.y < 1 || cell.x > t->columnCount() || cell.y > t->rowCount())
    return PLAT_ERR_FAILED;
  t->setCurrentCell(cell.y - 1, cell.x - 1);
  return 0;
}

int GetTableSelection(int panel, int control, Rect* selection) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  const auto ranges = t->selectedRanges();
  if (ranges.isEmpty()) {
    *selection = Rect{0, 0, 0, 0};
  } else {
    const QTableWidgetSelectionRange& r = ranges.first();
    *selection = Rect{r.topRow() + 1, r.leftColumn() + 1, r.rowCount(), r.columnCount()};
  }
  return 0;
}
