/*
 * Tests pin how JsonObject loads, reads, writes and prints JSON. Parse replaces the whole document
 * and refuses anything but strict JSON. Reads take a path of dotted members, bracketed indexes and
 * quoted keys, and a miss yields an empty or zero result rather than an error. Numbers print in
 * the script forms that JsNumberText produces. GetObject copies a subtree while Copy shares the
 * document. The shared texts kForms and kPaths feed several tests, so a change to either moves the
 * expected values of each test that loads it.
 */
#include "json/json_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace nubivex {
namespace {

// Builds depth opening brackets and then as many closing ones, so Nested(3) is "[[[]]]", an array
// nested three deep; the depth tests use it around the limit, where 512 loads and 513 is refused.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Records a failed parse as a non-fatal failure that shows the input text, and still returns the
// object, so later checks in the same test run against whatever state the failed load left.
JsonObject Loaded(const std::string& text) {
  JsonObject o;
  EXPECT_TRUE(o.Parse(text)) << text;
  return o;
}

// ------------------------------------------------------------------------------------------------ numbers

TEST(JsNumberText, MatchesScriptForms) {
  // Each case pairs a double with the exact text expected. The boundaries are in the cases: 1e20
  // prints every digit while 1e21 turns to exponent form, and 1e-6 prints as a decimal while 1e-7
  // turns to exponent form. Large integers print their shortest round-trip digits padded with
  // zeros, so 18446744073709551616.0 gives "18446744073709552000". Negative zero prints as "0",
  // and NaN and the infinities are spelled out.
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {21.0, "21"},
      {1e3, "1000"},
      {0.5, "0.5"},
      {-3, "-3"},
      {21.3, "21.3"},
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1.5e-10, "1.5e-10"},
      {-0.0, "0"},
      {0.0, "0"},
      {1.0 / 3.0, "0.3333333333333333"},
      {9007199254740992.0, "9007199254740992"},
      {18446744073709551616.0, "18446744073709552000"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {-1.25e-8, "-1.25e-8"},
      {2.5e25, "2.5e+25"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsNumberText(c.value), c.text) << c.text;
}

// ------------------------------------------------------------------------------------------------ value forms

constexpr const char* kForms = R"({
  "s": "text", "i": 21, "f": 21.0, "e": 1e3, "half": 0.5, "neg": -3, "big": 1e21, "tiny": 1e-7,
  "huge": 123456789012345680000, "nz": -0.0, "u64": 18446744073709551615, "i64": -9223372036854775808,
  "t": true, "fa": false, "n": null, "o": {"a": 1, "b": [true, "x"]},
  "arr": [1, "x", [2, [3]], null, {"k": 1}, true], "empty": [], "es": "",
  "esc": "q\"b\\s/\b\f\n\r\t\u0001\u001f\u007f中\ud83d\ude00"
})";

// Plain text form: numbers go through the script number forms, null and missing paths give "", an
// object gives "[object Object]", and an array joins its items with commas, flattening nested
// arrays and turning null into an empty item. "u64" and "i64" read back rounded, which shows that
// numbers are held as doubles. Escapes are decoded into raw UTF-8, and the surrogate pair becomes
// one four-byte sequence. The empty path reads the root.
TEST(JsonValueForms, GetText) {
  const JsonObject o = Loaded(kForms);
  struct Case {
    const char* path;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"s", "text"},
      {"i", "21"},
      {"f", "21"},
      {"e", "1000"},
      {"half", "0.5"},
      {"neg", "-3"},
      {"big", "1e+21"},
      {"tiny", "1e-7"},
      {"huge", "123456789012345680000"},
      {"nz", "0"},
      {"u64", "18446744073709552000"},
      {"i64", "-9223372036854776000"},
      {"t", "true"},
      {"fa", "false"},
      {"n", ""},
      {"o", "[object Object]"},
      {"arr", "1,x,2,3,,[object Object],true"},
      {"empty", ""},
      {"es", ""},
      {"esc", "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f中\xF0\x9F\x98\x80"},
      {"missing", ""},
      {"o.missing.deeper", ""},
      {"", "[object Object]"},
  };
  for (const Case& c : cases) EXPECT_EQ(o.GetText(c.path), c.text) << c.path;
}

TEST(JsonValueForms, GetTextAsJson) {
  const JsonObject o = Loaded(kForms);
  struct Case {
    const char* path;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"s", "\"text\""},
      {"f", "21"},
      {"e", "1000"},
      {"nz", "0"},
      {"t", "true"},
      {"n", "null"},
      {"o", "{\"a\":1,\"b\":[true,\"x\"]}"},
      {"arr", "[1,\"x\",[2,[3]],null,{\"k\":1},true]"},
      {"empty", "[]"},
      {"es", "\"\""},
      {"esc", "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f中\xF0\x9F\x98\x80\""},
      {"missing", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(o.GetText(c.path, true), c.json) << c.path;
    EXPECT_EQ(o.GetJsonText(c.path), c.json) << c.path;
  }
}

TEST(JsonValueForms, ToTextIsCompactInDocumentOrder) {
  const JsonObject o = Loaded(R"( { "z": 1, "a": [ 1.50, {"y": "v", "b": null} ], "m": "\u4e2d" } )");
  EXPECT_EQ(o.ToText(), "{\"z\":1,\"a\":[1.5,{\"y\":\"v\",\"b\":null}],\"m\":\"中\"}");
}

// A repeated key keeps the position of its first appearance but takes the value of its last, so
// the "a" entries 1 and 3 give {"a":3,"b":2}.
TEST(JsonValueForms, DuplicateMembersKeepTheLastValueAtTheFirstPlace) {
  const JsonObject o = Loaded(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(o.ToText(), "{\"a\":3,\"b\":2}");
}

// A string, a number or false may stand as the whole document, but a bare null root is refused, as
// the failure list below shows.
TEST(JsonValueForms, ScalarRoots) {
  EXPECT_EQ(Loaded("\"abc\"").GetText(), "abc");
  EXPECT_EQ(Loaded(" 42 ").GetText(), "42");
  EXPECT_EQ(Loaded("false").GetText(), "false");
  EXPECT_EQ(Loaded("2.50").ToText(), "2.5");
}

// ------------------------------------------------------------------------------------------------ paths

constexpr const char* kPaths = R"({
  "a": {"b": [{"c": "deep"}, {"c": "deeper"}]},
  "odd key": "odd", "x.y": "dotted", "it's": "quoted", "date": "12月12日", "da": "member da", "0": "zero key",
  "城市": "北京"
})";

// Brackets take an index with spaces around it, or a single- or double-quoted key in which \'
// escapes a quote. An index on an object names the member spelled by its digits. A path beginning
// with "da" is first tried as absolute from the root, and only if nothing is found there is it
// read as a relative member. Malformed paths, including empty segments and unclosed or non-numeric
// brackets, all read as "".
TEST(JsonPaths, Resolve) {
  const JsonObject o = Loaded(kPaths);
  struct Case {
    const char* path;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a.b[1].c", "deeper"},
      {"a.b[0].c", "deep"},
      {"a.b[ 1 ].c", "deeper"},
      {"a.b[0]", "[object Object]"},
      {"a.b[2].c", ""},
      {"a.b[-1].c", ""},
      {"['odd key']", "odd"},
      {"[\"odd key\"]", "odd"},
      {"['x.y']", "dotted"},
      {"['it\\'s']", "quoted"},
      {"a['b'][1]['c']", "deeper"},
      {"城市", "北京"},
      {"date", "12月12日"},  // starts with the root's name but is a member
      {"[0]", "zero key"},     // an index on an object names the member "0"
      {"da.date", "12月12日"}, // an absolute path that resolves
      {"da['odd key']", "odd"},
      {"da.nosuch", ""},       // not absolute (nothing there), and the relative member "da" is a text
      {"da", "[object Object]"},
      {"a..b", ""},
      {"a.", ""},
      {".a", ""},
      {"a[", ""},
      {"a[x]", ""},
      {"a]b", ""},
      {"a.b[0", ""},
      {"['unclosed]", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(o.GetText(c.path), c.text) << c.path;
}

// The root prefix "da" and bracketed indexes work on a root array too, while a member name on an
// array root finds nothing.
TEST(JsonPaths, RootArray) {
  const JsonObject o = Loaded(R"([{"ref":"a"},{"ref":"b"}])");
  EXPECT_EQ(o.Count(), 2);
  EXPECT_EQ(o.GetText("[0].ref"), "a");
  EXPECT_EQ(o.GetText("[1].ref"), "b");
  EXPECT_EQ(o.GetText("[2].ref"), "");
  EXPECT_EQ(o.GetText("da[1].ref"), "b");
  EXPECT_EQ(o.GetText("ref"), "");
}

// Only arrays have a count: objects, scalars, missing paths and the root object all give 0, while
// an empty path on a root array counts its items.
TEST(JsonPaths, Count) {
  const JsonObject o = Loaded(R"({"three":[1,2,3],"obj":{"a":1},"s":"abc","n":3,"nested":{"l":[[],[]]}})");
  EXPECT_EQ(o.Count(), 0);  // root object
  EXPECT_EQ(o.Count("three"), 3);
  EXPECT_EQ(o.Count("obj"), 0);
  EXPECT_EQ(o.Count("s"), 0);
  EXPECT_EQ(o.Count("n"), 0);
  EXPECT_EQ(o.Count("missing"), 0);
  EXPECT_EQ(o.Count("nested.l"), 2);
  EXPECT_EQ(o.Count("nested.l[0]"), 0);
  EXPECT_EQ(Loaded("[1,2,3]").Count(""), 3);
}

// ------------------------------------------------------------------------------------------------ failures

TEST(JsonParse, RefusesEverythingButStrictJson) {
  // Refused inputs include empty or blank text, HTML, truncated documents, JSONP and script
  // wrappers, single-quoted or unquoted keys, trailing commas or text, comments, NaN, undefined, a
  // bare null, bytes that are not UTF-8, nesting one past 512, and very deep unclosed input.
  const std::vector<std::string> bad = {
      "",
      "   \r\n\t",
      "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>",
      "{\"a\":1",
      "{\"a\":[1,2,{\"b\":",
      "alert(1)",
      "success_jsonpCallback([{\"ref\":\"101010100~beijing\"}])",
      "var dataSK={\"temp\":\"3\"}",
      "{'a':1}",
      "{a:1}",
      "[1,]",
      "{\"a\":1} trailing",
      "{\"a\":1};",
      "// comment\n{}",
      "NaN",
      "undefined",
      "null",
      "(function(){return {}})()",
      "{\"s\":\"\xff\xfe\"}",  // not UTF-8
      Nested(513),
      Nested(100000),
      std::string(200000, '{'),
  };
  // Both values of the second Parse argument are tried. After a failed load every reader gives
  // empty or zero, ToText gives "" rather than the "{}" of a fresh object, and Exists("") is
  // false, so a failed load is a distinct empty state.
  for (const std::string& text : bad) {
    for (bool literal : {false, true}) {
      JsonObject o;
      EXPECT_FALSE(o.Parse(text, literal)) << text.substr(0, 80);
      EXPECT_EQ(o.GetText(), "");
      EXPECT_EQ(o.GetText("a"), "");
      EXPECT_EQ(o.GetText("", true), "");
      EXPECT_EQ(o.Count(), 0);
      EXPECT_EQ(o.ToText(), "");
      EXPECT_FALSE(o.Exists(""));
      EXPECT_EQ(o.GetType(""), 0);
      EXPECT_EQ(o.GetNumber(""), 0.0);
      EXPECT_EQ(o.GetObject("a").ToText(), "");
    }
  }
}

TEST(JsonParse, WhiteSpaceAroundAndDepthLimit) {
  JsonObject o;
  EXPECT_TRUE(o.Parse(" \r\n\t{\"a\":1}\r\n "));
  EXPECT_EQ(o.GetText("a"), "1");
  // 512 levels load, and the root array holds one item, so its count is 1.
  EXPECT_TRUE(o.Parse(Nested(512)));
  EXPECT_EQ(o.Count(), 1);
  // Brackets inside strings do not count towards the depth.
  EXPECT_TRUE(o.Parse("{\"s\":\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"}"));
  // The string holds 5000 '[' characters, one '"' from the \" escape and 5000 '{' characters,
  // which is 10001 bytes, and none of them counts as nesting.
  EXPECT_EQ(o.GetText("s").size(), 10001u);
}

// A failed load drops the earlier document instead of keeping it, and a later successful load
// shows nothing of either earlier text.
TEST(JsonParse, ReloadingReplacesTheDocument) {
  JsonObject o;
  EXPECT_TRUE(o.Parse(R"({"a":"1"})"));
  EXPECT_FALSE(o.Parse("<html>"));
  EXPECT_EQ(o.GetText("a"), "");  // nothing of the earlier document survives a failed load
  EXPECT_TRUE(o.Parse(R"({"b":"2"})"));
  EXPECT_EQ(o.GetText("a"), "");
  EXPECT_EQ(o.GetText("b"), "2");
}

// ------------------------------------------------------------------------------------------------ callers' cases

TEST(JsonCallers, CurrentConditions) {
  // A number stored as text comes back unchanged ("21.3"), while the number 21.0 prints as "21"
  // and 1e3 as "1000".
  const JsonObject o = Loaded(R"({"aqi":"35","temp":"21.3","n":21.0,"m":1e3,"w":{"a":"b"}})");
  EXPECT_EQ(o.GetText("aqi"), "35");
  EXPECT_EQ(o.GetText("temp"), "21.3");
  EXPECT_EQ(o.GetText("nothing"), "");
  EXPECT_EQ(o.GetText("n"), "21");
  EXPECT_EQ(o.GetText("m"), "1000");
  EXPECT_EQ(o.GetText("w"), "[object Object]");
  EXPECT_EQ(o.GetText("w", true), "{\"a\":\"b\"}");
}

// Reads a fixture below the NUBIVEX_FIXTURES directory as raw bytes. A file that cannot be opened
// yields "", which the callers' checks on find then stop.
std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(NUBIVEX_FIXTURES) + "/" + relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The alarm JSON runs from the first '{' after "alarmDZ" to the last '}' in the file. GetObject
// gives a standalone object whose ToText equals the JSON form of the same path, and reloading that
// text makes the alarm array the root. GetObject on a missing member gives an object whose ToText
// is "", and Parse refuses that text.
TEST(JsonCallers, AlarmListThroughGetObjectAndReparse) {
  const std::string file = ReadFixture("service/data/dingzhi/101280101.html");
  const std::size_t alarm = file.find("alarmDZ");
  ASSERT_NE(alarm, std::string::npos);
  const std::size_t start = file.find('{', alarm);
  const std::size_t end = file.rfind('}');
  ASSERT_NE(start, std::string::npos);
  const std::string alarmJson = file.substr(start, end - start + 1);

  JsonObject o;
  ASSERT_TRUE(o.Parse(alarmJson));
  const std::string wJson = o.GetText("w", true);
  JsonObject w = o.GetObject("w");
  const std::string text = w.ToText();
  EXPECT_EQ(text, wJson);
  EXPECT_EQ(text.front(), '[');

  ASSERT_TRUE(o.Parse(text));  // the same object again, the alarm array now the root
  ASSERT_EQ(o.Count(), 3);
  EXPECT_EQ(o.GetText("[0].w5"), "暴雨");
  EXPECT_EQ(o.GetText("[1].w7"), "橙色");
  EXPECT_EQ(o.GetText("[2].w5"), "雷电");
  EXPECT_EQ(o.GetText("[3].w5"), "");
  EXPECT_NE(o.GetText("[0].w9").find("50毫米"), std::string::npos);

  JsonObject none = Loaded(R"({"x":1})").GetObject("w");
  EXPECT_EQ(none.ToText(), "");
  EXPECT_FALSE(none.Parse(none.ToText()));
  EXPECT_EQ(none.Count(), 0);
}

// The JSON is the text between the first '(' and the last ')'; the whole file, wrapper included,
// must be refused.
TEST(JsonCallers, CitySearchResults) {
  std::string file = ReadFixture("service/search/北京.txt");
  const std::size_t open = file.find('(');
  const std::size_t close = file.rfind(')');
  ASSERT_NE(open, std::string::npos);
  JsonObject o;
  EXPECT_FALSE(o.Parse(file));  // the JSONP wrapper itself is not JSON
  ASSERT_TRUE(o.Parse(file.substr(open + 1, close - open - 1)));
  ASSERT_EQ(o.Count(), 5);
  EXPECT_EQ(o.GetText("[0].ref").substr(0, 9), "101010100");
  EXPECT_EQ(o.GetText("[5].ref"), "");
}

// SetValue stores the text as given. ToText doubles each backslash as JSON requires, and parsing
// that output gives back single backslashes.
TEST(JsonCallers, BackslashStoredWithSetValueComesBackSingle) {
  JsonObject o;
  ASSERT_TRUE(o.SetValue("p", "C:\\dir\\file"));
  EXPECT_EQ(o.GetText("p"), "C:\\dir\\file");
  // The JSON text escapes it as JSON must, and reads back to the same single backslashes.
  EXPECT_EQ(o.ToText(), "{\"p\":\"C:\\\\dir\\\\file\"}");
  JsonObject again;
  ASSERT_TRUE(again.Parse(o.ToText()));
  EXPECT_EQ(again.GetText("p"), "C:\\dir\\file");
  // A U+2400 in the data stays what it is.
  ASSERT_TRUE(o.SetValue("sym", "a\xE2\x90\x80z"));
  EXPECT_EQ(o.GetText("sym"), "a\xE2\x90\x80z");
}

// ------------------------------------------------------------------------------------------------ operations

TEST(JsonOperations, FreshObjectAndClear) {
  JsonObject o;
  EXPECT_EQ(o.ToText(), "{}");
  EXPECT_TRUE(o.Exists(""));
  EXPECT_EQ(o.GetType(""), 4);
  ASSERT_TRUE(o.Parse("[1,2]"));
  EXPECT_TRUE(o.Clear());
  EXPECT_EQ(o.ToText(), "{}");
  EXPECT_FALSE(o.Parse("bad"));
  EXPECT_TRUE(o.Clear());
  EXPECT_EQ(o.ToText(), "{}");
}

// SetValue stores text even when it looks numeric, so "12" has type 6. It needs the parent path to
// exist and be an object, it refuses a malformed path, and it leaves the document untouched when
// it fails. The empty path replaces the root with a text.
TEST(JsonOperations, SetValueText) {
  JsonObject o;
  EXPECT_TRUE(o.SetValue("s", "it's \"q\"\r\n\\"));
  EXPECT_EQ(o.GetText("s"), "it's \"q\"\r\n\\");
  EXPECT_EQ(o.ToText(), "{\"s\":\"it's \\\"q\\\"\\r\\n\\\\\"}");
  EXPECT_TRUE(o.SetValue("s", "replaced"));
  EXPECT_TRUE(o.SetValue("n", "12"));
  EXPECT_EQ(o.GetType("n"), 6);  // stored as a text
  EXPECT_FALSE(o.SetValue("no.such", "x"));  // parent missing
  EXPECT_FALSE(o.SetValue("s.x", "x"));      // parent is a text
  EXPECT_FALSE(o.SetValue("a..b", "x"));
  EXPECT_EQ(o.ToText(), "{\"s\":\"replaced\",\"n\":\"12\"}");
  EXPECT_TRUE(o.SetValue("", "root text"));
  EXPECT_EQ(o.ToText(), "\"root text\"");
}

// With the JSON flag set, an object written onto an object merges into it. Nested objects merge
// member by member, arrays are concatenated ([1] with [2,3] gives [1,2,3]), scalars are replaced,
// and null is replaced by the new object. A target that is not an object is replaced outright.
// Empty text counts as {}, and invalid JSON is refused with no change to the document.
TEST(JsonOperations, SetValueJsonAssignsOrMerges) {
  JsonObject o = Loaded(R"({"o":{"a":"x","b":{"c":1,"d":2},"arr":[1],"n":5,"t":true,"z":null},"s":"t"})");
  EXPECT_TRUE(o.SetValue("o", R"({"a":"y","b":{"c":9,"e":3},"arr":[2,3],"n":6,"t":false,"z":{"q":1},"new":[]})",
                         true));
  EXPECT_EQ(o.GetText("o", true),
            R"({"a":"y","b":{"c":9,"d":2,"e":3},"arr":[1,2,3],"n":6,"t":false,"z":{"q":1},"new":[]})");
  EXPECT_TRUE(o.SetValue("s", R"({"k":1})", true));  // not an object: replaced
  EXPECT_EQ(o.GetText("s", true), R"({"k":1})");
  EXPECT_TRUE(o.SetValue("fresh", "", true));  // empty counts as {}
  EXPECT_EQ(o.GetText("fresh", true), "{}");
  EXPECT_TRUE(o.SetValue("fresh", "", true));  // merging {} changes nothing
  EXPECT_EQ(o.GetText("fresh", true), "{}");
  EXPECT_TRUE(o.SetValue("num", "2.50", true));
  EXPECT_EQ(o.GetType("num"), 2);
  EXPECT_EQ(o.GetText("num"), "2.5");

  const std::string before = o.ToText();
  EXPECT_FALSE(o.SetValue("o", "{broken", true));
  EXPECT_FALSE(o.SetValue("x", "alert(1)", true));
  EXPECT_EQ(o.ToText(), before);
}

// SetRaw writes a parsed JSON value. An indexed path replaces that one item, text that is not JSON
// is refused without creating the member, and the empty path replaces the root.
TEST(JsonOperations, SetRaw) {
  JsonObject o;
  EXPECT_TRUE(o.SetRaw("x", R"([1,"2",{"k":null}])"));
  EXPECT_EQ(o.ToText(), R"({"x":[1,"2",{"k":null}]})");
  EXPECT_TRUE(o.SetRaw("x[1]", "true"));
  EXPECT_EQ(o.GetText("x"), "1,true,[object Object]");
  EXPECT_FALSE(o.SetRaw("y", "alert(1)"));
  EXPECT_FALSE(o.SetRaw("y", "new Date()"));
  EXPECT_FALSE(o.Exists("y"));
  EXPECT_TRUE(o.SetRaw("", "[7]"));
  EXPECT_EQ(o.ToText(), "[7]");
}

// Exists is false for a member holding null even though the member is present, and true for empty
// text, empty containers, 0 and false. GetType gives 0 for null and for missing paths.
TEST(JsonOperations, ExistsAndGetType) {
  const JsonObject o = Loaded(R"({"s":"","a":[],"o":{},"n":0,"b":false,"z":null})");
  struct Case {
    const char* path;
    bool exists;
    int type;
  };
  const std::vector<Case> cases = {
      {"s", true, 6}, {"a", true, 5}, {"o", true, 4}, {"n", true, 2},
      {"b", true, 1}, {"z", false, 0}, {"missing", false, 0}, {"", true, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(o.Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(o.GetType(c.path), c.type) << c.path;
  }
}

// The output vector is emptied before it is filled, so "stale" disappears. Names come in document
// order, and an array or a missing path gives 0 names.
TEST(JsonOperations, MemberNames) {
  const JsonObject o = Loaded(R"({"z":1,"a":{"y":1,"x":2},"arr":[1]})");
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(o.MemberNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "arr"}));
  EXPECT_EQ(o.MemberNames(names, "a"), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(o.MemberNames(names, "arr"), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(o.MemberNames(names, "missing"), 0);
}

// AppendItem creates the array when it is missing, and it turns a non-array into a new array
// holding only the new item. With the JSON flag the value is parsed, so "2.0" becomes the number
// 2, and with the fourth argument set the item goes to the front. A missing parent path fails.
TEST(JsonOperations, AppendItem) {
  JsonObject o;
  EXPECT_TRUE(o.AppendItem("1", "list"));  // creates the array; the value is a text
  EXPECT_TRUE(o.AppendItem(R"({"a":1})", "list", true));
  EXPECT_TRUE(o.AppendItem("first", "list", false, true));
  EXPECT_TRUE(o.AppendItem("2.0", "list", true));
  EXPECT_EQ(o.GetText("list", true), R"(["first","1",{"a":1},2])");
  EXPECT_FALSE(o.AppendItem("alert(1)", "list", true));
  EXPECT_EQ(o.Count("list"), 4);
  EXPECT_TRUE(o.SetValue("s", "text"));
  EXPECT_TRUE(o.AppendItem("x", "s"));  // a non-array becomes a new array
  EXPECT_EQ(o.GetText("s", true), R"(["x"])");
  EXPECT_FALSE(o.AppendItem("x", "no.such"));

  JsonObject root = Loaded("[1]");
  EXPECT_TRUE(root.AppendItem("2", "", true));
  EXPECT_EQ(root.ToText(), "[1,2]");
}

// Without the JSON flag only text items are returned. An index on an object names the member
// spelled by its digits. GetItemObject returns a copy only for an object item, and gives an empty
// object for null or out-of-range items.
TEST(JsonOperations, ItemsByIndex) {
  JsonObject o = Loaded(R"({"arr":["x",5,{"k":"v"},null],"obj":{"1":"one"}})");
  EXPECT_EQ(o.GetItemText(0, "arr"), "x");
  EXPECT_EQ(o.GetItemText(1, "arr"), "");  // text items only
  EXPECT_EQ(o.GetItemText(1, "arr", true), "5");
  EXPECT_EQ(o.GetItemText(0, "arr", true), "\"x\"");
  EXPECT_EQ(o.GetItemText(3, "arr", true), "null");
  EXPECT_EQ(o.GetItemText(9, "arr", true), "");
  EXPECT_EQ(o.GetItemText(-1, "arr"), "");
  EXPECT_EQ(o.GetItemText(1, "obj"), "one");

  JsonObject item = o.GetItemObject(2, "arr");
  EXPECT_EQ(item.ToText(), R"({"k":"v"})");
  EXPECT_EQ(item.GetText("k"), "v");
  JsonObject none = o.GetItemObject(7, "arr");
  EXPECT_EQ(none.ToText(), "");
  EXPECT_EQ(none.GetText("k"), "");
  EXPECT_EQ(o.GetItemObject(3, "arr").ToText(), "");

  // SetItem past the end fills the gap with null. On an object it sets the member named by the
  // index. It fails on a missing path, a negative index, invalid JSON, or an index as large as
  // 2000000.
  EXPECT_TRUE(o.SetItem(1, "arr", "six"));
  EXPECT_TRUE(o.SetItem(2, "arr", "[1]", true));
  EXPECT_TRUE(o.SetItem(5, "arr", "end"));  // past the end: the gap reads as null
  EXPECT_EQ(o.GetText("arr", true), R"(["x","six",[1],null,null,"end"])");
  EXPECT_TRUE(o.SetItem(2, "obj", "two"));
  EXPECT_EQ(o.GetText("obj", true), R"({"1":"one","2":"two"})");
  EXPECT_FALSE(o.SetItem(0, "missing", "x"));
  EXPECT_FALSE(o.SetItem(-1, "arr", "x"));
  EXPECT_FALSE(o.SetItem(0, "arr", "{bad", true));
  EXPECT_FALSE(o.SetItem(2000000, "arr", "too far"));
}

// A negative index counts back from the end, an index past the end succeeds without removing
// anything, and only arrays accept RemoveItem.
TEST(JsonOperations, RemoveItemAndDelete) {
  JsonObject o = Loaded(R"({"arr":[0,1,2,3],"o":{"a":1,"b":2},"s":"t"})");
  EXPECT_TRUE(o.RemoveItem(1, "arr"));
  EXPECT_EQ(o.GetText("arr"), "0,2,3");
  EXPECT_TRUE(o.RemoveItem(-1, "arr"));  // from the end
  EXPECT_EQ(o.GetText("arr"), "0,2");
  EXPECT_TRUE(o.RemoveItem(10, "arr"));  // nothing there: nothing removed
  EXPECT_EQ(o.GetText("arr"), "0,2");
  EXPECT_FALSE(o.RemoveItem(0, "o"));
  EXPECT_FALSE(o.RemoveItem(0, "missing"));

  // Delete succeeds for a missing member of a parent that exists, fails for a missing parent or
  // for the root, and on an array item leaves a null in its place, so the count stays 2.
  EXPECT_TRUE(o.Delete("o.a"));
  EXPECT_EQ(o.GetText("o", true), R"({"b":2})");
  EXPECT_TRUE(o.Delete("o.nothing"));
  EXPECT_FALSE(o.Delete("no.such"));
  EXPECT_FALSE(o.Delete(""));
  EXPECT_TRUE(o.Delete("arr[0]"));  // leaves a hole
  EXPECT_EQ(o.GetText("arr", true), "[null,2]");
  EXPECT_EQ(o.Count("arr"), 2);
  EXPECT_TRUE(o.Delete("s"));
  EXPECT_EQ(o.ToText(), R"({"arr":[null,2],"o":{"b":2}})");
}

// GetNumber reads numeric text even with spaces around it, gives 1 for true, and gives 0 for text
// that is not a number or for a missing path. A stored NaN reads as "NaN" in text form but as null
// in JSON, so the whole document still loads again.
TEST(JsonOperations, Numbers) {
  JsonObject o = Loaded(R"({"t":"21.3","w":"abc","b":true,"i":7,"pad":" 4 "})");
  EXPECT_TRUE(o.SetNumber("n", 21.5));
  EXPECT_EQ(o.GetText("n"), "21.5");
  EXPECT_EQ(o.GetNumber("n"), 21.5);
  EXPECT_TRUE(o.SetNumber("whole", 3.0));
  EXPECT_EQ(o.GetText("whole", true), "3");
  EXPECT_EQ(o.GetNumber("t"), 21.3);
  EXPECT_EQ(o.GetNumber("w"), 0.0);
  EXPECT_EQ(o.GetNumber("b"), 1.0);
  EXPECT_EQ(o.GetNumber("i"), 7.0);
  EXPECT_EQ(o.GetNumber("pad"), 4.0);
  EXPECT_EQ(o.GetNumber("missing"), 0.0);
  EXPECT_TRUE(o.SetNumber("nan", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(o.GetText("nan"), "NaN");
  EXPECT_EQ(o.GetText("nan", true), "null");
  EXPECT_FALSE(o.SetNumber("no.such", 1));
  JsonObject back;
  EXPECT_TRUE(back.Parse(o.ToText()));
}

// Leaves are collected depth first in document order. Null leaves are skipped, arrays are
// flattened, and an empty string is kept as a leaf. With false as the third argument only the
// root's direct scalar members count, giving 4. A path to a scalar or a missing path gives 0 and
// leaves the vector empty.
TEST(JsonOperations, LeafValues) {
  const JsonObject o = Loaded(R"({"a":"x","b":2.50,"c":true,"d":null,"e":{"f":"y","g":[1,"z",[""]]},"h":"w"})");
  std::vector<std::string> leaves = {"stale"};
  EXPECT_EQ(o.LeafValues(leaves), 8);
  EXPECT_EQ(leaves, (std::vector<std::string>{"x", "2.5", "true", "y", "1", "z", "", "w"}));
  EXPECT_EQ(o.LeafValues(leaves, "", false), 4);
  EXPECT_EQ(leaves, (std::vector<std::string>{"x", "2.5", "true", "w"}));
  EXPECT_EQ(o.LeafValues(leaves, "e.g"), 3);
  EXPECT_EQ(o.LeafValues(leaves, "a"), 0);
  EXPECT_EQ(o.LeafValues(leaves, "missing"), 0);
  EXPECT_TRUE(leaves.empty());
}

// Copy shares one document, so a write through either object is seen by both. GetObject makes an
// independent deep copy that is unaffected by later writes to the source, and writes to it do not
// reach the source.
TEST(JsonOperations, CopySharesGetObjectCopiesDeep) {
  JsonObject a = Loaded(R"({"w":{"k":"v"}})");
  JsonObject shared = a.Copy();
  JsonObject deep = a.GetObject("w");
  EXPECT_TRUE(shared.SetValue("added", "1"));
  EXPECT_EQ(a.GetText("added"), "1");
  EXPECT_TRUE(deep.SetValue("k", "changed"));
  EXPECT_EQ(a.GetText("w.k"), "v");
  EXPECT_TRUE(a.SetValue("w.k", "again"));
  EXPECT_EQ(deep.GetText("k"), "changed");

  // A new load gives the loading object a new document; the copy keeps the old one.
  EXPECT_TRUE(a.Parse("[1]"));
  EXPECT_EQ(shared.GetText("added"), "1");
  EXPECT_EQ(a.GetText("added"), "");
}

// The depth limit counts the path as well. The root object is one level, so Nested(512) under "a"
// would make 513 and is refused, while Nested(511) fits. Appending Nested(511) into the array "a"
// would reach 513 and is refused, and the document that results still loads.
TEST(JsonOperations, DepthLimitHoldsForWrites) {
  JsonObject o;
  EXPECT_TRUE(o.SetRaw("", Nested(512)));
  EXPECT_TRUE(o.Clear());
  EXPECT_FALSE(o.SetRaw("a", Nested(512)));
  EXPECT_TRUE(o.SetRaw("a", Nested(511)));
  EXPECT_FALSE(o.AppendItem(Nested(511), "a", true));
  EXPECT_FALSE(o.SetValue("b", Nested(512), true));
  EXPECT_TRUE(Loaded(o.ToText()).Exists("a"));
}

// Printing must be a fixed point after one pass: the text printed from a reloaded document equals
// the first printout, including exponent numbers, empty keys, a NUL escape and U+2028, U+2029 and
// U+FEFF.
TEST(JsonOperations, ToTextRoundTrips) {
  const std::vector<std::string> docs = {
      kForms, kPaths, "[]", "{}", "\"\\u0000\"", "[1e308,-1e-308,0.1,123456789012345678901234567890]",
      R"({"":{"":[""]}})", "[\"\\u2028\\u2029\\ufeff\"]",
  };
  for (const std::string& text : docs) {
    JsonObject first = Loaded(text);
    const std::string once = first.ToText();
    JsonObject second;
    ASSERT_TRUE(second.Parse(once)) << once;
    EXPECT_EQ(second.ToText(), once);
  }
}

}  // namespace
}  // namespace nubivex
