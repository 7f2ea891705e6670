#include "text/pattern_watch.h"

#include <algorithm>
#include <deque>

#include "text/text.h"

namespace nubivex {

namespace {
bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
}  // namespace

PatternWatch::PatternWatch(const std::vector<std::string>& patterns, std::string_view initialText)
    : patterns_(patterns), nodeOf_(patterns.size(), kNone), nodes_(1) {
  std::fill(std::begin(rootChildren_), std::end(rootChildren_), kNone);
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    const std::string& p = patterns_[i];
    // Any byte but a continuation byte starts a character, so such a pattern matches wherever its bytes occur.
    // An empty pattern, or an ill-formed one that begins mid-character, is answered by a plain search.
    if (p.empty() || IsContinuation(static_cast<unsigned char>(p[0]))) continue;
    std::uint32_t n = 0;
    for (char c : p) {
      const auto b = static_cast<unsigned char>(c);
      std::uint32_t next = Child(n, b);
      if (next == kNone) {
        next = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
        if (n == 0) {
          rootChildren_[b] = next;
        } else {
          nodes_[n].children.emplace_back(b, next);
        }
      }
      n = next;
    }
    nodes_[n].ends = true;
    nodeOf_[i] = n;
  }
  // Fail links in breadth-first order: a node's fail link is the longest proper suffix of its path that is
  // also a path in the trie.
  std::deque<std::uint32_t> queue;
  for (std::uint32_t child : rootChildren_) {
    if (child != kNone) queue.push_back(child);
  }
  while (!queue.empty()) {
    const std::uint32_t u = queue.front();
    queue.pop_front();
    const std::uint32_t f = nodes_[u].fail;
    nodes_[u].output = nodes_[f].ends ? f : nodes_[f].output;
    for (const auto& [b, child] : nodes_[u].children) {
      std::uint32_t g = f;
      while (g != 0 && Child(g, b) == kNone) g = nodes_[g].fail;
      const std::uint32_t target = Child(g, b);
      nodes_[child].fail = target == kNone ? 0 : target;
      queue.push_back(child);
    }
  }
  Append(initialText);
}

std::uint32_t PatternWatch::Child(std::uint32_t node, unsigned char byte) const {
  if (node == 0) return rootChildren_[byte];
  for (const auto& [b, child] : nodes_[node].children) {
    if (b == byte) return child;
  }
  return kNone;
}

void PatternWatch::Step(unsigned char byte) {
  std::uint32_t s = state_;
  while (s != 0 && Child(s, byte) == kNone) s = nodes_[s].fail;
  const std::uint32_t next = Child(s, byte);
  state_ = next == kNone ? 0 : next;
  // Every pattern ending here is marked. A marked node's whole output chain was marked with it, so the walk
  // stops at the first marked node and each node is marked once: the marking is linear overall.
  for (std::uint32_t t = nodes_[state_].ends ? state_ : nodes_[state_].output; t != kNone && !nodes_[t].seen;
       t = nodes_[t].output) {
    nodes_[t].seen = true;
  }
}

void PatternWatch::Append(std::string_view piece) {
  text_.append(piece);
  for (char c : piece) Step(static_cast<unsigned char>(c));
}

bool PatternWatch::Seen(std::size_t pattern) const {
  if (pattern >= patterns_.size()) return false;
  if (nodeOf_[pattern] == kNone) return TextContains(text_, patterns_[pattern]);
  return nodes_[nodeOf_[pattern]].seen;
}

}  // namespace nubivex
