// What only the Qt build has to prove: the worker threads that call it (each gets an event dispatcher on its
// first call) leave no descriptor and no thread behind when they end.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "net/http_request.h"

namespace nubivex {
namespace {

int Entries(const char* folder) {
  int n = 0;
  if (DIR* dir = ::opendir(folder)) {
    while (::readdir(dir) != nullptr) ++n;
    ::closedir(dir);
  }
  return n;
}

TEST(HttpRequestQt, EndedWorkerThreadsLeaveNoDescriptorsOrThreads) {
  const auto onWorker = [](const std::string& url) {
    std::string body;
    std::thread worker([&] { body = HttpRequest(url); });
    worker.join();
    return body;
  };
  // Qt's own lasting parts (the lookup thread, the wake-up pipe) are made by the first call: here one to a
  // name (so a lookup runs) on a port where nothing listens.
  const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // bound, never listening: refused
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  EXPECT_EQ(onWorker("http://localhost:" + std::to_string(ntohs(addr.sin_port)) + "/"), "");
  const int descriptors = Entries("/proc/self/fd");
  const int threads = Entries("/proc/self/task");

  {
    httplib::Server server;
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    for (int i = 0; i < 40; ++i) EXPECT_EQ(onWorker("http://localhost:" + std::to_string(port) + "/"), "ok");
    server.stop();
    serving.join();  // the server's connections and threads are gone with it
  }
  EXPECT_EQ(Entries("/proc/self/fd"), descriptors);
  EXPECT_EQ(Entries("/proc/self/task"), threads);
  ::close(closed);
}

}  // namespace
}  // namespace nubivex
