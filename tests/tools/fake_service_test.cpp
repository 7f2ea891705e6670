// The fake service itself: what it serves, what it refuses, how it misbehaves and what it records. Spoken to
// over plain sockets so the exact bytes on the wire are under the test's control.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "fake_service/fake_service.h"
#include "raw_http.h"
#include "../support/weather_records.h"

namespace nubivex {
namespace {

namespace fs = std::filesystem;
using testing::RawAnswer;
using testing::RawExchange;
using testing::RawGet;

// Each test gets a service started on a port of its choosing; the ASSERT in SetUp stops a test
// whose service failed to start.
class FakeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service_.Start()); }
  FakeService service_{testing::kServiceFixtures};
};

// Targets map onto the root as follows: /sk_2d and /dingzhi under data/; /weather1d, /weather and
// /weather15d under web/; and /search to search/<cityname>.txt. Other query parameters are
// ignored, and cityname may appear anywhere in the query.
TEST_F(FakeServiceTest, ServesEveryKindOfDocumentFromItsFolder) {
  struct Case {
    std::string target, file;
  };
  const std::vector<Case> cases = {
      {"/sk_2d/101010100.html?_=1654711548369", "data/sk_2d/101010100.html"},
      {"/dingzhi/101280101.html?_=1654711548382", "data/dingzhi/101280101.html"},
      {"/weather1d/101010100.shtml", "web/weather1d/101010100.shtml"},
      {"/weather/101280101.shtml", "web/weather/101280101.shtml"},
      {"/weather15d/101010100.shtml?anything=1", "web/weather15d/101010100.shtml"},
      {"/search?cityname=%E5%8C%97%E4%BA%AC&callback=success_jsonpCallback&_=1654784452381", "search/北京.txt"},
      {"/search?callback=x&cityname=%E5%B9%BF%E5%B7%9E", "search/广州.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const RawAnswer a = RawGet(service_.Port(), c.target);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, testing::ReadFixture(c.file));
  }
}

TEST_F(FakeServiceTest, UnknownDocumentsAre404WithASmallPage) {
  // The 404 cases are an unknown id, a folder with no file name, an unknown folder, the root, a
  // city without a file, /search without a cityname or with an empty one, the on-disk folder names
  // web/ and data/ used as URL prefixes, and a segment after a file name.
  for (const std::string target : {"/sk_2d/999.html", "/weather/", "/other/101010100.html", "/",
                                   "/search?cityname=%E4%B8%8A%E6%B5%B7", "/search", "/search?cityname=",
                                   "/web/weather/101010100.shtml", "/data/sk_2d/101010100.html",
                                   "/weather/101010100.shtml/x"}) {
    SCOPED_TRACE(target);
    const RawAnswer a = RawGet(service_.Port(), target);
    EXPECT_EQ(a.status, 404);
    EXPECT_NE(a.body.find("<html>"), std::string::npos);
    // The error page must be small: under 512 bytes and containing "<html>".
    EXPECT_LT(a.body.size(), 512u);
  }
}

TEST_F(FakeServiceTest, NeverLeavesItsRoot) {
  // The fixture folder's README.md lies in the root but answers no path; the test sources lie above it.
  for (const std::string target :
       {"/sk_2d/../README.md", "/sk_2d/../../README.md", "/sk_2d/..%2F..%2FREADME.md", "/sk_2d/%2e%2e/README.md",
        "/sk_2d/%2E%2E%2F%2E%2E%2F..%2F..%2FCMakeLists.txt", "/weather/..%5C..%5CREADME.md",
        "/weather/%2Fetc%2Fpasswd", "/search?cityname=..%2FREADME", "/search?cityname=..%2F..%2Fservice%2FREADME",
        "/search?cityname=%2Fetc%2Fhostname", "/search?cityname=..", "/search?cityname=%00",
        "/sk_2d/101010100.html%00.txt"}) {
    // The attempts use raw and percent-encoded dot-dot in both letter cases, encoded backslashes,
    // absolute paths and NUL bytes, in both the path and the cityname.
    SCOPED_TRACE(target);
    const RawAnswer a = RawGet(service_.Port(), target);
    EXPECT_NE(a.status, 200);
    // A non-200 status is not enough here; the body must also not carry the README's text.
    EXPECT_EQ(a.body.find("Layout of a fixture tree"), std::string::npos);
  }
}

TEST(FakeServiceFiles, RefusesPathsAndLinksOutOfTheRoot) {
  // The process id in the folder name keeps parallel runs apart; remove_all first clears anything
  // left behind by a run with the same id.
  const fs::path base = fs::temp_directory_path() / ("nubivex-fake-root-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "root" / "data" / "sk_2d");
  fs::create_directories(base / "root" / "search");
  std::ofstream(base / "secret.html") << "secret";
  std::ofstream(base / "secret.txt") << "secret";
  std::ofstream(base / "root" / "data" / "sk_2d" / "1.html") << "ok";
  // Each symlink lies inside the root but points to a file in base, outside it.
  fs::create_symlink(base / "secret.html", base / "root" / "data" / "sk_2d" / "link.html");
  fs::create_symlink(base / "secret.txt", base / "root" / "search" / "link.txt");

  FakeService service(base / "root");
  // FileFor gives back the resolved path, hence the comparison with fs::canonical.
  EXPECT_EQ(service.FileFor("/sk_2d/1.html"), fs::canonical(base / "root" / "data" / "sk_2d" / "1.html"));
  // A link whose target leaves the root is refused even though the link itself lies inside the
  // root.
  EXPECT_EQ(service.FileFor("/sk_2d/link.html"), std::nullopt);
  EXPECT_EQ(service.FileFor("/search", "link"), std::nullopt);
  EXPECT_EQ(service.FileFor("/sk_2d/../../secret.html"), std::nullopt);
  // "/sk_2d/" and "/sk_2d/." name the directory rather than a file.
  EXPECT_EQ(service.FileFor("/sk_2d/"), std::nullopt);
  EXPECT_EQ(service.FileFor("/sk_2d/."), std::nullopt);
  EXPECT_EQ(service.FileFor("/search", "../../secret"), std::nullopt);
  EXPECT_EQ(service.FileFor("/search", ""), std::nullopt);
  // A city name is only looked up for the exact path "/search".
  EXPECT_EQ(service.FileFor("/search/x", "1"), std::nullopt);

  ASSERT_TRUE(service.Start());
  EXPECT_EQ(RawGet(service.Port(), "/sk_2d/1.html").body, "ok");
  // The socket path refuses the same link with a 404.
  EXPECT_EQ(RawGet(service.Port(), "/sk_2d/link.html").status, 404);
  EXPECT_EQ(RawGet(service.Port(), "/search?cityname=link").status, 404);
  service.Stop();
  fs::remove_all(base);
}

TEST(FakeServiceMisbehaviour, ParsesModes) {
  using K = Misbehaviour::Kind;
  struct Case {
    std::string mode;
    std::optional<Misbehaviour> expected;
  };
  // A delay takes a non-negative whole number and nothing else; a bare mode name has value 0;
  // "normal" is the same as none; names are case-sensitive; and status values below 100 are
  // refused.
  const std::vector<Case> cases = {
      {"delay:250", Misbehaviour{K::kDelay, 250}}, {"delay:0", Misbehaviour{K::kDelay, 0}},
      {"status:500", Misbehaviour{K::kStatus, 500}}, {"html", Misbehaviour{K::kHtml, 0}},
      {"truncate", Misbehaviour{K::kTruncate, 0}},  {"cut", Misbehaviour{K::kCut, 0}},
      {"oversize", Misbehaviour{K::kOversize, 0}},  {"empty", Misbehaviour{K::kEmpty, 0}},
      {"close", Misbehaviour{K::kClose, 0}},        {"none", Misbehaviour{K::kNone, 0}},
      {"stall", Misbehaviour{K::kStall, 0}},        {"normal", Misbehaviour{K::kNone, 0}},
      {"delay", std::nullopt},                      {"delay:", std::nullopt},
      {"delay:-5", std::nullopt},                   {"delay:5ms", std::nullopt},
      {"status:99", std::nullopt},                  {"status:abc", std::nullopt},
      {"HTML", std::nullopt},                       {"", std::nullopt},
      {"sleep:5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::optional<Misbehaviour> got = ParseMisbehaviour(c.mode);
    // ASSERT stops the case before c.expected is dereferenced when it holds nothing.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->kind, c.expected->kind);
      EXPECT_EQ(got->value, c.expected->value);
    }
  }
}

TEST_F(FakeServiceTest, MisbehavesAsTold) {
  const std::string path = "/weather/101010100.shtml";
  const std::string page = testing::ReadFixture("web/weather/101010100.shtml");

  // Each Misbehave on the same path replaces the earlier rule.
  ASSERT_TRUE(service_.Misbehave(path, "status:500"));
  RawAnswer a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 500);
  EXPECT_NE(a.body.find("<html>"), std::string::npos);

  ASSERT_TRUE(service_.Misbehave(path, "html"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  EXPECT_NE(a.body.find("<html>"), std::string::npos);
  // The "clearfix" marker belongs to the real page, so its absence shows that the html mode
  // replaced the page rather than wrapping it.
  EXPECT_EQ(a.body.find("clearfix"), std::string::npos);

  ASSERT_TRUE(service_.Misbehave(path, "truncate"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  // The body is cut at half the size by integer division, so a 1001-byte page gives 500 bytes, and
  // Content-Length announces those 500.
  EXPECT_EQ(a.body, page.substr(0, page.size() / 2));
  EXPECT_EQ(a.announced, page.size() / 2);

  ASSERT_TRUE(service_.Misbehave(path, "cut"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  // The cut mode announces the full length but sends only half; for a 1000-byte page it announces
  // 1000 and sends 500.
  EXPECT_EQ(a.announced, page.size());
  EXPECT_EQ(a.body, page.substr(0, page.size() / 2));

  ASSERT_TRUE(service_.Misbehave(path, "oversize"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body.size(), kOversizeBytes);
  // The oversize body starts with the real page and is padded up to kOversizeBytes.
  EXPECT_EQ(a.body.substr(0, page.size()), page);

  ASSERT_TRUE(service_.Misbehave(path, "empty"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, "");

  ASSERT_TRUE(service_.Misbehave(path, "close"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 0);
  // The close mode ends the connection before any head is sent.
  EXPECT_EQ(a.headers, "");

  ASSERT_TRUE(service_.Misbehave(path, "delay:50"));
  a = RawGet(service_.Port(), path);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, page);

  // Other paths are not affected, and "none" restores the path.
  EXPECT_EQ(RawGet(service_.Port(), "/weather/101280101.shtml").status, 200);
  ASSERT_TRUE(service_.Misbehave(path, "none"));
  EXPECT_EQ(RawGet(service_.Port(), path).body, page);
  // A mode that does not parse is refused with false.
  EXPECT_FALSE(service_.Misbehave(path, "bogus"));
}

TEST_F(FakeServiceTest, PrefixRulesAndTheirPrecedence) {
  // A trailing * is a plain prefix, so "/weather*" also covers /weather1d and /weather15d.
  service_.Misbehave("/weather*", Misbehaviour{Misbehaviour::Kind::kStatus, 500});
  service_.Misbehave("/weather1d/*", Misbehaviour{Misbehaviour::Kind::kStatus, 502});
  service_.Misbehave("/weather1d/101010100.shtml", Misbehaviour{Misbehaviour::Kind::kStatus, 503});
  EXPECT_EQ(RawGet(service_.Port(), "/weather/101010100.shtml").status, 500);
  EXPECT_EQ(RawGet(service_.Port(), "/weather15d/101010100.shtml").status, 500);
  EXPECT_EQ(RawGet(service_.Port(), "/weather1d/101280101.shtml").status, 502);
  EXPECT_EQ(RawGet(service_.Port(), "/weather1d/101010100.shtml").status, 503);
  EXPECT_EQ(RawGet(service_.Port(), "/sk_2d/101010100.html").status, 200);
  // ClearMisbehaviour drops every rule at once.
  service_.ClearMisbehaviour();
  EXPECT_EQ(RawGet(service_.Port(), "/weather/101010100.shtml").status, 200);
}

TEST_F(FakeServiceTest, RecordsRequestsWithHeadersInTheirOrder) {
  RawExchange(service_.Port(),
              "GET /sk_2d/101010100.html?_=1654711548369 HTTP/1.1\r\nHost: 127.0.0.1\r\nZeta: 1\r\n"
              "Referer: http://x/a?b=c\r\nAccept:  */* \r\nalpha: two: parts\r\nConnection: close\r\n\r\n");
  // The POST is recorded like any GET; only its method and path are checked below.
  RawExchange(service_.Port(), "POST /search?cityname=x HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n"
                               "Connection: close\r\n\r\n");
  // WaitForRequests gives up after ten seconds and returns false if fewer than two were recorded.
  ASSERT_TRUE(service_.WaitForRequests(2, std::chrono::seconds(10)));
  const std::vector<RecordedRequest> got = service_.Requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].path, "/sk_2d/101010100.html");
  EXPECT_EQ(got[0].query, "_=1654711548369");
  EXPECT_EQ(got[0].target, "/sk_2d/101010100.html?_=1654711548369");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Host", "127.0.0.1"}, {"Zeta", "1"},           {"Referer", "http://x/a?b=c"},
      {"Accept", "*/*"},     {"alpha", "two: parts"}, {"Connection", "close"}};
  EXPECT_EQ(got[0].headers, headers);
  // Header looks names up without regard to case and returns "" for a missing name.
  EXPECT_EQ(got[0].Header("REFERER"), "http://x/a?b=c");
  EXPECT_EQ(got[0].Header("Cookie"), "");
  EXPECT_EQ(got[1].method, "POST");
  EXPECT_EQ(got[1].path, "/search");

  service_.ClearRequests();
  EXPECT_EQ(service_.RequestCount(), 0u);
}

TEST_F(FakeServiceTest, StopEndsAPendingDelayAtOnce) {
  // 600000 ms is ten minutes of delay.
  service_.Misbehave("/weather/101010100.shtml", Misbehaviour{Misbehaviour::Kind::kDelay, 600000});
  std::thread client([&] { RawGet(service_.Port(), "/weather/101010100.shtml"); });
  // Waiting for the record means the request is already held by the delay when Stop runs.
  ASSERT_TRUE(service_.WaitForRequests(1, std::chrono::seconds(10)));
  service_.Stop();  // would hang the test for ten minutes if the delay were not interrupted
  // join returns only once the client's connection has ended.
  client.join();
}

TEST(FakeServiceStart, TwoServicesGetTwoPortsAndABusyPortFails) {
  FakeService a(testing::kServiceFixtures);
  FakeService b(testing::kServiceFixtures);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  // Start with no argument picks a free port for each service.
  EXPECT_NE(a.Port(), b.Port());
  EXPECT_EQ(a.Address(), "127.0.0.1:" + std::to_string(a.Port()));
  FakeService c(testing::kServiceFixtures);
  // Start with an explicit port fails when that port is already bound by another service.
  EXPECT_FALSE(c.Start(a.Port()));
}

}  // namespace
}  // namespace nubivex

namespace nubivex {
namespace {

using testing::RawGet;

// A GET that gives up after `seconds` of silence; status 0 when no answer came.
int StatusWithin(int port, const std::string& target, int seconds) {
  // Unlike RawGet, this sets the receive timeout from its argument and returns -1 when connect
  // fails, so a refused port can be told apart from a silent one.
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    timeval tv{seconds, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[16] = {};
    // MSG_WAITALL waits for exactly 12 bytes, such as "HTTP/1.1 503"; the zeroed buffer ends the
    // text at byte 12, so atoi reads 503. A timeout gives a short read, and the status stays 0.
    if (::recv(sock, buf, 12, MSG_WAITALL) == 12 && std::string(buf, 9) == "HTTP/1.1 ") status = std::atoi(buf + 9);
  } else {
    status = -1;  // refused
  }
  ::close(sock);
  return status;
}

class FakeServiceStallTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service_.Start()); }
  FakeService service_{testing::kServiceFixtures};
};

TEST_F(FakeServiceStallTest, AStallAnswersNothingUntilTheRuleChanges) {
  ASSERT_TRUE(service_.Misbehave("/sk_2d/*", "stall"));
  // This request counts as the first recorded one; its client gives up after one second.
  EXPECT_EQ(StatusWithin(service_.Port(), "/sk_2d/101010100.html", 1), 0);  // nothing within a second
  // A request held by the stall is answered by the new rule as soon as it changes.
  auto held = std::async(std::launch::async, [&] { return RawGet(service_.Port(), "/sk_2d/101010100.html"); });
  // Two records mean the async request has arrived and is now held.
  ASSERT_TRUE(service_.WaitForRequests(2, std::chrono::seconds(10)));
  ASSERT_TRUE(service_.Misbehave("/sk_2d/*", "status:503"));
  // The held request is answered by the rule set while it waited.
  EXPECT_EQ(held.get().status, 503);
  ASSERT_TRUE(service_.Misbehave("/sk_2d/*", "normal"));
  EXPECT_EQ(RawGet(service_.Port(), "/sk_2d/101010100.html").status, 200);
}

TEST_F(FakeServiceStallTest, StopEndsAStallAndTheServiceComesBackOnItsPort) {
  ASSERT_TRUE(service_.Misbehave("/dingzhi/*", "stall"));
  auto held = std::async(std::launch::async, [&] { return RawGet(service_.Port(), "/dingzhi/101010100.html"); });
  ASSERT_TRUE(service_.WaitForRequests(1, std::chrono::seconds(10)));
  const int port = service_.Port();
  // The held client sees its connection end without an answer, so its status is 0.
  service_.Stop();  // must not wait for the stalled request's client
  EXPECT_EQ(held.get().status, 0);
  EXPECT_FALSE(service_.Running());
  // After Stop the port refuses connections outright.
  EXPECT_EQ(StatusWithin(port, "/sk_2d/101010100.html", 1), -1);  // refused

  // Start can bind the same port again after Stop.
  ASSERT_TRUE(service_.Start(port));
  EXPECT_TRUE(service_.Running());
  EXPECT_EQ(RawGet(port, "/sk_2d/101010100.html").status, 200);
  ASSERT_TRUE(service_.Misbehave("/dingzhi/*", "normal"));
  EXPECT_EQ(RawGet(port, "/dingzhi/101010100.html").status, 200);
}

class FakeServiceControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(control_.Start());
    ASSERT_NE(control_.Port(), service_.Port());
  }
  testing::RawAnswer Control(const std::string& target) {
    return testing::RawExchange(control_.Port(), "POST " + target +
                                                     " HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n"
                                                     "Connection: close\r\n\r\n");
  }
  FakeService service_{testing::kServiceFixtures};
  // Declared after service_, so it is built after the service and destroyed before it.
  FakeServiceControl control_{service_};
};

TEST_F(FakeServiceControlTest, ChangesTheRunningService) {
  struct Step {
    std::string control;
    int controlStatus;
    // -1 is what StatusWithin returns when the connection is refused.
    int serviceStatus;  // of /sk_2d/101010100.html afterwards; -1: refused
  };
  // /down and /up can be repeated without error; a rule set while the service is down takes effect
  // after /up; a bad mode, a missing path or an unknown endpoint gives 400 and leaves the service
  // as it was.
  const Step steps[] = {
      {"/mode?path=/sk_2d/*&mode=status:503", 200, 503},
      {"/mode?path=/sk_2d/101010100.html&mode=html", 200, 200},
      {"/clear", 200, 200},
      {"/down", 200, -1},
      {"/down", 200, -1},
      {"/mode?path=/sk_2d/*&mode=status:500", 200, -1},  // rules can be set while it is down
      {"/up", 200, 500},
      {"/up", 200, 500},
      {"/mode?path=/sk_2d/*&mode=normal", 200, 200},
      {"/mode?path=/sk_2d/*&mode=sometimes", 400, 200},
      {"/mode?mode=html", 400, 200},
      {"/restart", 400, 200},
  };
  const int port = service_.Port();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.control);
    EXPECT_EQ(Control(s.control).status, s.controlStatus);
    EXPECT_EQ(StatusWithin(port, "/sk_2d/101010100.html", 5), s.serviceStatus);
  }
  // Its own requests are not the service's: only the service's were counted.
  const testing::RawAnswer count = Control("/requests");
  EXPECT_EQ(count.status, 200);
  // The /requests body is the service's request count in decimal.
  EXPECT_EQ(std::stoul(count.body), service_.RequestCount());
}

TEST_F(FakeServiceControlTest, GoingDownEndsAStalledRequest) {
  // The stall rule is set through the control port rather than by calling Misbehave directly.
  ASSERT_EQ(Control("/mode?path=/weather1d/*&mode=stall").status, 200);
  auto held = std::async(std::launch::async, [&] { return RawGet(service_.Port(), "/weather1d/101010100.shtml"); });
  ASSERT_TRUE(service_.WaitForRequests(1, std::chrono::seconds(10)));
  EXPECT_EQ(Control("/down").status, 200);
  // Going down ends the held connection without an answer, so its status is 0.
  EXPECT_EQ(held.get().status, 0);
  EXPECT_EQ(Control("/up").status, 200);
  // The stall rule is still in force after /up, so it is lifted before the final request.
  EXPECT_EQ(Control("/mode?path=/weather1d/*&mode=normal").status, 200);
  EXPECT_EQ(RawGet(service_.Port(), "/weather1d/101010100.shtml").status, 200);
}

}  // namespace
}  // namespace nubivex
