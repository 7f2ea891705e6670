// The entry: the single-instance lock (before Qt or the settings file are touched), then the application, the
// main window with its typed form, the program that owns the running state and wires the pieces to the form,
// and the message loop. Nothing here is process-wide: every piece lives in this function's scope.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/background.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/single_instance.h"
#include "settings/settings.h"

namespace {

// A logout or `kill` ends the program the same way as quitting from its window: the handler only wakes the
// event loop, which then runs the normal exit route.
int g_quitSignalFds[2] = {-1, -1};

void OnQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_quitSignalFds[1], &byte, 1);
}

void InstallQuitSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_quitSignalFds) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Another copy of this user's program runs: ask it to show its window and end quietly, before any window,
  // tray icon or settings access.
  nubivex::SingleInstance instance;
  if (!instance.TryClaim()) {
    nubivex::SingleInstance::AskRunningInstanceToShow();
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nubivex"));
  QApplication::setQuitOnLastWindowClosed(false);  // the program lives on in the tray

  nubivex::MainWindow window;

  // A second copy's "show" arrives on the lock's socket.
  std::unique_ptr<QSocketNotifier> showRequests;
  if (instance.ListenFd() >= 0) {
    showRequests = std::make_unique<QSocketNotifier>(instance.ListenFd(), QSocketNotifier::Read);
    QObject::connect(showRequests.get(), &QSocketNotifier::activated, &window, [&instance, &window] {
      if (instance.TakeShowRequests()) window.BringToFront();
    });
  }

  // The start-up routine reads the settings into the program's state and the settings page, creates the tray
  // icon, decides whether the window is shown and starts the first refresh.
  nubivex::Program program(window);
  program.MainWindowCreated();
  nubivex::RemoveStaleSettingsTemps(program.Settings().SettingsPath());  // left by a copy killed mid-write

  InstallQuitSignals();
  std::unique_ptr<QSocketNotifier> quitSignals;
  if (g_quitSignalFds[0] >= 0) {
    quitSignals = std::make_unique<QSocketNotifier>(g_quitSignalFds[0], QSocketNotifier::Read);
    QObject::connect(quitSignals.get(), &QSocketNotifier::activated, &program, [&program] {
      char buffer[16];
      while (::read(g_quitSignalFds[0], buffer, sizeof buffer) > 0) {
      }
      program.ExitProgram();
    });
  }

  app.exec();
  if (nubivex::BackgroundReceiver::JobsInFlight() > 0) {
    // A download may still sit in its time-out; its result has nowhere to go. End now instead of waiting.
    std::_Exit(0);
  }
  return 0;
}
