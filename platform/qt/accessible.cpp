// What screen readers and GUI automation see of display-only indicators (the
// progress slide, the block count): their exact value, and no action that
// could change it.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QSlider>
#include <QSpinBox>

#include "platform/qt/qt_internal.h"

namespace {

// Property names set on a widget: the first tells Factory to build an IndicatorAccessible for it,
// and the second holds the value reported to accessibility. The value is kept apart from the
// widget's own integer position, so a slide set to 42.5 is reported as 42.5 rather than 43.
constexpr const char* kDisplayOnly = "talvorn_display_only";
constexpr const char* kValue = "talvorn_value";

class IndicatorAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  IndicatorAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  // Only the value interface is added here; every other interface query goes to the base widget's
  // implementation.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QStringList actionNames() const override { return {}; }
  QString text(QAccessible::Text t) const override {
    // The Value text comes from the stored property and not from the widget's rounded position.
    if (t == QAccessible::Value) return QString::number(currentValue().toDouble());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
  }

  QVariant currentValue() const override { return widget()->property(kValue); }
  void setCurrentValue(const QVariant&) override {}  // display only
  QVariant maximumValue() const override { return range().second; }
  QVariant minimumValue() const override { return range().first; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  // A widget that is neither a slider nor a spin box reports a range from 0 to 0.
  std::pair<double, double> range() const {
    if (auto* s = qobject_cast<QSlider*>(widget())) return {s->minimum(), s->maximum()};
    if (auto* n = qobject_cast<QSpinBox*>(widget())) return {n->minimum(), n->maximum()};
    return {0, 0};
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  // Returning nullptr leaves unmarked widgets to Qt's default accessible interface.
  if (!w || !w->property(kDisplayOnly).toBool()) return nullptr;
  return new IndicatorAccessible(
      w, qobject_cast<QSlider*>(w) ? QAccessible::Slider : QAccessible::SpinBox);
}

}  // namespace

namespace platform_detail {

void InstallAccessibility() {
  // The static is initialized only once, so the factory is installed a single time however often
  // this is called.
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

void MarkDisplayOnly(QWidget* widget, double value) {
  widget->setProperty(kDisplayOnly, true);
  widget->setProperty(kValue, value);
}

void ShowIndicatorValue(QWidget* widget, double value) {
  // Widgets that were never marked keep their default accessibility and get no value-change event.
  if (!widget->property(kDisplayOnly).toBool()) return;
  widget->setProperty(kValue, value);
  QAccessibleValueChangeEvent event(widget, value);
  QAccessible::updateAccessibility(&event);
}

}  // namespace platform_detail
