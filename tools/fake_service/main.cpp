// nubivex-fake-service --root DIR [--port N] [--control-port N] [--misbehave PATH=MODE]...
// Serves recorded weather-service responses on 127.0.0.1 until interrupted (SIGINT or SIGTERM). With
// --control-port, a second listener lets another process change it while it runs (FakeServiceControl).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pthread.h>

#include "fake_service/fake_service.h"

namespace {

constexpr const char* kUsage =
    "usage: nubivex-fake-service --root DIR [--port N] [--control-port N] [--misbehave PATH=MODE]...\n"
    "  PATH: a request path (/sk_2d/101010100.html, /search), or a prefix ending in '*'\n"
    "  MODE: delay:MS, status:N, html, truncate, cut, oversize, empty, close, stall, normal\n"
    "  --control-port N (0: a free one): /mode?path=P&mode=M, /clear, /down, /up, /requests\n";

// Prints the problem (if any) and the usage to stderr, and returns exit status 2, which main
// passes straight back for every command-line error.
int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "nubivex-fake-service: " << problem << "\n";
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  int port = 0;
  // -1 means no control listener; 0 and above start one, since the check further down is
  // controlPort >= 0.
  int controlPort = -1;
  std::vector<std::pair<std::string, std::string>> rules;

  // Every option except --help/-h takes the next argument as its value, so i skips two at a time.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) return Usage("missing value for " + std::string(arg));
    const std::string value = argv[++i];
    if (arg == "--root") {
      root = value;
    } else if (arg == "--port" || arg == "--control-port") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // The whole string must parse as a decimal number (end reaches the terminator) within
      // 0..65535; "8080x", "" and "-1" are rejected.
      if (value.empty() || *end != '\0' || n < 0 || n > 65535) return Usage("bad port: " + value);
      (arg == "--port" ? port : controlPort) = static_cast<int>(n);
    } else if (arg == "--misbehave") {
      // The value is split at the last '=', so PATH may itself contain '=' but MODE cannot; eq ==
      // 0 rejects an empty PATH.
      const std::size_t eq = value.rfind('=');
      if (eq == std::string::npos || eq == 0) return Usage("bad --misbehave: " + value);
      rules.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else {
      return Usage("unknown option: " + std::string(arg));
    }
  }
  if (root.empty()) return Usage("--root is required");

  // Block the stop signals before any thread starts, so every thread inherits the mask and sigwait gets them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  nubivex::FakeService service(root);
  // Rules are registered in command-line order before Start, and a mode the service rejects ends
  // the run with the usage status 2.
  for (const auto& [path, mode] : rules) {
    if (!service.Misbehave(path, mode)) return Usage("unknown mode: " + mode);
  }
  if (!service.Start(port)) {
    std::cerr << "nubivex-fake-service: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  // std::endl flushes, so a process reading stdout sees the address as soon as it is listening.
  std::cout << "listening on " << service.Address() << std::endl;
  nubivex::FakeServiceControl control(service);
  if (controlPort >= 0) {
    if (!control.Start(controlPort)) {
      std::cerr << "nubivex-fake-service: cannot listen for control on 127.0.0.1:" << controlPort << "\n";
      return 1;
    }
    std::cout << "control on 127.0.0.1:" << control.Port() << std::endl;
  }

  int signal = 0;
  // Blocks until SIGINT or SIGTERM arrives; the control listener, which acts on the service, is
  // stopped before the service.
  sigwait(&stopSignals, &signal);
  control.Stop();
  service.Stop();
  return 0;
}
