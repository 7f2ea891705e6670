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

// onStart runs with the glide's number before the first value.
int StartGlide(int from, int to, const std::function<void(int task)>& onStart, std::function<void(int)> onValue,
               std::function<void()> onFinished) {
  const int task = g_nextTask++;
  auto* anim = new QVariantAnimation(QCoreApplication::instance());
  anim->setDuration(kGlideDurationMs);
  anim->setEasingCurve(QEasingCurve::OutCubic);
  anim->setStartValue(static_cast<double>(from));
  anim->setEndValue(static_cast<double>(to));
  Tasks().insert(task, anim);

  auto value = std::make_shared<std::function<void(int)>>(std::move(onValue));
  auto last = std::make_shared<std::optional<int>>();
  QObject::connect(anim, &QVariantAnimation::valueChanged, anim, [value, last](const QVariant& v) {
    const int current = static_cast<int>(std::lround(v.toDouble()));
    *last = current;
    if (*value) (*value)(current);
  });
  QObject::connect(anim, &QVariantAnimation::finished, anim, [value, last, task, to, finished = std::move(onFinished)] {
    Tasks().remove(task);
    // The end value is always delivered, even when the last frame rounded short of it.
    if (*last != to && *value) (*value)(to);  // also when no value came at all (from == to)
    if (finished) finished();
  });
  if (onStart) onStart(task);
  anim->start(QAbstractAnimation::DeleteWhenStopped);
  return task;
}

}  // namespace

int Glide(int from, int to, std::function<void(int value)> onValue, std::function<void()> onFinished) {
  return StartGlide(from, to, {}, std::move(onValue), std::move(onFinished));
}

int RunningGlides() {
  int n = 0;
  for (const auto& anim : Tasks())
    if (anim && anim->state() == QAbstractAnimation::Running) ++n;
  return n;
}

int CreateSlowMotionTaskEx(int a, int, int from, int to, int, int, SlowMotionCallback callback, int, int, int) {
  auto cb = std::make_shared<SlowMotionCallback>(std::move(callback));
  auto task = std::make_shared<int>(0);
  auto report = [cb, task, a](int event, int value) {
    if (*cb) (*cb)(*task, event, a, value, 0, 0);
  };
  return StartGlide(
      from, to,
      [task, report, from](int t) {
        *task = t;
        report(1, from);
      },
      [report](int value) {
        report(3, value);
        report(4, value);
      },
      [report, to] { report(5, to); });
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

}  // namespace nubivex::ui
