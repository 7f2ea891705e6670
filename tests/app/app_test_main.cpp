// Widget tests need a QApplication; they run on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/background.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The program never destroys its application under a download that still runs (it ends at once instead);
  // the tests wait for their refreshes to end, so the leak checks of the sanitizer build still run.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (nubivex::BackgroundReceiver::JobsInFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return result;
}
