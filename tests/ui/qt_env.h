#pragma once
// One QApplication for the whole test program (offscreen platform, set by the test's environment).
#include <QApplication>
#include <QtTest/QTest>
#include <functional>

namespace nubivex::test {

// Waits (processing events) until the condition holds or the time is up; returns whether it held.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
  return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace nubivex::test
