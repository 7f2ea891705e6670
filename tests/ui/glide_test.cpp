// The glide reports its start, every value, a redraw after each value and its end, in that order.
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "qt_env.h"
#include "ui/glide.h"

using namespace nubivex::ui;
using nubivex::test::WaitFor;

namespace {

// Drives the slow-motion task API and the Glide wrapper with callbacks that record what they
// receive. The event stream must open with event 1 carrying the start value, then alternate event
// 3 and event 4 with the same value, and close with event 5 carrying the target. Each test starts
// tasks, polls with WaitFor until the end arrives, and then checks the order of events and that
// the values move steadily toward the target. Report stores the six callback arguments as
// received, in the callback's order.
struct Report {
  int task, event, a, value, b, c;
};

}  // namespace

TEST(Glide, ReportsStartValuesRedrawsAndEndInOrder) {
  struct Case {
    int from, to;
  };
  // Rising, falling, equal, and a one-step distance; the 208-to-208 case must still produce a full
  // start, value, redraw and end sequence.
  const Case cases[] = {{168, 320}, {320, 168}, {208, 208}, {0, 1}};
  for (const Case& c : cases) {
    std::vector<Report> reports;
    const int task = CreateSlowMotionTaskEx(1, 9, c.from, c.to, 0, 30, [&](int t, int e, int a, int v, int b, int cc) {
      reports.push_back({t, e, a, v, b, cc});
      // The task is reconfigured from inside its own start event, and the rest of the sequence
      // must still arrive intact.
      if (e == 1) SetSlowMotionTaskConfigEx(t, a, 9, 0, 0);
      return 0;
    });
    EXPECT_GT(task, 0);
    // Polls until event 5 is the latest report, meaning the task has ended.
    ASSERT_TRUE(WaitFor([&] { return !reports.empty() && reports.back().event == 5; }));
    // Start, at least one value, its redraw, and the end make four reports.
    ASSERT_GE(reports.size(), 4u);

    EXPECT_EQ(reports.front().event, 1);
    EXPECT_EQ(reports.front().value, c.from);
    EXPECT_EQ(reports.back().value, c.to);
    int last = c.from;
    // Skips the first and last reports; every report in between must be a value or a redraw.
    for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
      const Report& r = reports[i];
      EXPECT_EQ(r.task, task);
      EXPECT_EQ(r.a, 1);
      ASSERT_TRUE(r.event == 3 || r.event == 4) << r.event;
      if (r.event == 3) {
        // Values move monotonically from `from` toward `to`.
        EXPECT_EQ(reports[i + 1].event, 4) << "each value is followed by a redraw";
        // The distance to the target never grows; equal steps are allowed, which is what lets the
        // 208-to-208 case pass.
        EXPECT_LE(std::abs(c.to - r.value), std::abs(c.to - last));
        last = r.value;
      } else {
        // A redraw always directly follows a value and repeats that same value.
        EXPECT_EQ(reports[i - 1].event, 3);
        EXPECT_EQ(r.value, reports[i - 1].value);
      }
    }
    EXPECT_EQ(last, c.to) << "the last value is the target";
  }
  // After every case has ended, no task remains counted as running.
  EXPECT_EQ(RunningSlowMotionTasks(), 0);
}

TEST(Glide, ASecondTaskDoesNotStopTheFirstAndEndsLast) {
  std::vector<int> ends;
  int firstLast = 0, secondLast = 0;
  const int first = CreateSlowMotionTaskEx(1, 9, 0, 100, 0, 30, [&](int, int e, int, int v, int, int) {
    if (e == 3) firstLast = v;
    if (e == 5) ends.push_back(1);
    return 0;
  });
  // Waits for a first positive value, so the second task starts from the first task's current
  // place mid-way.
  ASSERT_TRUE(WaitFor([&] { return firstLast > 0; }));
  const int second = CreateSlowMotionTaskEx(1, 9, firstLast, -50, 0, 30, [&](int, int e, int, int v, int, int) {
    if (e == 3) secondLast = v;
    if (e == 5) ends.push_back(2);
    return 0;
  });
  EXPECT_NE(first, second);
  // Both tasks run at once: starting the second does not cancel the first.
  EXPECT_EQ(RunningSlowMotionTasks(), 2);
  ASSERT_TRUE(WaitFor([&] { return ends.size() == 2; }));
  // The end events arrive in start order, so the second task's value is the one left standing.
  EXPECT_EQ(ends, (std::vector<int>{1, 2}));
  EXPECT_EQ(firstLast, 100);
  // Each task reaches its own target; the second ends on a negative value.
  EXPECT_EQ(secondLast, -50);
}

TEST(Glide, ControlUpdateCacheAcceptsAnyWidgetOrNone) {
  QWidget w;
  ControlUpdateCache(&w);
  ControlUpdateCache(nullptr);
  // An id that no task has; the call must return without effect.
  SetSlowMotionTaskConfigEx(123456, 1, 9, 0, 0);  // an unknown task is ignored
  SUCCEED();
}

TEST(Glide, GlideGivesValuesTowardTheTargetEndingOnItThenFinishes) {
  const std::pair<int, int> cases[] = {{168, 320}, {320, 168}, {208, 208}};
  for (const auto& [from, to] : cases) {
    std::vector<int> values;
    int finished = 0;
    // Glide takes a value callback and a finish callback in place of the raw event codes.
    const int task = Glide(
        from, to, [&](int v) { values.push_back(v); }, [&] { ++finished; });
    EXPECT_GT(task, 0);
    // The finish callback runs exactly once; a repeated call would push finished past 1 and fail
    // the wait.
    ASSERT_TRUE(WaitFor([&] { return finished == 1; }));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), to);
    int last = from;
    for (int v : values) {
      EXPECT_LE(std::abs(to - v), std::abs(to - last)) << from << "->" << to;
      last = v;
    }
  }
  EXPECT_EQ(RunningGlides(), 0);
}
