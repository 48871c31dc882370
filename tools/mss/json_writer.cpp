/*
 * Escapes strings for JSON and builds documents left to right in one string. JsonWriter keeps one
 * flag, need_comma_, which says whether the next key or value needs a comma first. Openers and
 * keys clear the flag, and values and closers set it, so callers chain calls without handling
 * separators. ErrorJson uses the writer to wrap a failure message.
 */
#include "tools/mss/json_writer.h"

#include <algorithm>
#include <cstdio>

#include "db/charset.h"

namespace {

std::string Escaped(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
  return buffer;
}

}  // namespace

// Control characters (C0, DEL and the C1 range U+0080..U+009F) are escaped;
// so is each byte that is not part of well-formed UTF-8 (a file name in
// another encoding), as the character of the same value.
std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t length = Utf8SequenceLength(s, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      out += Escaped(c);
    } else if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += Escaped(static_cast<unsigned char>(s[i + 1]));
    } else {
      out.append(s, i, length);
    }
    // A bad byte advances one, so the next byte is judged anew.
    i += length == 0 ? 1 : length;
  }
  return out + "\"";
}

void JsonWriter::Separate() {
  if (need_comma_) out_ += ',';
  need_comma_ = true;
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  // The first key or value inside the object needs no comma.
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  Separate();
  out_ += JsonString(key) + ':';
  // The value that follows the colon needs no comma.
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
  Separate();
  out_ += JsonString(utf8);
  return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
  Separate();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ += "null";
  return *this;
}

std::string ErrorJson(const std::string& command, int status, const std::string& failure) {
  JsonWriter j;
  j.BeginObject().Key("command").String(command).Key("status").Number(status);
  j.Key("error").String(failure.substr(0, failure.find('\n'))).Key("messages").BeginArray();
  // The test is <= so that a trailing line feed gives a final empty message. For example, "a\n"
  // gives ["a", ""], and an empty failure gives [""].
  for (std::size_t start = 0; start <= failure.size();) {
    const std::size_t end = std::min(failure.find('\n', start), failure.size());
    j.String(failure.substr(start, end - start));
    start = end + 1;
  }
  return j.EndArray().EndObject().Text();
}
