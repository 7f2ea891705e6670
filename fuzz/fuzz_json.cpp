// JSON documents from outside: a load either fails cleanly or gives a document whose JSON text loads again to
// the same text; reads and writes by arbitrary paths never crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "json/json_object.h"
#include "fuzz_check.h"

using namespace nubivex;

namespace {

void CheckRoundTrip(const JsonObject& o) {
  const std::string text = o.ToText();
  if (text.empty()) return;  // no document
  JsonObject again;
  Check(again.Parse(text) || text == "null");
  if (text != "null") Check(again.ToText() == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = in.ConsumeRandomLengthString(32);
  const std::string value = in.ConsumeRandomLengthString(64);
  const int index = in.ConsumeIntegralInRange<int>(-3, 8);
  const std::string text = in.ConsumeRemainingBytesAsString();

  JsonObject o;
  const bool loaded = o.Parse(text);
  for (const char* p : {"", "a", "[0]", "w", "w[0].w9", "[1].ref", "date", "da"}) {
    (void)o.GetText(p);
    (void)o.GetText(p, true);
    (void)o.Count(p);
  }
  (void)o.GetText(path);
  (void)o.GetText(path, true);
  (void)o.Count(path);
  (void)o.GetType(path);
  (void)o.Exists(path);
  (void)o.GetNumber(path);
  std::vector<std::string> list;
  (void)o.MemberNames(list, path);
  (void)o.LeafValues(list, path, true);
  (void)o.GetItemText(index, path);
  if (loaded) Check(!o.ToText().empty());
  CheckRoundTrip(o);
  CheckRoundTrip(o.GetObject(path));
  CheckRoundTrip(o.GetItemObject(index, path));

  // Writes through the same path, each leaving a document that still round-trips.
  o.SetValue(path, value);
  CheckRoundTrip(o);
  o.SetValue(path, value, true);
  CheckRoundTrip(o);
  o.SetRaw(path, value);
  CheckRoundTrip(o);
  o.AppendItem(value, path, index & 1, index & 2);
  CheckRoundTrip(o);
  o.SetItem(index, path, value, index & 1);
  CheckRoundTrip(o);
  o.RemoveItem(index, path);
  o.Delete(path);
  o.SetNumber(path, static_cast<double>(index) / 3.0);
  CheckRoundTrip(o);
  return 0;
}
