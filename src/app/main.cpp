// The entry: --version and --help first, then the state, the single-instance lock (before Qt or the settings
// file are touched), the application, the main window and the message loop.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/background.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/single_instance.h"
#include "nubivex_version.h"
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

// Prints an answer to a command-line question; 0 when all of it reached stdout (a closed pipe or a full disk
// is a failure a script must see).
int Answer(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Asked from a terminal or by a packaging tool: answered before the state, the lock, Qt or the settings
  // file exist, so it needs no display, leaves a running copy alone and writes no settings file.
  switch (nubivex::ReadCommandLine(argc, argv)) {
    case nubivex::CommandLineRequest::Version: return Answer(nubivex::VersionText());
    case nubivex::CommandLineRequest::Help: return Answer(nubivex::HelpText());
    case nubivex::CommandLineRequest::Run: break;
  }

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
  // Wayland's app id: the compositor ties the windows to the installed menu entry and shows its name and icon.
  // (On X11 the window class "Nubivex" does the same through the entry's StartupWMClass.)
  QGuiApplication::setDesktopFileName(QStringLiteral(NUBIVEX_APP_ID));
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
