// The settings file on arbitrary content: reading never fails or hangs, a write keeps every other key of the
// section, and the written value reads back.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/settings.h"
#include "fuzz_check.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    // tmpfs where there is one: the writes flush to disk, which would make every run slow.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string templ = base + "/nubivex-fuzz-settings-XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    return templ + "/NubivexConfig.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nubivex;
  const std::string& path = FilePath();
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  static const char* const kKeys[] = {"Code", "AlaR", "ReTime", "Notray", "Exit", "AlaDin", "DataHost"};
  std::string before[std::size(kKeys)];
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    before[k] = ReadIniValue(path, "set", kKeys[k], std::string("\x01" "absent"));
    Check(before[k].size() <= kSettingsValueLimit);
    (void)ReadIniValue(path, "service", kKeys[k]);
  }
  const std::string value = "v" + std::to_string(size);
  Check(WriteIniValue(path, "set", "Exit", value));
  Check(ReadIniValue(path, "set", "Exit") == value);
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    if (std::string(kKeys[k]) == "Exit") continue;
    Check(ReadIniValue(path, "set", kKeys[k], std::string("\x01" "absent")) == before[k]);
  }
  return 0;
}
