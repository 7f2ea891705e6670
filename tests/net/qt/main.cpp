// The Qt build of HttpRequest runs where the desktop program runs it: in a process with a Qt application
// object, called from threads that run no event loop of their own.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
