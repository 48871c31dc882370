// Table controls: cells addressed (column, row) from 1, rows inserted and
// deleted, the active cell, the selection and the run state. Numeric columns
// hold whole numbers: typed in place in decimal and refused while typing when
// outside the definition's range; what the program puts there is kept as
// given. Text columns take at most their definition's length and, when the
// program sets a character filter, only the characters it accepts.

#include <QAbstractItemView>
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>
#include <set>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform_detail {
namespace {

// Decimal whole numbers from minimum to maximum. Anything but digits is
// refused as it is typed. A number outside the range stays in the editor (a
// digit dropped would make another valid number) but cannot be entered, and
// the table's callback hears of it (EVENT_VAL_REFUSED). The cell's own value,
// which the program may have put outside the range, can always be left as it is.
class WholeNumberValidator : public QValidator {
 public:
  WholeNumberValidator(long long minimum, long long maximum, QObject* parent)
      : QValidator(parent), minimum_(minimum), maximum_(maximum) {}
  void setUnchanged(const QString& text) { unchanged_ = text; }
  State validate(QString& input, int&) const override {
    if (input == unchanged_) return Acceptable;
    if (input.isEmpty()) return Intermediate;
    for (QChar c : input)
      if (c < u'0' || c > u'9') return Invalid;
    return InRange(input) ? Acceptable : Intermediate;
  }
  bool InRange(const QString& digits) const {
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok);
    return ok && v <= static_cast<qulonglong>(maximum_) && static_cast<long long>(v) >= minimum_;
  }
  bool TooLarge(const QString& input) const {
    if (input.isEmpty() || input == unchanged_) return false;
    bool ok = false;
    const qulonglong v = input.toULongLong(&ok);
    return !ok || v > static_cast<qulonglong>(maximum_);
  }

 private:
  long long minimum_, maximum_;
  QString unchanged_;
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
                       const bool tooLarge = validator->TooLarge(text);
                       const bool told = editor->property("refused").toBool();
                       editor->setProperty("refused", tooLarge);
                       editor->setStyleSheet(tooLarge ? "color: #c00000" : "");
                       if (tooLarge && !told)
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
    if (!line->hasAcceptableInput()) return;
    model->setData(index, QVariant::fromValue(line->text().toLongLong()), Qt::EditRole);
  }

 private:
  long long minimum_, maximum_;
  int panel_, control_;
};

class TableControl : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // A plain click (or a plain arrow key) makes a cell active without selecting
  // it; a selection is what the user selects: dragging, Shift- or Ctrl-click,
  // Shift with the arrows.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    const auto plain = [](const QInputEvent* e) {
      return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    };
    if (event && event->type() == QEvent::MouseButtonPress &&
        plain(static_cast<const QInputEvent*>(event)))
      return QItemSelectionModel::Clear;
    if (event && event->type() == QEvent::KeyPress && plain(static_cast<const QInputEvent*>(event)))
      return QItemSelectionModel::Clear;
    return QTableWidget::selectionCommand(index, event);
  }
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
  t->makeCurrent(cell.y - 1, cell.x - 1);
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
  std::set<int> selected;
  for (const QModelIndex& i : t->selectionModel()->selectedIndexes()) selected.insert(i.row() + 1);
  rows->assign(selected.begin(), selected.end());
  return 0;
}
