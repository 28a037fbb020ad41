#include "common/seventeen_digits.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace orbigon {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kDigits = 17;
constexpr std::uint64_t kSmallest17Digits = 10'000'000'000'000'000;  // 10^16
constexpr std::uint64_t kSmallest18Digits = 10 * kSmallest17Digits;
constexpr int kMaxPowerOfFive = 27;  // the last below 2^64

// 10^-8 .. 10^16 as doubles (those below 1 rounded), to place a value among them.
constexpr int kLowestPowerOfTen = -8;
constexpr std::array<double, 25> kPowersOfTen = {
    1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3, 1e4,
    1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void WriteFourDigits(char* out, std::uint32_t value) {
  std::memcpy(out, &kTwoDigits[2 * (value / 100)], 2);
  std::memcpy(out + 2, &kTwoDigits[2 * (value % 100)], 2);
}

// The eight decimal digits of `value` < 10^8, in two independent halves.
void WriteEightDigits(char* out, std::uint32_t value) {
  WriteFourDigits(out, value / 10000);
  WriteFourDigits(out + 4, value % 10000);
}

constexpr std::array<std::uint64_t, kMaxPowerOfFive + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxPowerOfFive + 1> powers{};
  powers[0] = 1;
  for (int i = 1; i <= kMaxPowerOfFive; ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

// mantissa * 2^exponent * 10^k as a whole part and whether rounding it to the nearest
// whole number, a half to even, goes up: the product mantissa * 5^k is exact in 128
// bits, and the power of two is a shift.
struct Scaled {
  std::uint64_t whole;
  bool roundsUp;
};

Scaled ScaledByPowerOfTen(std::uint64_t mantissa, int exponent, int k) {
  const Uint128 product = static_cast<Uint128>(mantissa) * kPowersOfFive[k];
  const int shift = exponent + k;
  if (shift >= 0) return {static_cast<std::uint64_t>(product << shift), false};
  const Uint128 quotient = product >> -shift;
  const Uint128 remainder = product - (quotient << -shift);
  const Uint128 half = static_cast<Uint128>(1) << (-shift - 1);
  return {static_cast<std::uint64_t>(quotient),
          remainder > half || (remainder == half && (quotient & 1) != 0)};
}

}  // namespace

char* WriteModerateReal17(char* out, double value) {
  std::uint64_t bits;  // std::bit_cast, which libc++ 13 lacks
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const double magnitude = negative ? -value : value;
  if (!(magnitude >= 1e-7 && magnitude < 1e16)) return nullptr;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int exponent = biased - 1075;  // value = mantissa * 2^exponent

  // The decimal exponent from the binary one (log10(2) ~ 0.30103), which may be one too
  // low, then from the powers of ten; it is made exact below, where the 17 digits are the
  // magnitude times 10^(16 - decimalExponent), rounded.
  int decimalExponent = ((exponent + 52) * 78913) >> 18;
  if (magnitude >= kPowersOfTen[decimalExponent + 1 - kLowestPowerOfTen]) ++decimalExponent;
  Scaled scaled{};
  for (;;) {
    scaled = ScaledByPowerOfTen(mantissa, exponent, kDigits - 1 - decimalExponent);
    if (scaled.whole < kSmallest17Digits) {
      --decimalExponent;
    } else if (scaled.whole >= kSmallest18Digits) {
      ++decimalExponent;
    } else {
      break;
    }
  }
  std::uint64_t digits = scaled.whole + (scaled.roundsUp ? 1 : 0);
  if (digits == kSmallest18Digits) {  // 9.99...95 and up rounded to a new leading digit
    digits = kSmallest17Digits;
    ++decimalExponent;
  }

  // The 17 digits, and room behind them for the fixed-size copies below.
  char digit[kDigits + 16] = {};
  constexpr std::uint64_t kTenTo8 = 100'000'000;
  digit[0] = static_cast<char>('0' + digits / (kTenTo8 * kTenTo8));
  WriteEightDigits(digit + 1, static_cast<std::uint32_t>(digits / kTenTo8 % kTenTo8));
  WriteEightDigits(digit + 9, static_cast<std::uint32_t>(digits % kTenTo8));
  int kept = kDigits;  // %g drops trailing zeros of the fraction, and then a bare point
  while (kept > 1 && digit[kept - 1] == '0') --kept;

  // Every form is copied in whole blocks of digits, then cut to its length; this writes
  // at most 34 characters, within kRealTextCapacity.
  if (negative) *out++ = '-';
  if (decimalExponent < -4) {  // d.ddde-0X
    const int tens = -decimalExponent;
    out[0] = digit[0];
    out[1] = '.';
    std::memcpy(out + 2, digit + 1, kDigits - 1);
    out += kept > 1 ? kept + 1 : 1;
    const char exponentText[4] = {'e', '-', static_cast<char>('0' + tens / 10),
                                  static_cast<char>('0' + tens % 10)};
    std::memcpy(out, exponentText, 4);
    return out + 4;
  }
  if (decimalExponent < 0) {  // 0.000ddd
    std::memcpy(out, "0.000", 5);
    std::memcpy(out + 1 - decimalExponent, digit, kDigits);
    return out + 1 - decimalExponent + kept;
  }
  const int whole = decimalExponent + 1;  // ddd.ddd
  std::memcpy(out, digit, kDigits);
  out[whole] = '.';
  std::memcpy(out + whole + 1, digit + whole, kDigits - 1);
  return out + (kept > whole ? kept + 1 : whole);
}

}  // namespace orbigon
