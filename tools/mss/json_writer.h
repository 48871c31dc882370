#pragma once
// A small JSON writer for the tool's --json output: objects and arrays built
// in order, strings escaped (control characters, C1 included, as \u00XX, and
// bytes that are not UTF-8 as \u00XX of their value), so the output is one
// valid UTF-8 JSON document.

#include <cstdint>
#include <string>
#include <string_view>

std::string JsonString(std::string_view utf8);

// Under --json a failed command still prints one document, so that a script
// reads every outcome the same way: {"command", "status", "error" (the first
// line of `failure`), "messages" (each of its lines)}.
std::string ErrorJson(const std::string& command, int status, const std::string& failure);

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view utf8);
  JsonWriter& Number(std::int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // The document, ending in a line feed.
  std::string Text() const { return out_ + "\n"; }

 private:
  void Separate();
  std::string out_;
  bool need_comma_ = false;
};
