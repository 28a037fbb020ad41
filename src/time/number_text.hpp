// The number-to-text rule of the captions.
#pragma once

#include <string>

namespace orbigon::time {

// A real as text: a blank (zero and positive) or "-" (negative), then the magnitude cut to 16
// significant digits without trailing zeros. The cut is made on the value's decimal form
// correctly rounded to 17 significant digits, the 17th digit carrying one into the 16th when
// it is 5 or more, so that a typed 8.00053 reads back " 8.00053". Plain form when at most 16
// digits stand before the point and at most 16 zeros are needed to place the digits (" 1995",
// " 14.5", " .05"); otherwise the exponent form with a "D" (" 1.5D+20", " 1D-20", exponent of
// at least two digits). Non-finite values give " NaN", " Inf" and "-Inf".
std::string NumberText(double x);

}  // namespace orbigon::time
