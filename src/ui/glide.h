#pragma once
// Eased value tasks ("slow motion"), under the names the program calls. A task eases an integer from `from`
// to `to` over about a quarter of a second and reports to its callback (task, event, a, value, b, c):
//   event 1 once at the start (value = from), event 3 with each new value, event 4 right after each event 3
//   (time to redraw), event 5 once at the end. The callback's a is the task's first argument; b and c are 0.
// Tasks run on the UI thread's event loop and are independent: a task started while another runs does not
// stop it. Tasks of equal length end in the order they were started, and within one frame the later task
// reports after the earlier one, so when two tasks move the same thing the later one's values are the ones
// that stay on screen.
#include <functional>

class QWidget;

namespace nubivex::ui {

using SlowMotionCallback = std::function<int(int task, int event, int a, int value, int b, int c)>;

// Returns the task's number (> 0). a, b, c, d, e, f, g are accepted as the program passes them; the curve is
// a smooth ease-out whatever they hold (SetSlowMotionTaskConfigEx may change the curve while at event 1).
int CreateSlowMotionTaskEx(int a, int b, int from, int to, int c, int d, SlowMotionCallback callback, int e = 0,
                           int f = 0, int g = 0);
void SetSlowMotionTaskConfigEx(int task, int a, int b, int c, int d);
// Redraws a control after its geometry changed.
void ControlUpdateCache(QWidget* widget);

// The length of one glide in milliseconds.
inline constexpr int kSlowMotionDurationMs = 250;
// How many tasks are running now.
int RunningSlowMotionTasks();

}  // namespace nubivex::ui
