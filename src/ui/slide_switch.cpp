/*
 * Draws a toggle button as a rounded track with a round knob whose place, knob_, runs from 0 (off)
 * to 1 (on). toggled starts GlideTo, which animates knob_ with a QVariantAnimation; paintEvent
 * reads knob_ both to place the knob and to blend the track colour. On the first switch built, an
 * accessibility factory is installed that shows every switch to screen readers as a checkable
 * check box whose toggle and press actions click it. Only user clicks emit changed with 1 or 0;
 * SetChecked just moves the knob.
 */
#include "ui/slide_switch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme.h"

namespace nubivex::ui {

namespace {

// Screen readers see the switch as a check box with its state, and can toggle it.
class SlideSwitchAccessible : public QAccessibleWidget {
 public:
  explicit SlideSwitchAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  SlideSwitch* sw() const { return static_cast<SlideSwitch*>(widget()); }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = sw()->Checked();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    names.prepend(toggleAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) {
      sw()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Answers only for widgets whose meta class name is exactly the switch's qualified name; returning
// nullptr for anything else leaves the object to Qt's other factories.
QAccessibleInterface* SlideSwitchFactory(const QString& className, QObject* object) {
  if (object && object->isWidgetType() && className == QLatin1String("nubivex::ui::SlideSwitch"))
    return new SlideSwitchAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

SlideSwitch::SlideSwitch(QWidget* parent) : QAbstractButton(parent) {
  // The static local runs its lambda once per process, so the factory is installed by the first
  // switch however many are built later.
  static const bool installed = [] {
    QAccessible::installFactory(SlideSwitchFactory);
    return true;
  }();
  (void)installed;
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  resize(56, 26);
  setAttribute(Qt::WA_TranslucentBackground);
  glide_ = new QVariantAnimation(this);
  glide_->setDuration(160);
  glide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    knob_ = v.toReal();
    update();
  });
  connect(this, &QAbstractButton::toggled, this, &SlideSwitch::GlideTo);
  // clicked() comes from the user only (mouse, Space, accessibility action), never from setChecked().
  connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit changed(checked ? 1 : 0); });
}

void SlideSwitch::SetChecked(bool on) { setChecked(on); }

// Stopping first and starting from the current knob_ lets a toggle made mid-glide turn back from
// where the knob is. A hidden switch jumps straight to the end, so it shows the right state when
// it is first shown.
void SlideSwitch::GlideTo(bool on) {
  const qreal target = on ? 1.0 : 0.0;
  glide_->stop();
  if (!isVisible()) {
    knob_ = target;
    update();
    return;
  }
  glide_->setStartValue(knob_);
  glide_->setEndValue(target);
  glide_->start();
}

// Blends the RGB channels linearly: t = 0 gives a, t = 1 gives b. Alpha is not blended, so the
// result is opaque.
static QColor Mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

void SlideSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
  const qreal r = track.height() / 2.0;
  QColor trackColor = Mix(theme::kSwitchOff, theme::kAccent, knob_);
  if (!isEnabled()) trackColor.setAlphaF(0.45);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor);
  p.drawRoundedRect(track, r, r);
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x9f, 0xcb, 0xf2), 1.5));
    p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), r + 1.5, r + 1.5);
  }
  const qreal d = track.height() - 4;
  // The knob keeps 2 px clear of each end of the track. At the default 56 x 26 the track is 52 x
  // 20 from x = 2, so d = 16 and x = 4 + 32 * knob_, running from 4 to 36.
  const qreal x = track.left() + 2 + (track.width() - 4 - d) * knob_;
  const QRectF knob(x, track.top() + 2, d, d);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(knob.translated(0, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(knob);
}

}  // namespace nubivex::ui
