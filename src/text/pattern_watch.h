#pragma once
// A text that only grows, watched for a fixed set of patterns: after each Append, Seen(i) tells whether
// pattern i occurs in the text so far. The alarm summary and the alarm pass ask "does the text built so far
// contain this kind / this detail?" once per alarm; a plain search of the whole text each time makes their
// work grow with the square of the number of alarms, which a hostile answer can push to many seconds on the
// UI thread. Here all patterns are matched in one pass over the text (Aho-Corasick), so the work is linear
// in the size of the patterns and of the text.
//
// Seen(i) gives exactly what TextContains(text(), patterns[i]) gives, including its rule that a match starts
// only where a character starts. Not thread-safe; the patterns are copied.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nubivex {

class PatternWatch {
 public:
  explicit PatternWatch(const std::vector<std::string>& patterns, std::string_view initialText = {});

  void Append(std::string_view piece);
  bool Seen(std::size_t pattern) const;
  const std::string& text() const { return text_; }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, std::uint32_t>> children;
    std::uint32_t fail = 0;
    std::uint32_t output = kNone;  // the nearest node along the fail chain (itself excluded) that ends a pattern
    bool ends = false;
    bool seen = false;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::uint32_t Child(std::uint32_t node, unsigned char byte) const;
  void Step(unsigned char byte);

  std::vector<std::string> patterns_;
  std::vector<std::uint32_t> nodeOf_;  // per pattern: its end node, or kNone when it is answered by a search
  std::vector<Node> nodes_;
  std::uint32_t rootChildren_[256];
  std::uint32_t state_ = 0;
  std::string text_;
};

}  // namespace nubivex
