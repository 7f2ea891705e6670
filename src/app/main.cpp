// The entry: --version and --help first, then the single-instance lock (before Qt or the settings file are
// touched), the application, the main window with its typed form, the program that owns the running state and
// wires the pieces to the form, and the message loop. Nothing here is process-wide: every piece lives in this
// function's scope.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/background.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "nubivex_version.h"
#include "settings/settings.h"
#include "ui/theme.h"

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

// Prints an answer to a command-line question; 0 when all of it reached stdout (a closed pipe or a full disk
// is a failure a script must see).
int Answer(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Asked from a terminal or by a packaging tool: answered before the lock, Qt or the settings file exist, so
  // it needs no display, leaves a running copy alone and writes no settings file.
  switch (nubivex::ReadCommandLine(argc, argv)) {
    case nubivex::CommandLineRequest::Version: return Answer(nubivex::VersionText());
    case nubivex::CommandLineRequest::Help: return Answer(nubivex::HelpText());
    case nubivex::CommandLineRequest::Run: break;
  }

  // Another copy of this user's program runs: ask it to show its window and end quietly, before any window,
  // tray icon or settings access.
  nubivex::SingleInstance instance;
  if (!instance.TryClaim()) {
    nubivex::SingleInstance::AskRunningInstanceToShow();
    return 0;
  }

  // Decoded pictures come and go (ui::PictureBox lets them go when it stops painting), and so do the download
  // workers: what they leave behind is given back by the trim after each refresh.
  nubivex::KeepLargeBlocksOutOfTheHeap();
  nubivex::ShareOneHeapAcrossThreads();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nubivex"));
  // Wayland's app id: the compositor ties the windows to the installed menu entry and shows its name and icon.
  // (On X11 the window class "Nubivex" does the same through the entry's StartupWMClass.)
  QGuiApplication::setDesktopFileName(QStringLiteral(NUBIVEX_APP_ID));
  QApplication::setQuitOnLastWindowClosed(false);  // the program lives on in the tray
  nubivex::ui::theme::ApplyApplicationLook();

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
