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

// Splits `text` into rows of fields, quotes as in RFC 4180; blank lines give no row.
// An unterminated quote is an error, reported through `error`.
std::vector<CsvRow> CsvRows(std::string_view text, std::string& error) {
  std::vector<CsvRow> rows;
  CsvRow row{{}, 1};
  std::string field;
  bool quoted = false;
  bool rowHasText = false;
  int line = 1;
  int quoteLine = 0;
  auto endRow = [&] {
    if (rowHasText || !row.fields.empty()) {
      row.fields.push_back(field);
      rows.push_back(row);
    }
    row = CsvRow{{}, line};
    field.clear();
    rowHasText = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      quoteLine = line;
      rowHasText = true;
    } else if (c == ',') {
      row.fields.push_back(field);
      field.clear();
    } else if (c == '\n') {
      ++line;
      endRow();
    } else if (c != '\r') {
      field += c;
      if (c != ' ' && c != '\t') rowHasText = true;
    }
  }
  if (quoted) {
    error = "CSV line " + std::to_string(quoteLine) + ": a quoted field is not closed";
    return {};
  }
  endRow();
  return rows;
}

}  // namespace

GpElementsRead ReadOmmCsv(std::string_view text) {
  OmmRecords records;
  const std::vector<CsvRow> rows = CsvRows(text, records.error);
  if (!records.error.empty() || rows.empty()) return GpElementsFromOmm(records);
  std::vector<std::string> header;
  for (const std::string& name : rows.front().fields) {
    header.push_back(AsciiUpperCase(TrimBlanks(name)));
    const std::string& column = header.back();
    if (!column.empty() && std::count(header.begin(), header.end(), column) > 1) {
      return RefusedRead("CSV line " + std::to_string(rows.front().line) + ": the column " +
                         column.substr(0, 40) + " is given twice");
    }
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.fields.size() != header.size()) {
      return RefusedRead("CSV line " + std::to_string(row.line) + ": " +
                         std::to_string(row.fields.size()) + " fields where the header has " +
                         std::to_string(header.size()));
    }
    OmmFields fields;
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (!TrimBlanks(row.fields[c]).empty()) fields[header[c]] = row.fields[c];
    }
    records.records.push_back(std::move(fields));
  }
  return GpElementsFromOmm(records);
}

}  // namespace orbigon::orbit
