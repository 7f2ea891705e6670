#pragma once
// Glides: an integer eased from one value to another over a quarter of a second, for moving a control.
//
//   ui::Glide(from, to, [marker](int top) { marker->SetTop(top); marker->update(); });
//
// onValue runs with each new value, the end value always last; onFinished (optional) once after it. Glides run
// on the UI thread's event loop and are independent: one started while another runs does not stop it. Glides
// of equal length end in the order they were started, and within one frame the later glide reports after the
// earlier one, so when two glides move the same thing the later one's values are the ones that stay on screen.
// The callbacks must check that what they move still exists.
//
// The numeric "slow motion" interface below is the same glide under the names and callback the form's original
// code used; it stays for the tests written against it.
#include <functional>

class QWidget;

namespace nubivex::ui {

// The length of one glide in milliseconds.
inline constexpr int kGlideDurationMs = 250;

// Starts a glide and returns its number (> 0).
int Glide(int from, int to, std::function<void(int value)> onValue, std::function<void()> onFinished = {});
// How many glides are running now.
int RunningGlides();

// The numeric adapter. The callback gets (task, event, a, value, b, c): event 1 once at the start
// (value = from), event 3 with each new value, event 4 right after each event 3 (time to redraw), event 5 once at
// the end; a is the task's first argument, b and c are 0. b, c, d, e, f, g are accepted and ignored; the curve is
// a smooth ease-out (SetSlowMotionTaskConfigEx may change it while at event 1).
using SlowMotionCallback = std::function<int(int task, int event, int a, int value, int b, int c)>;
int CreateSlowMotionTaskEx(int a, int b, int from, int to, int c, int d, SlowMotionCallback callback, int e = 0,
                           int f = 0, int g = 0);
void SetSlowMotionTaskConfigEx(int task, int a, int b, int c, int d);
// Redraws a control after its geometry changed.
void ControlUpdateCache(QWidget* widget);
inline constexpr int kSlowMotionDurationMs = kGlideDurationMs;
inline int RunningSlowMotionTasks() { return RunningGlides(); }

}  // namespace nubivex::ui
