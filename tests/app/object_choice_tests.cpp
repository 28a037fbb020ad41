// --objects: which element sets each entry names, and the refusals that name the entry.
#include "app/object_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbigon::app {
namespace {

orbit::MeanElements Set(std::string name, std::string number, std::string designator) {
  orbit::MeanElements set;
  set.name = std::move(name);
  set.catalogNumber = std::move(number);
  set.designator = std::move(designator);
  return set;
}

const std::vector<orbit::MeanElements> kStations{
    Set("ISS (ZARYA)", "25544", "98067A"),
    Set("CSS (TIANHE)", "48274", "21035A"),
    Set("ISS (NAUKA)", "49044", "21066A"),
    Set("FREGAT DEB", "49271", "11037PF"),
    Set("CSS (WENTIAN)", "53239", "22085A"),
    Set("", "101234", "24001B"),
    Set("ISS", "5", ""),
    Set("ISS (ZARYA)", "25544", "98067A"),
};

std::vector<std::size_t> Chosen(std::vector<std::string> entries) {
  auto chosen = ChooseObjects(kStations, entries);
  if (const auto* error = std::get_if<ObjectChoiceError>(&chosen)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<std::vector<std::size_t>>(chosen);
}

std::string Refusal(std::vector<std::string> entries) {
  auto chosen = ChooseObjects(kStations, entries);
  if (const auto* error = std::get_if<ObjectChoiceError>(&chosen)) return error->message;
  ADD_FAILURE() << "chosen";
  return {};
}

TEST(ObjectChoice, NamesSetsByNumberDesignatorExactNameOrAUniquePart) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::size_t> expected;
  };
  const std::vector<Case> cases{
      {{"25544"}, {0}},   // the first of two sets of one number
      {{"025544"}, {0}},  // leading zeros do not count
      {{"A1234"}, {5}},   // Alpha-5: A is 10
      {{"a1234"}, {5}},
      {{"1998-067A"}, {0}},
      {{"21035a"}, {1}},
      {{"iss"}, {6}},  // an exact name before the parts it is in
      {{"iss (zarya)"}, {0}},
      {{"nauka"}, {2}},                         // a part of exactly one name
      {{"WENTIAN", "5", "tianhe"}, {4, 6, 1}},  // in the order given
      {{"49271", "49271"}, {3, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Chosen(c.entries), c.expected) << c.entries[0];
}

TEST(ObjectChoice, RefusesAnEntryThatMatchesNothingOrSeveralSetsInPart) {
  EXPECT_EQ(Refusal({"iss", "HUBBLE"}), "no element set matches 'HUBBLE'");
  EXPECT_EQ(Refusal({"99999"}), "no element set matches '99999'");
  EXPECT_EQ(Refusal({"I1234"}), "no element set matches 'I1234'");  // no letter I in Alpha-5
  EXPECT_EQ(Refusal({"css"}), "'css' matches 2 element sets: CSS (TIANHE), CSS (WENTIAN)");

  // At most ten are listed.
  std::vector<orbit::MeanElements> many;
  for (int i = 1; i <= 12; ++i) many.push_back(Set("COSMOS " + std::to_string(i), "", ""));
  const std::vector<std::string> entry{"cosmos"};
  auto chosen = ChooseObjects(many, entry);
  ASSERT_TRUE(std::holds_alternative<ObjectChoiceError>(chosen));
  EXPECT_EQ(std::get<ObjectChoiceError>(chosen).message,
            "'cosmos' matches 12 element sets: COSMOS 1, COSMOS 2, COSMOS 3, COSMOS 4, COSMOS 5, "
            "COSMOS 6, COSMOS 7, COSMOS 8, COSMOS 9, COSMOS 10, and 2 more");
}

}  // namespace
}  // namespace orbigon::app
