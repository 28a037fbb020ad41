// The element sets a user names (--objects): by catalogue number, international designator
// or name. Pure; the caller turns a refusal into the program's end.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "orbit/sgp4/mean_elements.hpp"

namespace orbigon::app {

// The most sets a refusal lists when a part of a name matches several.
inline constexpr std::size_t kMostMatchesListed = 10;

// Why an entry chose no set, as one line naming the entry ("no element set matches 'XYZ'",
// "'COSMOS' matches 12 element sets: COSMOS 1, ..., and 2 more").
struct ObjectChoiceError {
  std::string message;
};

// For each entry of `entries`, in their order, the index in `sets` of the set it names:
//   a catalogue number in digits or in the Alpha-5 form (A1234 is 101234), leading zeros
//   not counting; an international designator, 1998-067A or 98067A; a name without regard
//   to the case of its letters: an exact name, else a part of exactly one set's name.
// Where several sets match exactly (the same number twice in a file), the first is taken.
std::variant<std::vector<std::size_t>, ObjectChoiceError> ChooseObjects(
    std::span<const orbit::MeanElements> sets, std::span<const std::string> entries);

// Whether `set` could be one that ChooseObjects picks for one of `entries`, or one that a
// refusal names: a reader that keeps only these sets makes the same choice as one that
// keeps them all.
bool MayBeChosen(const orbit::MeanElements& set, std::span<const std::string> entries);

}  // namespace orbigon::app
