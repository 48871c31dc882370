// Controls: their widgets built from the definitions, their values in each
// control's own type, and their attributes.

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QValidator>
#include <cmath>

#include "platform/cell_rules.h"
#include "platform/follow_size.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/qt/platform_testing_qt.h"
#include "platform/qt/qt_internal.h"
#include "platform/text_fit.h"

namespace platform_detail {
namespace {

// Accepts the text only when cell_rules::TextTaken takes all of it under the given character test.
// There is no Intermediate result, so an edit that would leave refused text is undone at once.
class CharacterValidator : public QValidator {
 public:
  CharacterValidator(bool (*accepts)(char32_t), QObject* parent)
      : QValidator(parent), accepts_(accepts) {}
  State validate(QString& input, int&) const override {
    return cell_rules::TextTaken(input.toStdString(), accepts_, 0) ? Acceptable : Invalid;
  }

 private:
  bool (*accepts_)(char32_t);
};

// A text message: what it shows is its whole text fitted to its size by the
// core's rule (wrapped, else ended at a whole word), and then the whole text
// is in its tooltip and its accessible name.
class MessageLabel : public QLabel {
 public:
  // Plain text, so markup characters in a message are shown literally.
  MessageLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // A title over a frame's line (the frames lie below) is not crossed by it.
    setAutoFillBackground(true);
    // The whole text is stored before the first fit; resizeEvent fits it again to each new size.
    SetWholeText(text);
  }
  QString WholeText() const { return whole_; }
  void SetWholeText(const QString& text) {
    whole_ = text;
    Fit();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    Fit();
  }

 private:
  // The bounds come from contentsRect: its width, and its height divided into whole lines by the
  // font's line spacing. FitText measures each candidate piece through the callback, which decodes
  // it as UTF-8 and uses the label's own font.
  void Fit() {
    const QFontMetrics metrics(font());
    const text_fit::Fitted fit =
        text_fit::FitText(whole_.toStdString(), contentsRect().width(),
                          text_fit::LinesHeld(contentsRect().height(), metrics.lineSpacing()),
                          [&](std::string_view piece) {
                            return metrics.horizontalAdvance(QString::fromUtf8(
                                piece.data(), static_cast<qsizetype>(piece.size())));
                          });
    setText(QString::fromStdString(fit.shown));
    // The tooltip and accessible name are set only when the text was cut, and cleared when it fits
    // whole, so no stale text remains after a resize or a new text.
    setToolTip(fit.whole ? QString() : whole_);
    setAccessibleName(fit.whole ? QString() : whole_);
  }

  // The full text; GetCtrlVal returns this and not the possibly shortened text on screen.
  QString whole_;
};

// A number box takes what the core's rule takes, key by key, as the Win32
// box does; Qt's own fixup shows the last taken number again when the box is
// left with a text that is only the start of one.
class NumberBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Partial maps to Intermediate, so a text that is only the start of a number can be typed on the
  // way to one; Refused rejects the keystroke.
  QValidator::State validate(QString& input, int&) const override {
    switch (cell_rules::CheckBoxNumber(input.toStdString(), minimum(), maximum())) {
      case cell_rules::BoxEntry::Taken: return QValidator::Acceptable;
      case cell_rules::BoxEntry::Partial: return QValidator::Intermediate;
      case cell_rules::BoxEntry::Refused: break;
    }
    return QValidator::Invalid;
  }
};

// An option button: a square marker with its caption; a click anywhere on it commits.
class OptionButton : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // The whole widget rectangle counts as the hit area, so a click on the caption or on the space
  // beside it also toggles.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QWidget* MakeWidget(int panel, const ControlDef& d, Control& c, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::CommandButton: {
      auto* b = new QPushButton(QString::fromUtf8(d.text), parent);
      // With autoDefault off, a button that takes focus does not become the default button pressed
      // by Enter.
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_COMMIT, 0, 0); });
      return b;
    }
    case ControlKind::OptionButton: {
      auto* b = new OptionButton(QString::fromUtf8(d.text), parent);
      // The handler is tied to clicked rather than toggled, so only user clicks commit; setChecked
      // in SetNumber emits no clicked.
      QObject::connect(b, &QCheckBox::clicked,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_COMMIT, 0, 0); });
      return b;
    }
    case ControlKind::TextMessage: {
      // A definition with no text gives an empty message.
      return new MessageLabel(QString::fromUtf8(d.text ? d.text : ""), parent);
    }
    case ControlKind::Slide: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      // Marked before anything else: accessibility may describe the widget
      // as soon as its value is first set.
      if (d.displayOnly) MarkDisplayOnly(s, d.initial);
      // The range bounds are truncated toward zero (0.9 becomes 0), while the value is rounded
      // (2.5 becomes 3).
      s->setRange(static_cast<int>(d.minimum), static_cast<int>(d.maximum));
      s->setValue(static_cast<int>(std::lround(d.initial)));
      // A slider holds only integers, so the exact value is kept in c.value; GetNumber returns it
      // for slides.
      c.value = d.initial;
      if (d.displayOnly) {
        // A display-only slide ignores the mouse and never takes focus, so the user cannot move
        // it.
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        s->setFocusPolicy(Qt::NoFocus);
      }
      return s;
    }
    case ControlKind::Numeric: {
      auto* n = new NumberBox(parent);
      if (d.displayOnly) MarkDisplayOnly(n, d.initial);
      n->setRange(static_cast<int>(d.minimum), static_cast<int>(d.maximum));
      n->setSingleStep(static_cast<int>(d.increment));
      // The initial value is truncated here (2.7 shows 2), whereas SetNumber rounds.
      n->setValue(static_cast<int>(d.initial));
      if (d.displayOnly) {
        n->setReadOnly(true);
        n->setButtonSymbols(QAbstractSpinBox::NoButtons);
        n->setFocusPolicy(Qt::NoFocus);  // an indicator, not a stop for Tab
      }
      // valueChanged fires for typed and stepped values; SetNumber blocks signals, so values the
      // program sets send no EVENT_VAL_CHANGED.
      QObject::connect(n, &QSpinBox::valueChanged,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, 0, 0); });
      return n;
    }
    case ControlKind::String: {
      auto* e = new QLineEdit(parent);
      // A maxLength of zero or less leaves QLineEdit's default limit in place.
      if (d.maxLength > 0) e->setMaxLength(d.maxLength);
      e->setReadOnly(d.displayOnly);
      // The handler is tied to textEdited, which only user edits emit, so setText from SetCtrlVal
      // sends no event.
      QObject::connect(e, &QLineEdit::textEdited,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, 0, 0); });
      return e;
    }
    case ControlKind::Frame: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::Box);
      f->setFrameShadow(QFrame::Sunken);
      return f;
    }
    case ControlKind::Picture: {
      auto* l = new QLabel(parent);
      // A path that fails to load gives a null pixmap, so the picture stays empty.
      if (d.image) l->setPixmap(QPixmap(QString::fromUtf8(d.image)));
      l->setScaledContents(true);
      return l;
    }
    case ControlKind::Table: return MakeTable(panel, d, parent);
    // Timers have no widget; BuildControl handles them before it ever calls MakeWidget.
    case ControlKind::Timer: return nullptr;
  }
  return nullptr;
}

int SetNumber(Control* c, double v) {
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (c->def->kind == ControlKind::Slide) {
    // The exact value is stored before the rounded one is shown: 2.5 displays as 3, but GetNumber
    // still returns 2.5.
    c->value = v;
    // The blocker keeps the programmatic change from emitting signals, so no event reaches the
    // program's callback.
    QSignalBlocker block(c->widget);
    static_cast<QSlider*>(c->widget)->setValue(static_cast<int>(std::lround(v)));
    ShowIndicatorValue(c->widget, v);
    return 0;
  }
  if (c->def->kind == ControlKind::Numeric) {
    QSignalBlocker block(c->widget);
    auto* box = static_cast<QSpinBox*>(c->widget);
    box->setValue(static_cast<int>(std::lround(v)));
    // The value reported is the one the box kept after clamping to its range: 150 into a 0 to 100
    // box reports 100.
    ShowIndicatorValue(c->widget, box->value());
    return 0;
  }
  if (c->def->kind == ControlKind::OptionButton) {
    QSignalBlocker block(c->widget);
    // Any nonzero value checks the button.
    static_cast<QCheckBox*>(c->widget)->setChecked(v != 0);
    return 0;
  }
  // Strings, messages, frames, pictures, tables and timers take no number here.
  return PLAT_ERR_FAILED;
}

int GetNumber(Control* c, double* v) {
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (c->def->kind) {
    case ControlKind::Slide: *v = c->value; return 0;
    // Read from the widget, so a value the user typed is included.
    case ControlKind::Numeric: *v = static_cast<QSpinBox*>(c->widget)->value(); return 0;
    // The checked state converts to 1 or 0.
    case ControlKind::OptionButton: *v = static_cast<QCheckBox*>(c->widget)->isChecked(); return 0;
    default: return PLAT_ERR_FAILED;
  }
}

}  // namespace

// The validator is parented to the given object, which deletes it when the object is destroyed.
QValidator* MakeCharacterValidator(bool (*accepts)(char32_t), QObject* parent) {
  return new CharacterValidator(accepts, parent);
}

void BuildControl(int handle, Panel& p, const ControlDef& d) {
  // operator[] creates the entry on first use; a second definition with the same id reuses and
  // overwrites that entry.
  Control& c = p.controls[d.id];
  c.def = &d;
  // A callback is resolved only when the definition names one and the program installed a
  // resolver; otherwise the control produces no callbacks until InstallCtrlCallback gives it one.
  c.callback = d.callback && Program().resolveCtrlCallback
                   ? Program().resolveCtrlCallback(d.callback)
                   : nullptr;
  if (d.kind == ControlKind::Timer) {
    c.timer = new QTimer(p.window);
    // The watchdog's windows are counted in ticks: a coarse timer lets a
    // one-second tick drift by up to 5% either way.
    c.timer->setTimerType(Qt::PreciseTimer);
    // The interval is converted from seconds to milliseconds and rounded: 0.25 gives 250.
    c.timer->setInterval(static_cast<int>(std::lround(d.interval * 1000)));
    QObject::connect(c.timer, &QTimer::timeout,
                     [handle, id = d.id] { platform_core::TimerTick(handle, id); });
    // A dimmed timer is created stopped; ATTR_ENABLED starts it later.
    if (!d.dimmed) c.timer->start();
    // A timer gets no widget, label or geometry.
    return;
  }
  // Widgets are parented to p.content, so the definition's x and y are relative to it.
  QWidget* w = MakeWidget(handle, d, c, p.content);
  c.widget = w;
  w->setGeometry(d.x, d.y, d.width, d.height);
  OwnWidget(w, handle, d.id);
  // Only these box kinds get a separate label; buttons and messages show their text themselves.
  const bool labelled =
      d.text && (d.kind == ControlKind::String || d.kind == ControlKind::Numeric ||
                 d.kind == ControlKind::Table || d.kind == ControlKind::Slide);
  if (labelled) {
    // A box's label stands above it (or to its left for numerics, by the
    // definition's placement); screen readers name the box by it.
    c.label = new QLabel(QString::fromUtf8(d.text), p.content);
    c.label->setBuddy(w);
    c.label->adjustSize();
    // LabelPlace uses the label's natural size, so adjustSize must run before it.
    const ControlPlace at = LabelPlace(d, c.label->width(), c.label->height());
    c.label->move(at.x, at.y);
    w->setAccessibleName(QString::fromUtf8(d.text));
  }
  // Set after the label's text, so an explicit accessible name replaces it.
  if (d.accessibleName) w->setAccessibleName(QString::fromUtf8(d.accessibleName));
  if (d.kind == ControlKind::Frame || d.kind == ControlKind::Picture) {
    // Frames and pictures pass mouse events through and sit below their siblings, so controls
    // drawn over them still get clicks.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->lower();
  }
  if (d.dimmed) {
    c.dimmed = true;
    w->setEnabled(false);
    if (c.label) c.label->setEnabled(false);
  }
}

void SetMessageText(QWidget* message, const QString& text) {
  // Only valid for a TextMessage control's widget, since the cast is not checked.
  static_cast<MessageLabel*>(message)->SetWholeText(text);
}

}  // namespace platform_detail

using namespace platform_detail;

// ---- control values and attributes -----------------------------------------------

int SetCtrlVal(int panel, int control, int value) {
  // An int is handled exactly as the double overload handles it.
  return SetCtrlVal(panel, control, static_cast<double>(value));
}

int SetCtrlVal(int panel, int control, double value) {
  return SetNumber(FindControl(panel, control), value);
}

int SetCtrlVal(int panel, int control, const std::string& text) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  const QString t = QString::fromUtf8(text.c_str());
  if (c->def->kind == ControlKind::TextMessage) {
    // A message keeps the new whole text and fits it again to its size.
    SetMessageText(c->widget, t);
  } else if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
    QSignalBlocker block(e);
    e->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
    // For buttons the text replaces the caption.
    b->setText(t);
  } else {
    return PLAT_ERR_FAILED;
  }
  return 0;
}

int GetCtrlVal(int panel, int control, double* value) {
  return GetNumber(FindControl(panel, control), value);
}

int GetCtrlVal(int panel, int control, int* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  // Rounded to the nearest integer: 2.5 gives 3 and -2.5 gives -3.
  if (r == 0) *value = static_cast<int>(std::lround(v));
  return r;
}

int GetCtrlVal(int panel, int control, unsigned* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  if (r == 0) *value = static_cast<unsigned>(std::lround(v));
  return r;
}

int GetCtrlVal(int panel, int control, std::string* text) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  QString t;
  // A message returns its whole text, not the shortened text shown on screen.
  if (c->def->kind == ControlKind::TextMessage)
    t = static_cast<MessageLabel*>(c->widget)->WholeText();
  else if (auto* e = qobject_cast<QLineEdit*>(c->widget))
    t = e->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
    t = b->text();
  else
    return PLAT_ERR_FAILED;
  *text = t.toStdString();
  return 0;
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (attribute) {
    case ATTR_DIMMED:
      c->dimmed = value != 0;
      if (c->widget) c->widget->setEnabled(!c->dimmed);
      if (c->label) c->label->setEnabled(!c->dimmed);
      // Every control whose dimmedWith names this one takes the same state through a recursive
      // call, which in turn passes it on to that control's own followers.
      for (const auto& [id, other] : FindPanel(panel)->controls)
        if (other.def->dimmedWith == control && id != control)
          SetCtrlAttribute(panel, id, ATTR_DIMMED, value);
      return 0;
    case ATTR_ENABLED:
      // Only timer controls can be enabled or disabled.
      if (!c->timer) return PLAT_ERR_FAILED;
      if (value) {
        c->timer->start();
      } else {
        c->timer->stop();
        // Stopping the timer also has platform_core forget any tick still owed to this control.
        platform_core::ForgetOwedTick(panel, control);
      }
      return 0;
    // The int is widened and handled by SetNumber like any other number.
    case ATTR_CTRL_VAL: return SetNumber(c, value);
    case ATTR_FIRST_VISIBLE_ROW: return SetFirstVisibleRow(panel, control, value);
    case ATTR_INTERVAL:
      // The interval is handled by the double overload, which converts seconds to milliseconds.
      return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
    default: return PLAT_ERR_FAILED;
  }
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (attribute == ATTR_INTERVAL) {
    if (!c->timer) return PLAT_ERR_FAILED;
    c->timer->setInterval(static_cast<int>(std::lround(value * 1000)));
    return 0;
  }
  if (attribute == ATTR_CTRL_VAL) return SetNumber(c, value);
  // Other attributes are truncated and passed to the int overload: ATTR_DIMMED with 0.5 becomes 0,
  // which undims the control.
  return SetCtrlAttribute(panel, control, attribute, static_cast<int>(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (attribute) {
    // The dimmed flag is reported as 0 or 1.
    case ATTR_DIMMED: *value = c->dimmed; return 0;
    case ATTR_ENABLED:
      if (!c->timer) return PLAT_ERR_FAILED;
      *value = c->timer->isActive();
      return 0;
    // A control's value read through this path is rounded to an int.
    case ATTR_CTRL_VAL: return GetCtrlVal(panel, control, value);
    case ATTR_FIRST_VISIBLE_ROW: return GetFirstVisibleRow(panel, control, value);
    case ATTR_TABLE_RUN_STATE: return GetTableRunState(panel, control, value);
    default: return PLAT_ERR_FAILED;
  }
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  // A non-timer asking for ATTR_INTERVAL falls through to the int overload, which has no case for
  // it and fails.
  if (attribute == ATTR_INTERVAL && c->timer) {
    *value = c->timer->interval() / 1000.0;
    return 0;
  }
  // Returns the exact number, so a slide is not rounded as it is on the int path.
  if (attribute == ATTR_CTRL_VAL) return GetNumber(c, value);
  int v = 0;
  const int r = GetCtrlAttribute(panel, control, attribute, &v);
  if (r == 0) *value = v;
  return r;
}

int SetActiveCtrl(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || !c->widget) return PLAT_ERR_BAD_HANDLE;
  c->widget->setFocus(Qt::OtherFocusReason);
  // In a window smaller than its definition the control is scrolled into view.
  for (QWidget* w = c->widget->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(c->widget, 0, 0);
  return 0;
}

int GetActiveCtrl(int panel, int* control) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  *control = 0;
  const QWidget* focus = p->window->focusWidget();
  for (auto& [id, c] : p->controls)
    if (focus && c.widget && (c.widget == focus || c.widget->isAncestorOf(focus))) *control = id;
  return PLAT_OK;
}

int SetCharacterFilter(int panel, int control, bool (*accepts)(char32_t)) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  // Tables take the filter through their own path.
  if (c->def->kind == ControlKind::Table) return SetTableCharacterFilter(panel, control, accepts);
  auto* e = qobject_cast<QLineEdit*>(c->widget);
  if (!e) return PLAT_ERR_FAILED;
  // The old validator is deleted before it is replaced; a null test removes filtering altogether.
  delete e->validator();
  e->setValidator(accepts ? MakeCharacterValidator(accepts, e) : nullptr);
  return 0;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void* callbackData) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  // Replaces any callback resolved from the definition; a null callback stops callbacks for this
  // control.
  c->callback = callback;
  c->callbackData = callbackData;
  return 0;
}

QWidget* ControlWidget(int panel, int control) {
  Control* c = FindControl(panel, control);
  // Returns nullptr for an unknown control or a timer.
  return c ? c->widget : nullptr;
}

// ---- test seams ------------------------------------------------------------------

std::string ControlShownText(int panel, int control) {
  Control* c = FindControl(panel, control);
  // Only label widgets (messages and pictures) have shown text, and a message may show a shortened
  // form of its whole text.
  auto* label = c ? qobject_cast<QLabel*>(c->widget) : nullptr;
  return label ? label->text().toStdString() : std::string();
}

std::string ControlTooltip(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c && c->widget ? c->widget->toolTip().toStdString() : std::string();
}

unsigned WindowColourAt(int panel, int x, int y) {
  Panel* p = FindPanel(panel);
  if (!p || !p->content) return 0;
  // grab renders the panel content as it is drawn now.
  const QImage shown = p->content->grab().toImage();
  // The coordinates are relative to the content; alpha is masked off to leave 0xRRGGBB, and a
  // point outside the image gives 0.
  return shown.valid(x, y) ? shown.pixel(x, y) & 0xFFFFFF : 0;
}
