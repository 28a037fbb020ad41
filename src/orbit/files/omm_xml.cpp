#include <optional>
#include <string>
#include <vector>

#include "orbit/files/gp_fields.hpp"
#include "orbit/files/omm_reader.hpp"
#include "orbit/files/omm_record.hpp"

namespace orbigon::orbit {
namespace {

// Deeper nesting than any OMM document has is refused rather than followed.
constexpr std::size_t kDeepestNesting = 64;

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// Reads the document once, front to back.
class XmlScanner {
 public:
  XmlScanner(platform::ByteSource& source, OmmSets& sets) : text_(source), sets_(sets) {}

  // The layout's error, empty when none (a refused message is the sets' to tell).
  std::string Scan() {
    while (text_.Has(pos_) && result_.error.empty() && !stopped_) {
      const auto open = text_.Find("<", pos_);
      if (open == std::string_view::npos && text_.overflowed()) break;
      const std::size_t end = open == std::string_view::npos ? std::string_view::npos : open - pos_;
      if (!AppendCharacterData(std::string(text_.Substr(pos_, end)))) break;
      if (open == std::string_view::npos) break;
      pos_ = open;
      Markup();
      text_.Release(pos_);  // what came before is in characters_ or done with
    }
    if (text_.overflowed()) {
      return "XML line " + std::to_string(text_.LineAt(pos_)) + ": more than " +
             std::to_string(kLongestRecord >> 20) + " MiB in one piece";
    }
    if (result_.error.empty() && !stopped_ && !open_.empty())
      Fail("the element <" + open_.back().name + "> is not closed");
    return result_.error;
  }

 private:
  struct OpenElement {
    std::string name;  // local name, without a namespace prefix, upper case
    bool hasChildren = false;
  };

  void Fail(const std::string& message) {
    if (!result_.error.empty() || stopped_) return;
    result_.error = "XML line " + std::to_string(text_.LineAt(pos_)) + ": " + message;
  }

  // Skips past `terminator`, or fails with `what` when it never comes.
  void SkipPast(std::string_view terminator, const char* what) {
    const auto end = text_.Find(terminator, pos_);
    if (end == std::string_view::npos) return Fail(std::string(what) + " is not closed");
    pos_ = end + terminator.size();
  }

  void Markup() {
    const std::string rest(text_.Substr(pos_, 9));
    if (rest.starts_with("<!--")) return SkipPast("-->", "a comment");
    if (rest.starts_with("<?")) return SkipPast("?>", "a processing instruction");
    if (rest.starts_with("<![CDATA[")) {
      const auto end = text_.Find("]]>", pos_);
      if (end == std::string_view::npos) return Fail("a CDATA section is not closed");
      characters_.append(text_.Substr(pos_ + 9, end - pos_ - 9));
      pos_ = end + 3;
      return;
    }
    if (rest.starts_with("<!")) return Fail("document type declarations are not read");
    if (rest.starts_with("</")) return EndTag();
    StartTag();
  }

  std::string LocalName() {
    const std::size_t start = pos_;
    while (text_.Has(pos_) && IsNameChar(text_.At(pos_))) ++pos_;
    const std::string whole(text_.Substr(start, pos_ - start));
    std::string_view name = whole;
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    return AsciiUpperCase(name);
  }

  void StartTag() {
    ++pos_;
    const std::string name = LocalName();
    if (name.empty()) return Fail("a tag without a name");
    // Attributes are skipped; a quoted value may hold '>'.
    bool selfClosing = false;
    for (;;) {
      if (!text_.Has(pos_)) return Fail("the tag <" + name + "> is not closed");
      const char c = text_.At(pos_);
      if (c == '"' || c == '\'') {
        const auto end = text_.Find(std::string_view(&c, 1), pos_ + 1);
        if (end == std::string_view::npos) return Fail("an attribute value is not closed");
        pos_ = end + 1;
      } else if (c == '>') {
        ++pos_;
        break;
      } else if (c == '/' && text_.Has(pos_ + 1) && text_.At(pos_ + 1) == '>') {
        pos_ += 2;
        selfClosing = true;
        break;
      } else if (c == '<') {
        return Fail("the tag <" + name + "> is not closed");
      } else {
        ++pos_;
      }
    }
    if (!open_.empty()) open_.back().hasChildren = true;
    if (open_.size() == kDeepestNesting) return Fail("elements nested too deep");
    open_.push_back({name});
    characters_.clear();
    if (name == "OMM") record_ = OmmFields{};
    if (selfClosing) Close(name);
  }

  void EndTag() {
    pos_ += 2;
    const std::string name = LocalName();
    while (text_.Has(pos_) &&
           std::string_view(" \t\r\n").find(text_.At(pos_)) != std::string_view::npos) {
      ++pos_;
    }
    if (!text_.Has(pos_) || text_.At(pos_) != '>')
      return Fail("the end tag </" + name + "> is not closed");
    ++pos_;
    if (open_.empty() || open_.back().name != name) {
      return Fail("</" + name + "> does not close " +
                  (open_.empty() ? std::string("any element") : "<" + open_.back().name + ">"));
    }
    Close(name);
  }

  // Ends the innermost element: a leaf inside an omm is a field; an omm is a message.
  void Close(const std::string& name) {
    const bool leaf = !open_.back().hasChildren;
    open_.pop_back();
    const bool insideOmm = record_.has_value();
    if (name == "OMM" && insideOmm) {
      if (!sets_.Take(*record_)) stopped_ = true;
      record_.reset();
    } else if (leaf && insideOmm) {
      if (record_->contains(name) && !MayRepeat(name)) {
        return Fail(RepeatedKeyError(*record_, sets_.count() + 1, name));
      }
      (*record_)[name] = characters_;
    }
    characters_.clear();
  }

  // Text between tags, its character references decoded; false after an error.
  bool AppendCharacterData(std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i] != '&') {
        characters_ += data[i];
        continue;
      }
      const auto semicolon = data.find(';', i);
      if (semicolon == std::string_view::npos || semicolon - i > 12) {
        Fail("an '&' that starts no character reference");
        return false;
      }
      const std::string_view entity = data.substr(i + 1, semicolon - i - 1);
      if (!AppendEntity(entity)) {
        Fail("the character reference &" + std::string(entity) + "; is not known");
        return false;
      }
      i = semicolon;
    }
    return true;
  }

  bool AppendEntity(std::string_view entity) {
    if (entity == "lt") return characters_ += '<', true;
    if (entity == "gt") return characters_ += '>', true;
    if (entity == "amp") return characters_ += '&', true;
    if (entity == "quot") return characters_ += '"', true;
    if (entity == "apos") return characters_ += '\'', true;
    if (entity.size() < 2 || entity[0] != '#') return false;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    char32_t value = 0;
    for (char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return false;
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      if (value > 0x10FFFF) return false;
    }
    return value != 0 && AppendUtf8(characters_, value);
  }

  TextWindow text_;
  OmmSets& sets_;
  bool stopped_ = false;  // a message was refused: the sets tell why
  std::size_t pos_ = 0;
  std::vector<OpenElement> open_;
  std::string characters_;
  std::optional<OmmFields> record_;
  OmmRecords result_;
};

}  // namespace

GpElementsRead ReadOmmXml(platform::ByteSource& source, const SetSink& sink) {
  OmmSets sets(sink);
  const std::string error = XmlScanner(source, sets).Scan();
  return sets.Finish(error);
}

GpElementsRead ReadOmmXml(std::string_view text) {
  return CollectSets(text, [](platform::ByteSource& source, const SetSink& sink) {
    return ReadOmmXml(source, sink);
  });
}

}  // namespace orbigon::orbit
