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
  JsonScanner(platform::ByteSource& source, OmmSets& sets) : text_(source), sets_(sets) {}

  // The layout's error, empty when none (a refused message is the sets' to tell).
  std::string Scan() {
    ScanAll();
    if (text_.overflowed()) {
      return "JSON line " + std::to_string(text_.LineAt(pos_)) + ": an object longer than " +
             std::to_string(kLongestRecord >> 20) + " MiB";
    }
    return result_.error;
  }

 private:
  OmmRecords ScanAll() {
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
          text_.Release(pos_);  // each object is read on its own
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
    if (text_.Has(pos_)) return Failed("text after the end of the data");
    return result_;
  }

  OmmRecords Failed(const std::string& message) {
    if (result_.error.empty() && !stopped_) {
      result_.error = "JSON line " + std::to_string(text_.LineAt(pos_)) + ": " + message;
    }
    return result_;
  }

  // Failed, for the readers below that answer whether they went on.
  bool Fail(const std::string& message) {
    Failed(message);
    return false;
  }

  char Peek() { return text_.Has(pos_) ? text_.At(pos_) : '\0'; }

  void SkipSpace() {
    for (char c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) ++pos_;
  }

  // A complete object: its message is read at once; false when it is refused.
  bool Emit(const OmmFields& fields) {
    if (sets_.Take(fields)) return true;
    stopped_ = true;
    return false;
  }

  // One flat object at '{', as one message; false after an error.
  bool Object() {
    ++pos_;
    OmmFields fields;
    std::set<std::string> nulls;  // fields given as null: absent, but given
    SkipSpace();
    if (Peek() == '}') {
      ++pos_;
      return Emit(fields);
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
        while (text_.Has(pos_) &&
               std::string_view("+-.eE0123456789").find(text_.At(pos_)) != std::string_view::npos) {
          ++pos_;
        }
        value = std::string(text_.Substr(start, pos_ - start));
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
      if ((fields.contains(name) || nulls.contains(name)) && !MayRepeat(name)) {
        return Fail(RepeatedKeyError(fields, sets_.count() + 1, name));
      }
      if (present) {
        fields[name] = std::move(value);
      } else {
        nulls.insert(name);
      }
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == '}') {
        ++pos_;
        return Emit(fields);
      }
      return Fail("expected ',' or '}'");
    }
  }

  bool Literal(std::string_view word) {
    if (text_.Substr(pos_, word.size()) != word) return false;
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
    if (!text_.Has(pos_ + 3)) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(text_.At(pos_ + static_cast<std::size_t>(i)));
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
      if (!text_.Has(pos_)) return Fail("a text in quotes is not closed");
      // The plain run up to the next quote, escape or control character, taken at once.
      const std::string_view ahead = text_.Read(pos_);
      std::size_t plain = 0;
      while (plain < ahead.size() && ahead[plain] != '"' && ahead[plain] != '\\' &&
             static_cast<unsigned char>(ahead[plain]) >= 0x20) {
        ++plain;
      }
      out.append(ahead.substr(0, plain));
      pos_ += plain;
      if (plain == ahead.size()) continue;
      const char c = text_.At(pos_++);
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

  TextWindow text_;
  OmmSets& sets_;
  std::size_t pos_ = 0;
  bool stopped_ = false;  // a message was refused: the sets tell why
  OmmRecords result_;     // its error only: the messages go to sets_
};

}  // namespace

GpElementsRead ReadOmmJson(platform::ByteSource& source, const SetSink& sink) {
  OmmSets sets(sink);
  const std::string error = JsonScanner(source, sets).Scan();
  return sets.Finish(error);
}

GpElementsRead ReadOmmJson(std::string_view text) {
  return CollectSets(text, [](platform::ByteSource& source, const SetSink& sink) {
    return ReadOmmJson(source, sink);
  });
}

}  // namespace orbigon::orbit
