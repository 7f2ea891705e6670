#pragma once
// A bare HTTP/1.1 exchange over a socket, so tests control the exact bytes sent to the fake service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace nubivex::testing {

struct RawAnswer {
  int status = 0;            // 0: no status line came back
  std::string headers;       // the head, without the blank line
  std::string body;
  std::size_t announced = 0; // Content-Length
};

// Sends the request text as it is and reads until the server closes.
inline RawAnswer RawExchange(int port, const std::string& request) {
  RawAnswer answer;
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(sock);
    return answer;
  }
  timeval tv{10, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::recv(sock, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
  ::close(sock);

  const std::size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::stoi(all.substr(9, 3));
  answer.headers = all.substr(0, end);
  answer.body = all.substr(end + 4);
  const std::size_t cl = answer.headers.find("Content-Length: ");
  if (cl != std::string::npos) answer.announced = std::stoul(answer.headers.substr(cl + 16));
  return answer;
}

inline RawAnswer RawGet(int port, const std::string& target) {
  return RawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

}  // namespace nubivex::testing
