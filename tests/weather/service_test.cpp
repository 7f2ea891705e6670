// Addresses of the service's documents and where their hosts come from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "weather/service.h"

namespace nubivex {
namespace {

namespace fs = std::filesystem;

TEST(EncodeSearchText, Examples) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"北京", "%E5%8C%97%E4%BA%AC"},
      {"New York", "New%20York"},
      {"_", "%5F"},
      {"~", "%7E"},
      {"", ""},
      {"AZaz09-.", "AZaz09-."},
      {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
      {"\t\n\x01\x7f", "%09%0A%01%7F"},
      {"\xff", "%FF"},
  };
  for (const auto& [words, encoded] : cases) {
    SCOPED_TRACE(words);
    EXPECT_EQ(EncodeSearchText(words), encoded);
  }
}

TEST(EncodeSearchText, OnlySafeCharactersAndUpperCaseEscapes) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const std::string encoded = EncodeSearchText(all);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      ASSERT_LT(i + 2, encoded.size());
      for (char h : {encoded[i + 1], encoded[i + 2]}) {
        EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F')) << encoded.substr(i, 3);
      }
      i += 2;
    } else {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') << c;
    }
  }
}

TEST(ServiceUrls, ExactPathsAndQueries) {
  const ServiceHosts real;
  EXPECT_EQ(LiveConditionsUrl(real, "101010100"), "http://d1.weather.com.cn/sk_2d/101010100.html?_=1654711548369");
  EXPECT_EQ(DayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather1d/101010100.shtml");
  EXPECT_EQ(AlarmFileUrl(real, "101010100"), "http://d1.weather.com.cn/dingzhi/101010100.html?_=1654711548382");
  EXPECT_EQ(SevenDayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather/101010100.shtml");
  EXPECT_EQ(FifteenDayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather15d/101010100.shtml");
  EXPECT_EQ(CitySearchUrl(real, "北京"),
            "http://toy1.weather.com.cn/search?cityname=%E5%8C%97%E4%BA%AC&callback=success_jsonpCallback&_="
            "1654784452381");

  const ServiceHosts local{"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"};
  EXPECT_EQ(LiveConditionsUrl(local, "7"), "http://127.0.0.1:1/sk_2d/7.html?_=1654711548369");
  EXPECT_EQ(AlarmFileUrl(local, "7"), "http://127.0.0.1:1/dingzhi/7.html?_=1654711548382");
  EXPECT_EQ(DayPageUrl(local, "7"), "http://127.0.0.1:2/weather1d/7.shtml");
  EXPECT_EQ(SevenDayPageUrl(local, "7"), "http://127.0.0.1:2/weather/7.shtml");
  EXPECT_EQ(FifteenDayPageUrl(local, "7"), "http://127.0.0.1:2/weather15d/7.shtml");
  EXPECT_EQ(CitySearchUrl(local, "New York"),
            "http://127.0.0.1:3/search?cityname=New%20York&callback=success_jsonpCallback&_=1654784452381");
}

TEST(ServiceUrls, EmptyCodeAndWordsKeepTheRest) {
  const ServiceHosts real;
  EXPECT_EQ(LiveConditionsUrl(real, ""), "http://d1.weather.com.cn/sk_2d/.html?_=1654711548369");
  EXPECT_EQ(CitySearchUrl(real, ""),
            "http://toy1.weather.com.cn/search?cityname=&callback=success_jsonpCallback&_=1654784452381");
}

class ServiceHostsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nubivex-hosts-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "NubivexConfig.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  fs::path dir_;
  std::string path_;
};

TEST_F(ServiceHostsFile, MissingFileGivesTheRealServiceAndIsNotCreated) {
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.data, "d1.weather.com.cn");
  EXPECT_EQ(hosts.web, "www.weather.com.cn");
  EXPECT_EQ(hosts.search, "toy1.weather.com.cn");
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ServiceHostsFile, PresentKeysOverrideAbsentOrEmptyOnesDoNot) {
  const std::string text = "[set]\nCode=101280101\nDataHost=wrong.section\n[service]\nDataHost=127.0.0.1:8080\nWebHost=\n";
  Write(text);
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.data, "127.0.0.1:8080");
  EXPECT_EQ(hosts.web, "www.weather.com.cn");
  EXPECT_EQ(hosts.search, "toy1.weather.com.cn");

  std::ifstream in(path_, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, text);  // only read, never written
}

TEST_F(ServiceHostsFile, AllThree) {
  Write("[service]\nDataHost=a:1\nWebHost=b:2\nSearchHost=c:3\n");
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.data, "a:1");
  EXPECT_EQ(hosts.web, "b:2");
  EXPECT_EQ(hosts.search, "c:3");
}

}  // namespace
}  // namespace nubivex
