// Numbers read from files give the bits strtod gives: every item of the world map, and
// random items of the file syntax, among them decimals next to the midpoint between two
// neighbouring doubles, where rounding is hardest.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/item_scanner.hpp"
#include "platform/number_syntax.hpp"

namespace orbigon::platform {
namespace {

// strtod of a number in the file syntax, its D exponent spelt E; std::nullopt where it
// overflows.
std::optional<double> StrtodValue(std::string text) {
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Bits(std::optional<double> value) {
  if (!value) return "overflow";
  char text[64];
  std::snprintf(text, sizeof text, "%a", *value);
  return text;
}

TEST(WorldMapFile, EveryNumberReadsAsStrtodReadsIt) {
  std::ifstream in(std::string(ORBIGON_SOURCE_DIR) + "/data/XYZMAP.DAT", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(file.empty());
  std::vector<double> expected;
  std::string item;
  for (char c : file) {
    if (c == ',' || c == '\n' || c == '\r' || c == ' ') {
      if (!item.empty()) expected.push_back(*StrtodValue(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) expected.push_back(*StrtodValue(item));
  ASSERT_GT(expected.size(), 100000u);

  // The scanner's own buffer, and a small one across whose ends many items fall.
  for (const std::size_t bufferSize : {std::size_t{64 * 1024}, std::size_t{4093}}) {
    StringSource source(file);
    ItemScanner scanner(source, bufferSize);
    std::size_t differing = 0, count = 0;
    for (NumberItem n = scanner.ScanNumber(); n.status != ScanStatus::PastEnd;
         n = scanner.ScanNumber(), ++count) {
      if (count < expected.size() &&
          std::bit_cast<std::uint64_t>(n.value) != std::bit_cast<std::uint64_t>(expected[count])) {
        if (++differing <= 5) ADD_FAILURE() << "item " << count + 1 << ": " << n.value;
      }
    }
    EXPECT_EQ(count, expected.size()) << "buffer " << bufferSize;
    EXPECT_EQ(differing, 0u) << "buffer " << bufferSize;
  }
}

class RandomNumbers {
 public:
  // [+|-]digits[.digits][(E|e|D|d)[+|-]digits], with at least one digit in the mantissa.
  std::string Item() {
    std::string text = Sign();
    const int digits = Uniform(1, 30);
    const int point = Uniform(-1, digits);  // -1: no point
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += Digit();
    }
    if (point == digits) text += '.';
    if (Uniform(0, 2) > 0) text += ExponentMark() + Sign() + std::to_string(Uniform(0, 400));
    return text;
  }

  // A plain decimal of 1 to 17 digits, with or without a point: the short items of most
  // files, around the 15 digits up to which a reader may convert them exactly.
  std::string Plain() {
    std::string text = Sign();
    const int digits = Uniform(1, 17);
    const int point = Uniform(-1, digits);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += Digit();
    }
    if (point == digits) text += '.';
    return text;
  }

  // What ends an item in a file.
  std::string Separator() {
    static constexpr const char* kSeparators[] = {",", " ", "\n", "\r\n", "\t,", " ,\n", "\r"};
    return kSeparators[Uniform(0, 6)];
  }

  // A 40-digit decimal a few units of its last place from the exact midpoint between a
  // double and the next one up, in any spelling of the syntax.
  std::string NearMidpoint() {
    const double below = std::ldexp(1.0 + std::ldexp(static_cast<double>(random_() >> 12), -52),
                                    Uniform(-1070, 1020));
    const long double midpoint =
        (static_cast<long double>(below) + std::nextafter(below, INFINITY)) / 2;  // exact
    char digits[80];
    std::snprintf(digits, sizeof digits, "%.39Le", midpoint);  // d.ddd...e+XX
    std::string text(digits);
    text[40] = Digit();
    const std::size_t e = text.find('e');
    return Sign() + text.substr(0, e) + ExponentMark() + text.substr(e + 1);
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  char Digit() { return static_cast<char>('0' + Uniform(0, 9)); }
  std::string Sign() {
    static constexpr const char* kSigns[] = {"", "+", "-"};
    return kSigns[Uniform(0, 2)];
  }
  std::string ExponentMark() { return std::string(1, "EeDd"[Uniform(0, 3)]); }

  std::mt19937_64 random_{1995};
};

TEST(ConvertNumber, RandomItemsReadAsStrtodReadsThem) {
  RandomNumbers numbers;
  std::size_t differing = 0;
  auto check = [&differing](const std::string& item) {
    ASSERT_EQ(NumberPrefixLength(item), item.size()) << item;
    const std::optional<double> value = ConvertNumber(item);
    const std::optional<double> expected = StrtodValue(item);
    const bool same =
        value.has_value() == expected.has_value() &&
        (!value || std::bit_cast<std::uint64_t>(*value) == std::bit_cast<std::uint64_t>(*expected));
    if (!same && ++differing <= 10) {
      ADD_FAILURE() << item << ": " << Bits(value) << ", strtod " << Bits(expected);
    }
  };
  for (int i = 0; i < 3'000'000; ++i) check(numbers.Item());
  for (int i = 0; i < 1'000'000; ++i) check(numbers.NearMidpoint());
  EXPECT_EQ(differing, 0u);
}

TEST(ScanNumber, RandomItemsOfAFileReadAsStrtodReadsThem) {
  RandomNumbers numbers;
  std::string file;
  std::vector<std::string> items;
  for (int i = 0; i < 300'000; ++i) {
    items.push_back(i % 4 == 0 ? numbers.Item() : numbers.Plain());
    file += items.back() + numbers.Separator();
  }
  file +=
      "\x1a"
      "1";  // a ^Z ends the text
  // A buffer that holds the file, and one across whose ends many items fall.
  for (const std::size_t bufferSize : {file.size(), std::size_t{61}}) {
    StringSource source(file);
    ItemScanner scanner(source, bufferSize);
    std::size_t differing = 0;
    for (const std::string& item : items) {
      const NumberItem n = scanner.ScanNumber();
      const std::optional<double> value =
          n.status == ScanStatus::Ok ? std::optional<double>(n.value) : std::nullopt;
      const std::optional<double> expected = StrtodValue(item);
      const bool same = value.has_value() == expected.has_value() &&
                        (!value || std::bit_cast<std::uint64_t>(*value) ==
                                       std::bit_cast<std::uint64_t>(*expected));
      if (!same && ++differing <= 10) {
        ADD_FAILURE() << item << ": " << Bits(value) << ", strtod " << Bits(expected);
      }
    }
    EXPECT_EQ(differing, 0u) << "buffer " << bufferSize;
    EXPECT_EQ(scanner.ScanNumber().status, ScanStatus::PastEnd) << "buffer " << bufferSize;
  }
}

// The world map's shape, one whole digit and six decimals, is read eight bytes at a time:
// items a byte away from it (one replaced or put in, a sign or none, any separator) read
// as the general reader reads them, and the next item is found where it begins.
TEST(ScanNumber, ItemsNearTheMapsShapeReadAsTheGeneralReaderReadsThem) {
  const std::string others = std::string("0123456789.-+eEdD/:x\0\x80\xB0\xB9", 23);
  std::vector<std::string> items;
  for (const std::string base : {"0.960447", "-0.000000", "+1.000000", "-9.999999"}) {
    items.push_back(base);
    for (std::size_t at = 0; at <= base.size(); ++at) {
      for (const char c : others) {
        if (at < base.size()) items.push_back(base.substr(0, at) + c + base.substr(at + 1));
        items.push_back(base.substr(0, at) + c + base.substr(at));
      }
    }
  }
  std::size_t differing = 0;
  for (const std::string& item : items) {
    const std::size_t length = NumberPrefixLength(item);
    const std::optional<double> expected =
        length == 0 ? std::optional<double>(0.0) : ConvertNumber(item.substr(0, length));
    for (const std::string separator : {",", "\n", "\r\n", " ,", "\t"}) {
      // After a first item, as in a file: the buffer is filled when the item is read.
      const std::string file = "1," + item + separator + "7\n";
      StringSource source(file);
      ItemScanner scanner(source);
      scanner.ScanNumber();
      const NumberItem n = scanner.ScanNumber();
      const std::optional<double> value =
          n.status == ScanStatus::Ok ? std::optional<double>(n.value) : std::nullopt;
      const bool same = value.has_value() == expected.has_value() &&
                        (!value || std::bit_cast<std::uint64_t>(*value) ==
                                       std::bit_cast<std::uint64_t>(*expected));
      const NumberItem next = scanner.ScanNumber();
      if ((!same || next.status != ScanStatus::Ok || next.value != 7.0) && ++differing <= 10) {
        ADD_FAILURE() << "item \"" << item << "\": " << Bits(value) << ", expected "
                      << Bits(expected) << "; next " << next.value;
      }
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << items.size() << " items";
}

}  // namespace
}  // namespace orbigon::platform
