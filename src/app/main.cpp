// The entry: state first, then the single-instance lock (before Qt or the settings file are touched), then the
// application, the main window and the message loop.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "app/background.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/single_instance.h"
#include "settings/settings.h"
#include "weather/weather_state.h"

namespace {

// The state is released exactly once on every orderly end: a return from main (the guard below) and
// std::exit from the exit routes (the atexit hook), whichever comes first.
std::atomic<bool> g_stateReleased{false};

void ReleaseStateOnce() {
  if (!g_stateReleased.exchange(true)) nubivex::ReleaseWeatherState();
}

struct StateReleaseGuard {
  StateReleaseGuard() = default;
  StateReleaseGuard(const StateReleaseGuard&) = delete;
  StateReleaseGuard& operator=(const StateReleaseGuard&) = delete;
  ~StateReleaseGuard() { ReleaseStateOnce(); }
};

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
  nubivex::CreateWeatherState();
  std::atexit(ReleaseStateOnce);
  const StateReleaseGuard releaseState;  // declared first among the locals, so it runs after all of them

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

  // The start-up routine reads the settings into the state and the controls, creates the tray icon, decides
  // whether the window is shown and starts the first refresh.
  nubivex::Program program(window);
  program.MainWindowCreated();
  nubivex::RemoveStaleSettingsTemps(nubivex::State().SettingsPath);  // left by a copy killed mid-write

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
    ReleaseStateOnce();
    std::_Exit(0);
  }
  return 0;
}
