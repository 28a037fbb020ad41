#include <algorithm>
#include <string>
#include <vector>

#include "orbit/files/gp_fields.hpp"
#include "orbit/files/omm_reader.hpp"
#include "orbit/files/omm_record.hpp"

namespace orbigon::orbit {
namespace {

struct CsvRow {
  std::vector<std::string> fields;
  int line;  // where the row starts, from 1
};

// The rows of a stream of CSV text, quotes as in RFC 4180; blank lines give no row. A row
// is held only while it is read, and refused beyond kLongestRecord.
class CsvStream {
 public:
  explicit CsvStream(platform::ByteSource& source) : source_(source) {}

  // The next row; false at the end or after an error (error() then says which).
  bool Next(CsvRow& out) {
    CsvRow row{{}, line_};
    std::string field;
    bool quoted = false;
    bool rowHasText = false;
    int quoteLine = 0;
    std::size_t size = 0;
    const auto endRow = [&] {
      row.fields.push_back(std::move(field));
      out = std::move(row);
      return true;
    };
    for (;;) {
      const int c = Get();
      if (c < 0) {
        if (quoted) {
          error_ = "CSV line " + std::to_string(quoteLine) + ": a quoted field is not closed";
          return false;
        }
        if (rowHasText || !row.fields.empty()) return endRow();
        return false;
      }
      if (++size > kLongestRecord) {
        error_ = "CSV line " + std::to_string(row.line) + ": a row longer than " +
                 std::to_string(kLongestRecord >> 20) + " MiB";
        return false;
      }
      if (quoted) {
        if (c == '"' && Peek() == '"') {
          field += '"';
          Get();
        } else if (c == '"') {
          quoted = false;
        } else {
          if (c == '\n') ++line_;
          field += static_cast<char>(c);
        }
        continue;
      }
      if (c == '"') {
        quoted = true;
        quoteLine = line_;
        rowHasText = true;
      } else if (c == ',') {
        row.fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && Peek() == '\n') Get();
        ++line_;
        if (rowHasText || !row.fields.empty()) return endRow();
        row = CsvRow{{}, line_};
        field.clear();
        size = 0;
      } else {
        field += static_cast<char>(c);
        if (c != ' ' && c != '\t') rowHasText = true;
      }
    }
  }

  const std::string& error() const { return error_; }

 private:
  int Peek() {
    if (position_ == filled_) {
      filled_ = source_.Read(buffer_, sizeof buffer_);
      position_ = 0;
      if (filled_ == 0) return -1;
    }
    return static_cast<unsigned char>(buffer_[position_]);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }

  platform::ByteSource& source_;
  char buffer_[1 << 16];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

GpElementsRead ReadOmmCsv(platform::ByteSource& source, const SetSink& sink) {
  OmmSets sets(sink);
  CsvStream rows(source);
  CsvRow row;
  if (!rows.Next(row)) return sets.Finish(rows.error());
  std::vector<std::string> header;
  for (const std::string& name : row.fields) {
    header.push_back(AsciiUpperCase(TrimBlanks(name)));
    const std::string& column = header.back();
    if (!column.empty() && std::count(header.begin(), header.end(), column) > 1) {
      return RefusedRead("CSV line " + std::to_string(row.line) + ": the column " +
                         column.substr(0, 40) + " is given twice");
    }
  }
  while (rows.Next(row)) {
    if (row.fields.size() != header.size()) {
      return RefusedRead("CSV line " + std::to_string(row.line) + ": " +
                         std::to_string(row.fields.size()) + " fields where the header has " +
                         std::to_string(header.size()));
    }
    OmmFields fields;
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (!TrimBlanks(row.fields[c]).empty()) fields[header[c]] = std::move(row.fields[c]);
    }
    if (!sets.Take(fields)) break;
  }
  return sets.Finish(rows.error());
}

GpElementsRead ReadOmmCsv(std::string_view text) {
  return CollectSets(text, [](platform::ByteSource& source, const SetSink& sink) {
    return ReadOmmCsv(source, sink);
  });
}

}  // namespace orbigon::orbit
