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

// Only ASCII letters, digits, '-' and '.' pass through; every other byte, '_', '~' and the space
// included, becomes its own upper-case percent escape, so a multi-byte UTF-8 character yields one
// escape per byte and an empty text stays empty.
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
  // Every byte value except 0 is fed in, so the checks below cover the rest of the byte range in a
  // single call.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const std::string encoded = EncodeSearchText(all);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      // A '%' needs two hex digits after it, so it can never stand in the last two places of the
      // output.
      ASSERT_LT(i + 2, encoded.size());
      for (char h : {encoded[i + 1], encoded[i + 2]}) {
        EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F')) << encoded.substr(i, 3);
      }
      // Skips the two hex digits so they are not checked again as plain characters.
      i += 2;
    } else {
      // The cast to unsigned char keeps bytes above 0x7F from reaching std::isalnum as negative
      // values, which it does not accept.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') << c;
    }
  }
}

TEST(ServiceUrls, ExactPathsAndQueries) {
  // A default ServiceHosts names the public service's hosts, which the expected addresses spell
  // out.
  const ServiceHosts real;
  // The query parameters are fixed, so each address is compared in full, character for character.
  EXPECT_EQ(LiveConditionsUrl(real, "101010100"), "http://d1.weather.com.cn/sk_2d/101010100.html?_=1654711548369");
  EXPECT_EQ(DayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather1d/101010100.shtml");
  EXPECT_EQ(AlarmFileUrl(real, "101010100"), "http://d1.weather.com.cn/dingzhi/101010100.html?_=1654711548382");
  EXPECT_EQ(SevenDayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather/101010100.shtml");
  EXPECT_EQ(FifteenDayPageUrl(real, "101010100"), "http://www.weather.com.cn/weather15d/101010100.shtml");
  EXPECT_EQ(CitySearchUrl(real, "北京"),
            "http://toy1.weather.com.cn/search?cityname=%E5%8C%97%E4%BA%AC&callback=success_jsonpCallback&_="
            "1654784452381");

  // With three distinct local hosts the split is visible: Data serves the live conditions and the
  // alarm file, Web the three forecast pages, and Search the city search.
  const ServiceHosts local{"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"};
  EXPECT_EQ(LiveConditionsUrl(local, "7"), "http://127.0.0.1:1/sk_2d/7.html?_=1654711548369");
  EXPECT_EQ(AlarmFileUrl(local, "7"), "http://127.0.0.1:1/dingzhi/7.html?_=1654711548382");
  EXPECT_EQ(DayPageUrl(local, "7"), "http://127.0.0.1:2/weather1d/7.shtml");
  EXPECT_EQ(SevenDayPageUrl(local, "7"), "http://127.0.0.1:2/weather/7.shtml");
  EXPECT_EQ(FifteenDayPageUrl(local, "7"), "http://127.0.0.1:2/weather15d/7.shtml");
  EXPECT_EQ(CitySearchUrl(local, "New York"),
            "http://127.0.0.1:3/search?cityname=New%20York&callback=success_jsonpCallback&_=1654784452381");
}

// Empty search words still give the whole query, with an empty cityname value and the callback and
// parameter kept.
TEST(ServiceUrls, EmptyWordsKeepTheRest) {
  const ServiceHosts real;
  EXPECT_EQ(CitySearchUrl(real, ""),
            "http://toy1.weather.com.cn/search?cityname=&callback=success_jsonpCallback&_=1654784452381");
}

// Codes from the settings file, the command line or a search answer; only letters and digits reach an address.
const std::vector<std::pair<std::string, bool>> kCityCodes = {
    {"101010100", true},
    {"10101010A", true},
    {"A", true},
    {"7", true},
    {"10101010018A", true},            // a scenic spot
    {"0123456789abcdef", true},        // 16 characters
    {"AbCdEfGhIjKlMnOp", true},
    {"", false},
    {"0123456789abcdefg", false},      // 17 characters
    {"../../x", false},
    {"..", false},
    {"a?b#c", false},
    {"a#b", false},
    {"%2e", false},
    {"%2F", false},
    {" 101", false},
    {"101 ", false},
    {"101 280101", false},
    {"101\n", false},
    {"101\r\nX-Injected: 1", false},
    {"101\t", false},
    {std::string("101\0", 4), false},
    {"101/102", false},
    {"101\\102", false},
    {"a+b", false},
    {"a-b", false},
    {"a_b", false},
    {"a.b", false},
    {"a@b", false},
    {"a:80", false},
    {"１０１", false},                   // full-width digits
    {"北京", false},
    {"\xC2\xB2", false},                // superscript two: a digit to some classifiers
    {"\x1B]0;x\x07", false},
    {"\xFF", false},
};

// After the listed codes, every single byte is tried on its own, so a byte that a locale-based
// classifier might count as a letter or digit is caught.
TEST(IsValidCityCode, LettersAndDigitsOneToSixteen) {
  for (const auto& [code, valid] : kCityCodes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(IsValidCityCode(code), valid);
  }
  // Every single byte: ASCII letters and digits only.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Spelled out as ASCII ranges rather than std::isalnum, so the expectation does not depend on
    // the locale.
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(IsValidCityCode(std::string(1, c)), alnum) << b;
  }
}

// For a refused code each of the five address builders must return the empty string; for an
// accepted one, the code must appear in the path as "/CODE.". The loop calls them through one
// pointer, which needs them to share a signature.
TEST(ServiceUrls, ARefusedCityCodeGivesNoAddress) {
  const ServiceHosts real;
  for (const auto& [code, valid] : kCityCodes) {
    SCOPED_TRACE(code);
    for (auto* url : {&LiveConditionsUrl, &DayPageUrl, &AlarmFileUrl, &SevenDayPageUrl, &FifteenDayPageUrl}) {
      const std::string got = url(real, code);
      if (valid) {
        EXPECT_NE(got.find("/" + code + "."), std::string::npos) << got;
      } else {
        EXPECT_EQ(got, "");
      }
    }
  }
}

// Each test gets its own folder under the system temp directory, named by process id and test
// name, so concurrent runs never share a settings file; TearDown removes it.
class ServiceHostsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nubivex-hosts-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "NubivexConfig.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode stores the text byte for byte, which the unchanged-file check later relies on.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  fs::path dir_;
  std::string path_;
};

// A missing settings file gives the three default hosts, and reading must not create the file.
TEST_F(ServiceHostsFile, MissingFileGivesTheRealServiceAndIsNotCreated) {
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.Data, "d1.weather.com.cn");
  EXPECT_EQ(hosts.Web, "www.weather.com.cn");
  EXPECT_EQ(hosts.Search, "toy1.weather.com.cn");
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ServiceHostsFile, PresentKeysOverrideAbsentOrEmptyOnesDoNot) {
  // Only keys under [service] count: DataHost under [set] is ignored, and the empty WebHost keeps
  // the default instead of giving an empty host.
  const std::string text = "[set]\nCode=101280101\nDataHost=wrong.section\n[service]\nDataHost=127.0.0.1:8080\nWebHost=\n";
  Write(text);
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.Data, "127.0.0.1:8080");
  EXPECT_EQ(hosts.Web, "www.weather.com.cn");
  EXPECT_EQ(hosts.Search, "toy1.weather.com.cn");

  // Reading the whole file back shows that ReadServiceHosts left every byte as it was.
  std::ifstream in(path_, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, text);  // only read, never written
}

// With all three keys set, each one overrides only its own host.
TEST_F(ServiceHostsFile, AllThree) {
  Write("[service]\nDataHost=a:1\nWebHost=b:2\nSearchHost=c:3\n");
  const ServiceHosts hosts = ReadServiceHosts(path_);
  EXPECT_EQ(hosts.Data, "a:1");
  EXPECT_EQ(hosts.Web, "b:2");
  EXPECT_EQ(hosts.Search, "c:3");
}

}  // namespace
}  // namespace nubivex
