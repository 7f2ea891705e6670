#include "ui/glide.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>

namespace nubivex::ui {

namespace {

QHash<int, QPointer<QVariantAnimation>>& Tasks() {
  static QHash<int, QPointer<QVariantAnimation>> tasks;
  return tasks;
}

int g_nextTask = 1;

}  // namespace

int CreateSlowMotionTaskEx(int a, int, int from, int to, int, int, SlowMotionCallback callback, int, int, int) {
  const int task = g_nextTask++;
  auto* anim = new QVariantAnimation(QCoreApplication::instance());
  anim->setDuration(kSlowMotionDurationMs);
  anim->setEasingCurve(QEasingCurve::OutCubic);
  anim->setStartValue(static_cast<double>(from));
  anim->setEndValue(static_cast<double>(to));
  Tasks().insert(task, anim);

  auto cb = std::make_shared<SlowMotionCallback>(std::move(callback));
  auto last = std::make_shared<std::optional<int>>();
  auto report = [cb, task, a](int event, int value) {
    if (*cb) (*cb)(task, event, a, value, 0, 0);
  };
  QObject::connect(anim, &QVariantAnimation::valueChanged, anim, [report, last](const QVariant& v) {
    const int value = static_cast<int>(std::lround(v.toDouble()));
    *last = value;
    report(3, value);
    report(4, value);
  });
  QObject::connect(anim, &QVariantAnimation::finished, anim, [report, last, task, to] {
    Tasks().remove(task);
    // The end value is always delivered, even when the last frame rounded short of it.
    if (*last != to) {  // also when no value came at all (from == to)
      report(3, to);
      report(4, to);
    }
    report(5, to);
  });
  report(1, from);
  anim->start(QAbstractAnimation::DeleteWhenStopped);
  return task;
}

void SetSlowMotionTaskConfigEx(int task, int, int b, int, int) {
  QVariantAnimation* anim = Tasks().value(task);
  if (!anim) return;
  // 9, the value the program passes, keeps the default ease-out; other small numbers pick Qt's curves.
  if (b != 9 && b >= 0 && b <= QEasingCurve::OutInBounce) anim->setEasingCurve(static_cast<QEasingCurve::Type>(b));
}

void ControlUpdateCache(QWidget* widget) {
  if (!widget) return;
  // Moving a widget already repaints what it uncovered; this repaints the widget itself.
  widget->update();
}

int RunningSlowMotionTasks() {
  int n = 0;
  for (const auto& anim : Tasks())
    if (anim && anim->state() == QAbstractAnimation::Running) ++n;
  return n;
}

}  // namespace nubivex::ui
