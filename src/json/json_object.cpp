#include "json/json_object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "text/text.h"

// The document is an nlohmann::ordered_json value: member order is document order, which is the order a script
// engine enumerates them in. Every text that comes back is formed the way a JavaScript engine would form it
// (toString and JSON.stringify), so callers see the same values a script-hosted document would give.
//
// Paths are small property-access expressions relative to the root: "a", "a.b", "a[2].b", "[0].ref",
// "['odd key']". A path that starts with the root's own name "da" ("da", "da.x", "da[0]") addresses the root
// absolutely when that resolves to a value; otherwise ("date", or "da.x" with no such member) it is relative.

namespace nubivex {

namespace {

using Json = nlohmann::ordered_json;

// Nesting beyond this is refused: serialising and copying walk the document recursively.
constexpr int kMaxDepth = 512;
// Writing far past the end of an array would fill the gap with nulls; a script engine keeps such arrays sparse.
constexpr std::size_t kMaxArrayLength = 1u << 20;
constexpr std::string_view kRootName = "da";

// ---------------------------------------------------------------------------------------------------------
// Parsing

// Cheap pre-scan so that no text nested deeper than the limit reaches the parser or the recursive walkers.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Strict JSON with white space around it; never throws.
std::optional<Json> ParseStrict(std::string_view text) {
  if (!NestingWithin(text, kMaxDepth)) return std::nullopt;
  try {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                             /*ignore_comments=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

// An item for an array: the value as a string, or (raw) the value parsed as JSON.
std::optional<Json> ItemFromValue(std::string_view value, bool isRaw) {
  if (isRaw) return ParseStrict(value);
  return Json(ToValidUtf8(value));
}

int Depth(const Json& v) {
  if (v.is_array() || v.is_object()) {
    int deepest = 0;
    for (const auto& item : v) deepest = std::max(deepest, Depth(item));
    return deepest + 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Text forms

double AsDouble(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return static_cast<double>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return v.get<double>();
    default:
      return 0.0;
  }
}

}  // namespace

// ECMAScript Number::toString: the shortest digits that read back as the same double, laid out as plain
// decimals for exponents up to 21 and down to -6, in exponent form beyond.
std::string JsNumberText(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";  // also -0
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x < 0) return "-" + JsNumberText(-x);

  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // value = 0.digits × 10^n
  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  const int shown = n - 1;
  std::string out = digits.substr(0, 1);
  if (k > 1) out += "." + digits.substr(1);
  out += shown < 0 ? "e-" : "e+";
  out += std::to_string(shown < 0 ? -shown : shown);
  return out;
}

namespace {

// Value.toString() of a script engine. Null and undefined have none; inside an array they join as "".
void AppendScriptText(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::string:
      out += v.get_ref<const std::string&>();
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      out += JsNumberText(AsDouble(v));
      break;
    case Json::value_t::object:
      out += "[object Object]";
      break;
    case Json::value_t::array: {
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        AppendScriptText(item, out);
      }
      break;
    }
    default:
      break;
  }
}

void AppendQuoted(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// JSON.stringify: compact, members in document order, numbers in script form, NaN and infinities as null.
void AppendJson(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::string:
      AppendQuoted(v.get_ref<const std::string&>(), out);
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      const double d = AsDouble(v);
      out += std::isfinite(d) ? JsNumberText(d) : "null";
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : v.items()) {
        if (!first) out += ',';
        first = false;
        AppendQuoted(key, out);
        out += ':';
        AppendJson(value, out);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        AppendJson(item, out);
      }
      out += ']';
      break;
    }
    default:
      out += "null";
      break;
  }
}

std::string ScriptText(const Json* v) {
  std::string out;
  if (v != nullptr) AppendScriptText(*v, out);
  return out;
}

std::string JsonText(const Json* v) {
  std::string out;
  if (v != nullptr) AppendJson(*v, out);
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Paths

struct Segment {
  std::string key;         // the member name; for an index, its decimal text
  bool isIndex = false;    // written as a bare number in brackets
  std::size_t index = 0;
};

// An array index as a script engine reads a property name: canonical decimal digits below 2^32 - 1.
std::optional<std::size_t> ArrayIndexOf(const Segment& s) {
  if (s.isIndex) return s.index;
  const std::string& k = s.key;
  if (k.empty() || k.size() > 10 || (k.size() > 1 && k[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : k) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n >= 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::size_t>(n);
}

Segment IndexSegment(long long i) {
  Segment s;
  s.key = std::to_string(i);
  if (i >= 0) {
    s.isIndex = true;
    s.index = static_cast<std::size_t>(i);
  }
  return s;
}

bool ParseBracket(std::string_view path, std::size_t& i, std::vector<Segment>& out) {
  // path[i] is '['
  ++i;
  auto skipSpaces = [&] {
    while (i < path.size() && path[i] == ' ') ++i;
  };
  skipSpaces();
  if (i >= path.size()) return false;
  Segment seg;
  const char q = path[i];
  if (q == '\'' || q == '"') {
    ++i;
    bool closed = false;
    while (i < path.size()) {
      char c = path[i++];
      if (c == q) {
        closed = true;
        break;
      }
      if (c == '\\' && i < path.size()) {
        c = path[i++];
        switch (c) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          default: break;
        }
      }
      seg.key.push_back(c);
    }
    if (!closed) return false;
    seg.key = ToValidUtf8(seg.key);
    skipSpaces();
    if (i >= path.size() || path[i] != ']') return false;
    ++i;
  } else {
    const std::size_t close = path.find(']', i);
    if (close == std::string_view::npos) return false;
    std::string_view inner = path.substr(i, close - i);
    while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
    i = close + 1;
    bool negative = false;
    if (!inner.empty() && inner.front() == '-') {
      negative = true;
      inner.remove_prefix(1);
    }
    if (inner.empty()) return false;
    for (char c : inner) {
      if (c < '0' || c > '9') return false;  // a bare name in brackets would be a variable: not supported
    }
    std::uint64_t n = 0;
    const auto r = std::from_chars(inner.data(), inner.data() + inner.size(), n);
    const bool fits = r.ec == std::errc() && n < 0xFFFFFFFFull;
    if (negative || !fits) {
      // Not an array index: a property of that name (numeric text in the engine's own form).
      std::string digits(inner);
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      seg.key = (negative && digits != "0" ? "-" : "") + digits;
    } else {
      seg.key = std::to_string(n);
      seg.isIndex = true;
      seg.index = static_cast<std::size_t>(n);
    }
  }
  out.push_back(std::move(seg));
  return true;
}

bool ParseName(std::string_view path, std::size_t& i, std::vector<Segment>& out) {
  const std::size_t start = i;
  while (i < path.size() && path[i] != '.' && path[i] != '[') {
    if (path[i] == ']') return false;
    ++i;
  }
  if (i == start) return false;
  Segment seg;
  seg.key = ToValidUtf8(path.substr(start, i - start));
  out.push_back(std::move(seg));
  return true;
}

// A path relative to the root: empty, or a name or a bracket, then any number of ".name" and "[...]".
std::optional<std::vector<Segment>> ParseRelative(std::string_view path) {
  std::vector<Segment> segs;
  std::size_t i = 0;
  if (path.empty()) return segs;
  if (path[0] == '[') {
    if (!ParseBracket(path, i, segs)) return std::nullopt;
  } else if (!ParseName(path, i, segs)) {
    return std::nullopt;
  }
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      if (!ParseName(path, i, segs)) return std::nullopt;
    } else if (path[i] == '[') {
      if (!ParseBracket(path, i, segs)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return segs;
}

Json* Child(Json* v, const Segment& s) {
  if (v == nullptr) return nullptr;
  if (v->is_object()) {
    auto it = v->find(s.key);
    return it == v->end() ? nullptr : &*it;
  }
  if (v->is_array()) {
    const auto idx = ArrayIndexOf(s);
    if (!idx || *idx >= v->size()) return nullptr;
    return &(*v)[*idx];
  }
  return nullptr;
}

// The value at segs under root, or null when any step is missing. A null root is no document at all.
Json* Lookup(Json* root, const std::vector<Segment>& segs, std::size_t count) {
  if (root == nullptr || root->is_null()) return nullptr;
  Json* cur = root;
  for (std::size_t i = 0; i < count && cur != nullptr; ++i) cur = Child(cur, segs[i]);
  return cur;
}

Json* Lookup(Json* root, const std::vector<Segment>& segs) { return Lookup(root, segs, segs.size()); }

bool IsPresent(const Json* v) { return v != nullptr && !v->is_null(); }

// Resolves a path the way the document's owner always has: an absolute "da..." path when it names a value,
// otherwise the path relative to the root.
std::optional<std::vector<Segment>> Resolve(Json* root, std::string_view path) {
  if (path.starts_with(kRootName)) {
    const std::string_view rest = path.substr(kRootName.size());
    std::optional<std::vector<Segment>> absolute;
    if (rest.empty()) {
      absolute.emplace();
    } else if (rest.front() == '.') {
      absolute = ParseRelative(rest.substr(1));
      if (absolute && absolute->empty()) absolute.reset();  // "da." is not a path
    } else if (rest.front() == '[') {
      absolute = ParseRelative(rest);
    }
    if (absolute && IsPresent(Lookup(root, *absolute))) return absolute;
  }
  return ParseRelative(path);
}

// Assigns value at segs. The parent must exist and be an object or an array, as for a script assignment.
bool Assign(std::shared_ptr<Json>& doc, const std::vector<Segment>& segs, Json value) {
  if (static_cast<int>(segs.size()) + Depth(value) > kMaxDepth) return false;
  if (!doc) doc = std::make_shared<Json>(nullptr);
  if (segs.empty()) {
    *doc = std::move(value);
    return true;
  }
  Json* parent = Lookup(doc.get(), segs, segs.size() - 1);
  if (parent == nullptr) return false;
  const Segment& last = segs.back();
  if (parent->is_object()) {
    (*parent)[last.key] = std::move(value);
    return true;
  }
  if (parent->is_array()) {
    const auto idx = ArrayIndexOf(last);
    if (!idx || *idx >= kMaxArrayLength) return false;
    while (parent->size() <= *idx) parent->push_back(nullptr);  // holes read as null, as in JSON text
    (*parent)[*idx] = std::move(value);
    return true;
  }
  return false;
}

// Merges source into target (the document's extend rule): an array target gets the source's items (or member
// values) appended; an object target takes each member of the source, merging where both hold an object or
// an array and taking the source's value otherwise.
void Extend(Json& target, const Json& source) {
  if (target.is_array()) {
    if (source.is_array() || source.is_object()) {
      for (const auto& item : source) {
        if (target.size() >= kMaxArrayLength) break;
        target.push_back(item);
      }
    }
    return;
  }
  if (!target.is_object()) return;
  auto mergeMember = [&](const std::string& key, const Json& value) {
    auto it = target.find(key);
    if (it != target.end() && (it->is_object() || it->is_array())) {
      Extend(*it, value);
    } else {
      target[key] = value;
    }
  };
  if (source.is_object()) {
    for (const auto& [key, value] : source.items()) mergeMember(key, value);
  } else if (source.is_array()) {
    for (std::size_t i = 0; i < source.size(); ++i) mergeMember(std::to_string(i), source[i]);
  }
}

const Json* ItemOf(const Json* container, int index) {
  if (container == nullptr) return nullptr;
  return Child(const_cast<Json*>(container), IndexSegment(index));
}

void CollectLeaves(const Json& v, bool recursive, std::vector<std::string>& out) {
  if (!v.is_object() && !v.is_array()) return;
  for (const auto& member : v) {
    if (member.is_object() || member.is_array()) {
      if (recursive) CollectLeaves(member, recursive, out);
    } else if (member.is_string() || member.is_number() || member.is_boolean()) {
      out.push_back(ScriptText(&member));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

JsonObject::JsonObject() : doc_(std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}

bool JsonObject::Parse(std::string_view text, bool /*isLiteral*/) {
  // Every load starts a new document; a Copy made earlier keeps the old one.
  std::optional<Json> parsed = ParseStrict(text);
  if (!parsed || parsed->is_null()) {
    doc_ = std::make_shared<Json>(nullptr);
    return false;
  }
  doc_ = std::make_shared<Json>(std::move(*parsed));
  return true;
}

std::string JsonObject::GetText(std::string_view path, bool asJson) const {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return {};
  const Json* v = Lookup(doc_.get(), *segs);
  return asJson ? JsonText(v) : ScriptText(v);
}

int JsonObject::Count(std::string_view path) const {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return 0;
  const Json* v = Lookup(doc_.get(), *segs);
  if (v == nullptr || !v->is_array()) return 0;
  return static_cast<int>(std::min<std::size_t>(v->size(), std::numeric_limits<int>::max()));
}

JsonObject JsonObject::GetObject(std::string_view path) const {
  JsonObject copy;
  const auto segs = Resolve(doc_.get(), path);
  const Json* v = segs ? Lookup(doc_.get(), *segs) : nullptr;
  copy.doc_ = std::make_shared<Json>(v != nullptr ? *v : Json(nullptr));
  return copy;
}

std::string JsonObject::ToText() const { return GetText({}, true); }

JsonObject JsonObject::Copy() const {
  JsonObject copy;
  copy.doc_ = doc_;
  return copy;
}

bool JsonObject::Clear() {
  if (!doc_) doc_ = std::make_shared<Json>();
  *doc_ = Json::object();
  return true;
}

bool JsonObject::SetValue(std::string_view path, std::string_view value, bool isJson) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  if (!isJson) return Assign(doc_, *segs, Json(ToValidUtf8(value)));

  std::optional<Json> source = ParseStrict(value.empty() ? std::string_view("{}") : value);
  if (!source) return false;
  Json* target = Lookup(doc_.get(), *segs);
  if (target != nullptr && target->is_object()) {
    if (static_cast<int>(segs->size()) + Depth(*source) > kMaxDepth) return false;
    Extend(*target, *source);
    return true;
  }
  return Assign(doc_, *segs, std::move(*source));
}

bool JsonObject::SetRaw(std::string_view path, std::string_view expression) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  std::optional<Json> value = ParseStrict(expression);
  if (!value) return false;
  return Assign(doc_, *segs, std::move(*value));
}

bool JsonObject::Exists(std::string_view path) const {
  const auto segs = Resolve(doc_.get(), path);
  return segs && IsPresent(Lookup(doc_.get(), *segs));
}

int JsonObject::GetType(std::string_view path) const {
  const auto segs = Resolve(doc_.get(), path);
  const Json* v = segs ? Lookup(doc_.get(), *segs) : nullptr;
  if (!IsPresent(v)) return 0;
  switch (v->type()) {
    case Json::value_t::string: return 6;
    case Json::value_t::array: return 5;
    case Json::value_t::object: return 4;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return 2;
    case Json::value_t::boolean: return 1;
    default: return -1;
  }
}

int JsonObject::MemberNames(std::vector<std::string>& out, std::string_view path) const {
  out.clear();
  const auto segs = Resolve(doc_.get(), path);
  const Json* v = segs ? Lookup(doc_.get(), *segs) : nullptr;
  if (v == nullptr || !v->is_object()) return 0;
  for (const auto& [key, value] : v->items()) out.push_back(key);
  return static_cast<int>(out.size());
}

bool JsonObject::AppendItem(std::string_view value, std::string_view path, bool isRaw, bool atFront) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  std::optional<Json> parsed = ItemFromValue(value, isRaw);
  if (!parsed) return false;
  Json item = std::move(*parsed);
  if (static_cast<int>(segs->size()) + 1 + Depth(item) > kMaxDepth) return false;
  Json* target = Lookup(doc_.get(), *segs);
  if (target == nullptr || !target->is_array()) {
    if (!Assign(doc_, *segs, Json::array())) return false;
    target = Lookup(doc_.get(), *segs);
    if (target == nullptr) return false;
  }
  if (target->size() >= kMaxArrayLength) return false;
  if (atFront) {
    target->insert(target->begin(), std::move(item));
  } else {
    target->push_back(std::move(item));
  }
  return true;
}

JsonObject JsonObject::GetItemObject(int index, std::string_view path) const {
  JsonObject copy;
  const auto segs = Resolve(doc_.get(), path);
  const Json* item = segs ? ItemOf(Lookup(doc_.get(), *segs), index) : nullptr;
  copy.doc_ = std::make_shared<Json>(item != nullptr ? *item : Json(nullptr));
  return copy;
}

std::string JsonObject::GetItemText(int index, std::string_view path, bool asJson) const {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return {};
  const Json* item = ItemOf(Lookup(doc_.get(), *segs), index);
  if (asJson) return JsonText(item);
  if (item == nullptr || !item->is_string()) return {};  // only texts have a text form here
  return item->get<std::string>();
}

bool JsonObject::SetItem(int index, std::string_view path, std::string_view value, bool isRaw) {
  auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  std::optional<Json> parsed = ItemFromValue(value, isRaw);
  if (!parsed) return false;
  Json item = std::move(*parsed);
  segs->push_back(IndexSegment(index));
  return Assign(doc_, *segs, std::move(item));
}

bool JsonObject::RemoveItem(int index, std::string_view path) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  Json* v = Lookup(doc_.get(), *segs);
  if (v == nullptr || !v->is_array()) return false;
  // splice(index, 1): a negative index counts from the end; an index past the end removes nothing.
  long long i = index;
  const auto size = static_cast<long long>(v->size());
  if (i < 0) i = std::max(0LL, size + i);
  if (i < size) v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool JsonObject::Delete(std::string_view path) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs || segs->empty()) return false;  // the document itself cannot be deleted
  Json* parent = Lookup(doc_.get(), *segs, segs->size() - 1);
  if (!IsPresent(parent)) return false;
  const Segment& last = segs->back();
  if (parent->is_object()) {
    parent->erase(last.key);
  } else if (parent->is_array()) {
    // Deleting an item leaves a hole; the length stays.
    const auto idx = ArrayIndexOf(last);
    if (idx && *idx < parent->size()) (*parent)[*idx] = nullptr;
  }
  return true;
}

bool JsonObject::SetNumber(std::string_view path, double number) {
  const auto segs = Resolve(doc_.get(), path);
  if (!segs) return false;
  return Assign(doc_, *segs, Json(number));
}

double JsonObject::GetNumber(std::string_view path) const {
  const auto segs = Resolve(doc_.get(), path);
  const Json* v = segs ? Lookup(doc_.get(), *segs) : nullptr;
  if (v == nullptr) return 0.0;
  if (v->is_number()) return AsDouble(*v);
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_string()) {
    // A numeric text reads as its number; anything else as 0.
    std::string_view s = v->get_ref<const std::string&>();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0.0;
    return d;
  }
  return 0.0;
}

std::string JsonObject::GetJsonText(std::string_view path) const { return GetText(path, true); }

int JsonObject::LeafValues(std::vector<std::string>& out, std::string_view path, bool recursive) const {
  out.clear();
  const auto segs = Resolve(doc_.get(), path);
  const Json* v = segs ? Lookup(doc_.get(), *segs) : nullptr;
  if (v != nullptr) CollectLeaves(*v, recursive, out);
  return static_cast<int>(out.size());
}

}  // namespace nubivex
