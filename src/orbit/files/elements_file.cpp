#include "orbit/files/elements_file.hpp"

#include <string>

#include "common/constants.hpp"
#include "platform/number_syntax.hpp"
#include "platform/sequential_file.hpp"

namespace orbigon::orbit {

namespace {

// Reads label-value pairs, keeping the first fault; after it nothing more is read.
class LabelledValues {
 public:
  explicit LabelledValues(platform::ItemScanner& items) : items_(items) {}

  double Real() {
    if (!SkipLabel()) return 0.0;
    const platform::NumberItem item = items_.ScanNumber();
    Note(item.status);
    return item.value;
  }

  std::int16_t WholeNumber() {
    if (!SkipLabel()) return 0;
    const platform::WholeNumberItem item = items_.ScanWholeNumber();
    Note(item.status);
    return item.value;
  }

  void Fail(ElementsFault fault) {
    if (failed_) return;
    failed_ = true;
    fault_ = fault;
  }
  bool failed() const { return failed_; }
  ElementsFault fault() const { return fault_; }

 private:
  bool SkipLabel() {
    if (!failed_ && !items_.ScanText()) Fail(ElementsFault::InputPastEnd);
    return !failed_;
  }

  void Note(platform::ScanStatus status) {
    if (status == platform::ScanStatus::PastEnd) Fail(ElementsFault::InputPastEnd);
    if (status == platform::ScanStatus::Overflow) Fail(ElementsFault::Overflow);
  }

  platform::ItemScanner& items_;
  bool failed_ = false;
  ElementsFault fault_ = ElementsFault::InputPastEnd;  // the first fault, once failed
};

}  // namespace

std::string ElementsFaultMessage(ElementsFault fault) {
  switch (fault) {
    case ElementsFault::InputPastEnd:
      return "Input past end of file";
    case ElementsFault::Overflow:
      return "Overflow";
    case ElementsFault::AspectRatioNotPositive:
      return "Aspect ratio must be greater than zero";
    case ElementsFault::NegativeCount:
      return "Subscript out of range";
    case ElementsFault::TooManySatellites:
      return "Too many satellites: at most " + std::to_string(MaxSatellites);
  }
  return "Bad elements file";
}

std::variant<ElementsFileContents, ElementsFault> ReadElementsItems(platform::ItemScanner& items,
                                                                    const SatelliteTable& table) {
  LabelledValues values(items);
  ElementsFileContents contents{.aspectRatio = values.Real(), .table = table};
  if (!values.failed() && !(contents.aspectRatio > 0.0)) {
    values.Fail(ElementsFault::AspectRatioNotPositive);
  }

  const std::int16_t count = values.WholeNumber();
  if (!values.failed() && count < 0) values.Fail(ElementsFault::NegativeCount);
  if (!values.failed() && count > MaxSatellites) values.Fail(ElementsFault::TooManySatellites);
  if (values.failed()) return values.fault();

  contents.table.count = count;
  for (int k = 1; k <= count; ++k) {
    SatelliteRecord& satellite = contents.table.record(k);
    satellite.colour = values.WholeNumber();
    ElementSet& e = satellite.elements;
    e.semimajorAxis = values.Real();
    e.eccentricity = values.Real();
    e.inclination = values.Real() * kRadiansPerDegree;
    e.argumentOfPerigee = values.Real() * kRadiansPerDegree;
    e.rightAscension = values.Real() * kRadiansPerDegree;
    e.trueAnomaly = values.Real() * kRadiansPerDegree;
  }
  if (values.failed()) return values.fault();
  return contents;
}

namespace {

std::variant<ElementsFileContents, ElementsFault> ReadWholeFile(platform::Machine& machine,
                                                                std::string_view fileName,
                                                                const SatelliteTable& table) {
  platform::SequentialFile file(machine, fileName);
  auto read = ReadElementsItems(file.Items(), table);
  file.CheckReadError();
  return read;
}

}  // namespace

double ReadElementsFile(platform::Machine& machine, std::string_view fileName,
                        SatelliteTable& table, std::string_view preface) {
  const auto read = ReadWholeFile(machine, fileName, table);
  if (const ElementsFault* fault = std::get_if<ElementsFault>(&read)) {
    if (preface.empty()) machine.Fatal(ElementsFaultMessage(*fault));
    machine.FatalAfter(preface, ElementsFaultMessage(*fault));
  }
  const ElementsFileContents& contents = std::get<ElementsFileContents>(read);
  table = contents.table;
  return contents.aspectRatio;
}

std::optional<double> TryReadElementsFile(platform::Machine& machine, std::string_view fileName,
                                          SatelliteTable& table) {
  const auto read = ReadWholeFile(machine, fileName, table);
  const ElementsFileContents* contents = std::get_if<ElementsFileContents>(&read);
  if (contents == nullptr) return std::nullopt;
  table = contents->table;
  return contents->aspectRatio;
}

bool PlausiblyClassical(std::string_view start) {
  platform::StringSource source(start);
  platform::ItemScanner items(source);
  if (!items.ScanText()) return true;  // empty: the reader says what is missing
  const std::optional<std::string> value = items.ScanText();
  if (!value) return false;
  std::string_view text = *value;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return platform::NumberPrefixLength(text) > 0;
}

}  // namespace orbigon::orbit
