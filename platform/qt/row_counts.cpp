// Text messages that show how many rows a table holds ("12 / 255"), kept up
// to date whatever adds or removes the rows.

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include "platform/qt/qt_internal.h"

namespace platform_detail {

void BindRowCounts(Panel& p) {
  for (auto& [id, c] : p.controls) {
    if (!c.def->countsRowsOf) continue;
    QWidget* label = c.def->kind == ControlKind::TextMessage ? c.widget : nullptr;
    auto table = p.controls.find(c.def->countsRowsOf);
    if (!label || table == p.controls.end() || table->second.def->kind != ControlKind::Table)
      continue;
    QAbstractItemModel* model = static_cast<QAbstractItemView*>(table->second.widget)->model();
    const QString pattern = QString::fromUtf8(c.def->text ? c.def->text : "%1");
    const auto show = [label, model, pattern] {
      SetMessageText(label, pattern.arg(model->rowCount()));
    };
    show();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, label, show);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, show);
    QObject::connect(model, &QAbstractItemModel::modelReset, label, show);
  }
}

}  // namespace platform_detail
