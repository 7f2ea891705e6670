#pragma once
// One JSON document, read and written by path ("", "a.b", "[0].ref", "w[2]", "['odd key']"). The document is
// held natively and parsed strictly: downloaded text is never run as code. Values come back in the same text
// forms a browser's script engine would give (numbers in shortest form, objects as "[object Object]").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nubivex {

// A number as a script engine writes it (Number.prototype.toString): 21 for 21.0, 1000 for 1e3, 1e+21, 1e-7.
std::string JsNumberText(double x);

class JsonObject {
 public:
  JsonObject();  // an empty object document

  // Loads a JSON text (white space around it allowed). On failure no document remains: reads give "" and 0.
  bool Parse(std::string_view text, bool isLiteral = false);
  std::string GetText(std::string_view path = {}, bool asJson = false) const;
  int Count(std::string_view path = {}) const;
  JsonObject GetObject(std::string_view path = {}) const;  // deep copy of the value at path
  std::string ToText() const;                                // compact JSON of the whole document
  JsonObject Copy() const;                                   // shares the same document

  // The rest of the operation table (see json_object.cpp).
  bool Clear();
  bool SetValue(std::string_view path, std::string_view value, bool isJson = false);
  bool SetRaw(std::string_view path, std::string_view expression);
  bool Exists(std::string_view path) const;
  int GetType(std::string_view path) const;  // 0 null/missing, 6 string, 5 array, 4 object, 2 number, 1 bool
  int MemberNames(std::vector<std::string>& out, std::string_view path = {}) const;
  bool AppendItem(std::string_view value, std::string_view path, bool isRaw = false, bool atFront = false);
  JsonObject GetItemObject(int index, std::string_view path = {}) const;
  std::string GetItemText(int index, std::string_view path = {}, bool asJson = false) const;
  bool SetItem(int index, std::string_view path, std::string_view value, bool isRaw = false);
  bool RemoveItem(int index, std::string_view path = {});
  bool Delete(std::string_view path);
  bool SetNumber(std::string_view path, double number);
  double GetNumber(std::string_view path) const;
  std::string GetJsonText(std::string_view path = {}) const;
  int LeafValues(std::vector<std::string>& out, std::string_view path = {}, bool recursive = true) const;

 private:
  std::shared_ptr<nlohmann::ordered_json> doc_;  // null: no document (failed parse)
};

}  // namespace nubivex
