#pragma once
// A small JSON reader for the peer tool's output: enough for the corpus comparison, not a
// general library.
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonMember;

struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Null;
  bool boolean = false;
  std::string text;  // the number as written, or the decoded string
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in document order

  const JsonValue* find(const std::string& key) const;
  double number() const;
  bool isInteger() const;  // a number written without fraction or exponent
};

struct JsonMember {
  std::string first;  // the key
  JsonValue second;
};

// Parses text; false (with a message in error) when it is not JSON.
bool parseJson(const std::string& text, JsonValue* out, std::string* error);

// Base64 as the peer writes stream data.
std::string decodeBase64(const std::string& text);
