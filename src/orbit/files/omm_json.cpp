#include <set>
#include <string>
#include <vector>

#include "orbit/files/gp_fields.hpp"
#include "orbit/files/omm_reader.hpp"
#include "orbit/files/omm_record.hpp"

namespace orbigon::orbit {
namespace {

// Reads an array of flat objects; the grammar is that of RFC 8259, with no nesting below
// the objects, so the reader needs no recursion.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  OmmRecords Scan() {
    SkipSpace();
    if (Peek() == '{') {
      Object();
    } else if (Peek() == '[') {
      ++pos_;
      SkipSpace();
      if (Peek() == ']') {
        ++pos_;
      } else {
        for (;;) {
          SkipSpace();
          if (Peek() != '{') return Failed("expected an object");
          if (!Object()) return result_;
          SkipSpace();
          if (Peek() == ',') {
            ++pos_;
            continue;
          }
          if (Peek() == ']') {
            ++pos_;
            break;
          }
          return Failed("expected ',' or ']'");
        }
      }
    } else {
      return Failed("expected an array of objects");
    }
    SkipSpace();
    if (pos_ != text_.size()) return Failed("text after the end of the data");
    return result_;
  }

 private:
  OmmRecords Failed(const std::string& message) {
    if (result_.error.empty()) {
      int line = 1;
      for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
      result_.error = "JSON line " + std::to_string(line) + ": " + message;
    }
    return result_;
  }

  // Failed, for the readers below that answer whether they went on.
  bool Fail(const std::string& message) {
    Failed(message);
    return false;
  }

  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // One flat object at '{', as one message; false after an error.
  bool Object() {
    ++pos_;
    OmmFields fields;
    std::set<std::string> seen;  // null values too: given, even if absent
    SkipSpace();
    if (Peek() == '}') {
      ++pos_;
      result_.records.push_back(std::move(fields));
      return true;
    }
    for (;;) {
      SkipSpace();
      std::string key;
      if (Peek() != '"' || !String(key)) return Fail("expected a field name in quotes");
      SkipSpace();
      if (Peek() != ':') return Fail("expected ':' after \"" + key.substr(0, 40) + "\"");
      ++pos_;
      SkipSpace();
      std::string value;
      bool present = true;
      const char c = Peek();
      if (c == '"') {
        if (!String(value)) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               std::string_view("+-.eE0123456789").find(text_[pos_]) != std::string_view::npos) {
          ++pos_;
        }
        value = std::string(text_.substr(start, pos_ - start));
      } else if (Literal("true")) {
        value = "true";
      } else if (Literal("false")) {
        value = "false";
      } else if (Literal("null")) {
        present = false;
      } else if (c == '{' || c == '[') {
        return Fail("the field " + QuotedForMessage(key) + " is not flat: nested data is not read");
      } else {
        return Fail("expected a value for " + QuotedForMessage(key));
      }
      const std::string name = AsciiUpperCase(key);
      if (seen.contains(name) && !MayRepeat(name)) {
        return Fail(RepeatedKeyError(fields, result_.records.size() + 1, name));
      }
      seen.insert(name);
      if (present) fields[name] = value;
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == '}') {
        ++pos_;
        result_.records.push_back(std::move(fields));
        return true;
      }
      return Fail("expected ',' or '}'");
    }
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 if they are not.
  long HexQuad() {
    if (pos_ + 4 > text_.size()) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(text_[pos_ + static_cast<std::size_t>(i)]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    pos_ += 4;
    return value;
  }

  // A string at '"', its escapes decoded; false after an error.
  bool String(std::string& out) {
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) return Fail("a text in quotes is not closed");
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a text");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char escape = Peek();
      ++pos_;
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          long code = HexQuad();
          if (code >= 0xD800 && code <= 0xDBFF && Literal("\\u")) {
            const long low = HexQuad();
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a broken \\u escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          if (code <= 0 || !AppendUtf8(out, static_cast<char32_t>(code))) {
            return Fail("a broken \\u escape");
          }
          break;
        }
        default:
          return Fail("an unknown escape in a text");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  OmmRecords result_;
};

}  // namespace

GpElementsRead ReadOmmJson(std::string_view text) {
  return GpElementsFromOmm(JsonScanner(text).Scan());
}

}  // namespace orbigon::orbit
