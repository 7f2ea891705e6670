// The settings file on arbitrary content: reading never fails or hangs, a write keeps every other key of the
// section, and the written value reads back. A file set aside holds exactly the original bytes, and what a write
// leaves is always an INI file: a second write sets nothing aside.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "fuzz_check.h"

namespace {

// Removes the files set aside beside `path`; gives the content of the one there was, if exactly one.
std::optional<std::string> TakeSetAside(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + ".unreadable-";
  std::optional<std::string> content;
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    if (!e.path().filename().string().starts_with(prefix)) continue;
    std::ifstream in(e.path(), std::ios::binary);
    content = std::string(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(e.path());
    ++count;
  }
  Check(count <= 1);
  return content;
}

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
  if (const std::optional<std::string> aside = TakeSetAside(path)) {
    Check(*aside == std::string(reinterpret_cast<const char*>(data), size));
  }
  Check(WriteIniValue(path, "set", "AlaR", value));
  Check(!TakeSetAside(path));
  return 0;
}
