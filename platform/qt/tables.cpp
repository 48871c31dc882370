// Table controls: cells addressed (column, row) from 1, rows inserted and
// deleted, the active cell, the selection and the run state. Numeric columns
// hold whole numbers: typed in place in decimal and refused while typing when
// outside the definition's range; what the program puts there is kept as
// given. Text columns take at most their definition's length and, when the
// program sets a character filter, only the characters it accepts.

#include <QAbstractItemView>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>
#include <algorithm>

#include "platform/cell_rules.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/qt/qt_internal.h"

namespace platform_detail {
namespace {

// Decimal whole numbers from minimum to maximum, by the core's rules: anything
// but digits is refused as it is typed; a number outside the range stays in
// the editor (a digit dropped would make another valid number), marked, but
// cannot be entered, and the table's callback hears of it (EVENT_VAL_REFUSED).
// The cell's own value, which the program may have put outside the range, can
// always be left as it is.
class WholeNumberValidator : public QValidator {
 public:
  WholeNumberValidator(long long minimum, long long maximum, QObject* parent)
      : QValidator(parent), minimum_(minimum), maximum_(maximum) {}
  void setUnchanged(const QString& text) { unchanged_ = text.toStdString(); }
  cell_rules::NumberEntry Check(const QString& input) const {
    return cell_rules::CheckNumber(input.toStdString(), unchanged_, minimum_, maximum_);
  }
  State validate(QString& input, int&) const override {
    const cell_rules::NumberEntry entry = Check(input);
    if (!cell_rules::NumberTyped(entry)) return Invalid;
    return cell_rules::EndOfNumberEdit(entry, true) == cell_rules::EditEnd::KeepOpen ? Intermediate
                                                                                     : Acceptable;
  }

 private:
  long long minimum_, maximum_;
  std::string unchanged_;
};

class NumericCellDelegate : public QStyledItemDelegate {
 public:
  NumericCellDelegate(long long minimum, long long maximum, int panel, int control, QObject* parent)
      : QStyledItemDelegate(parent),
        minimum_(minimum),
        maximum_(maximum),
        panel_(panel),
        control_(control) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(20);  // beyond any range, short of endless
    auto* validator = new WholeNumberValidator(minimum_, maximum_, editor);
    editor->setValidator(validator);
    // Told once, at the key that takes the number past the range.
    QObject::connect(editor, &QLineEdit::textEdited, editor,
                     [editor, validator, panel = panel_, control = control_, row = index.row(),
                      column = index.column()](const QString& text) {
                       const bool marked = cell_rules::NumberMarked(validator->Check(text));
                       const bool told = editor->property("refused").toBool();
                       editor->setProperty("refused", marked);
                       editor->setStyleSheet(marked ? "color: #c00000" : "");
                       if (marked && !told)
                         SendCtrlEvent(panel, control, EVENT_VAL_REFUSED, row + 1, column + 1);
                     });
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(index.data(Qt::EditRole).toString());
    const_cast<WholeNumberValidator*>(static_cast<const WholeNumberValidator*>(line->validator()))
        ->setUnchanged(line->text());
  }
  // An entry that is not a number in range leaves the cell as it was.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(editor);
    const auto* validator = static_cast<const WholeNumberValidator*>(line->validator());
    if (cell_rules::EndOfNumberEdit(validator->Check(line->text()), false) !=
        cell_rules::EditEnd::Take)
      return;
    model->setData(index, QVariant::fromValue(line->text().toLongLong()), Qt::EditRole);
  }

 private:
  long long minimum_, maximum_;
  int panel_, control_;
};

class TableControl : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // What a click or a key selects is the core's rule (whole rows); the view
  // itself selects nothing, it only shows the core's selection.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex&,
                                                       const QEvent*) const override {
    return QItemSelectionModel::NoUpdate;
  }
  void ShowSelection(const cell_rules::RowSelection& next) {
    selection = next;
    QItemSelection shown;
    const int last = columnCount() - 1;
    for (std::size_t i = 0; i < selection.rows.size();) {
      std::size_t j = i;
      while (j + 1 < selection.rows.size() && selection.rows[j + 1] == selection.rows[j] + 1) ++j;
      if (selection.rows[i] <= rowCount() && last >= 0)
        shown.select(model()->index(selection.rows[i] - 1, 0),
                     model()->index(std::min(selection.rows[j], rowCount()) - 1, last));
      i = j + 1;
    }
    selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
  }
  cell_rules::RowSelection selection;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const QModelIndex at = indexAt(e->position().toPoint());
    QTableWidget::mousePressEvent(e);  // the focus, the active cell, an open editor closed
    if (at.isValid() && e->button() == Qt::LeftButton)
      ShowSelection(cell_rules::Click(selection, at.row() + 1, e->modifiers() & Qt::ShiftModifier,
                                      e->modifiers() & Qt::ControlModifier));
  }
  void keyPressEvent(QKeyEvent* e) override {
    const QModelIndex before = currentIndex();
    const bool wasEditing = editing();
    QTableWidget::keyPressEvent(e);
    const QModelIndex now = currentIndex();
    if (!wasEditing && !editing() && now.isValid() && now.row() != before.row())
      ShowSelection(cell_rules::Move(selection, now.row() + 1, e->modifiers() & Qt::ShiftModifier,
                                     e->modifiers() & Qt::ControlModifier));
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableWidget::currentChanged(current, previous);
    if (!current.isValid() && !selection.rows.empty()) ShowSelection({});
  }

 public:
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
  // A cell that the program makes active is scrolled into view.
  void makeCurrent(int row, int column) {
    updateGeometries();
    setCurrentCell(row, column);
    scrollTo(currentIndex());
    ShowSelection(cell_rules::MakeActive(selection, row + 1));
  }
  bool (*accepts)(char32_t) = nullptr;  // the text cells' character filter
};

// The text cells' editor: the view's own line edit, held to the column's
// length (a paste is cut at once) and to the table's character filter.
class TextCellDelegate : public QStyledItemDelegate {
 public:
  TextCellDelegate(int maxLength, TableControl* table)
      : QStyledItemDelegate(table), maxLength_(maxLength), table_(table) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      if (maxLength_ > 0) line->setMaxLength(maxLength_);
      if (table_->accepts) line->setValidator(MakeCharacterValidator(table_->accepts, line));
    }
    return editor;
  }

 private:
  int maxLength_;
  TableControl* table_;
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
        static_cast<int>(i),
        new QTableWidgetItem(QString::fromUtf8(col.heading ? col.heading : "")));
    t->setColumnWidth(static_cast<int>(i), col.width);
    headings = headings || col.heading;
  }
  t->horizontalHeader()->setVisible(headings);
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const ColumnDef& col = d.columns[i];
    if (col.kind == CellKind::Numeric)
      t->setItemDelegateForColumn(
          static_cast<int>(i), new NumericCellDelegate(col.minimum, col.maximum, panel, d.id, t));
    else
      t->setItemDelegateForColumn(static_cast<int>(i), new TextCellDelegate(col.maxLength, t));
  }
  // Cells are typed in place: any key starts editing the active cell.
  t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed);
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

int SetTableCharacterFilter(int panel, int control, bool (*accepts)(char32_t)) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_FAILED;
  t->accepts = accepts;  // a cell's editor is made anew each time, with the filter of then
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
  t->ShowSelection(cell_rules::RowsInserted(t->selection, at + 1, count));
  return 0;
}

int DeleteTableRows(int panel, int control, int firstRow, int count) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  if (count == -1) count = t->rowCount() - firstRow + 1;
  if (firstRow < 1 || count < 0 || firstRow - 1 + count > t->rowCount()) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  for (int i = 0; i < count; ++i) t->removeRow(firstRow - 1);
  t->ShowSelection(cell_rules::RowsRemoved(t->selection, firstRow, count));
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
  t->makeCurrent(cell.y - 1, cell.x - 1);
  return 0;
}

// The selection spans every column of the rows from the first selected to the last.
int GetTableSelection(int panel, int control, Rect* selection) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  const std::vector<int>& rows = t->selection.rows;
  *selection = rows.empty()
                   ? Rect{0, 0, 0, 0}
                   : Rect{rows.front(), 1, rows.back() - rows.front() + 1, t->columnCount()};
  return 0;
}

int SetTableCellMark(int panel, int control, Point cell, int marked, const std::string& tooltip) {
  TableControl* t = TableOf(panel, control);
  QTableWidgetItem* item = CellItem(t, cell);
  if (!item) return PLAT_ERR_FAILED;
  const QVariant background = marked ? QVariant(QColor(255, 200, 200)) : QVariant();
  const QVariant tip = marked ? QVariant(QString::fromStdString(tooltip)) : QVariant();
  // Unchanged marks cost no repaint: a table marks all its rows after each edit.
  if (item->data(Qt::BackgroundRole) == background && item->data(Qt::ToolTipRole) == tip) return 0;
  QSignalBlocker block(t);  // an item sends itemChanged for any role
  item->setData(Qt::BackgroundRole, background);
  item->setData(Qt::ToolTipRole, tip);
  return 0;
}

int GetTableSelectedRows(int panel, int control, std::vector<int>* rows) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  *rows = t->selection.rows;
  return 0;
}

// ---- test seams ----------------------------------------------------------------------

unsigned TableCellColour(int panel, int control, Point cell) {
  TableControl* t = TableOf(panel, control);
  if (!t) return 0;
  const QRect r = t->visualRect(t->model()->index(cell.y - 1, cell.x - 1));
  const QImage shown = t->viewport()->grab().toImage();
  const QPoint at(r.left() + 2, r.center().y());
  return shown.valid(at) ? shown.pixel(at) & 0xFFFFFF : 0;
}
