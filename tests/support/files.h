#pragma once
// Whole-file reads and writes for tests that look at what the program left on disk.
#include <fstream>
#include <sstream>
#include <string>

namespace nubivex::test_support {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace nubivex::test_support
