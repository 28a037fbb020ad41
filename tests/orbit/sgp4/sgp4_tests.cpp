// SGP4/SDP4 against the published verification set: the 33 element sets of SGP4-VER.TLE,
// each with its start, stop and step after column 69 of line 2, and the states tcppver.out
// lists for them, read from the installed python3-sgp4 package. A block of tcppver.out
// begins with the state at the epoch and then lists the times from start to stop; a set
// that fails stops there.
#include "orbit/sgp4/sgp4.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace orbigon::orbit {
namespace {

struct VerificationSet {
  std::string catalogNumber;
  MeanElements elements;
  double start = 0, stop = 0, step = 0;
};

struct ExpectedRow {
  double minutes;
  std::array<double, 3> position;
  std::array<double, 3> velocity;
};

// A TLE field of the form " 28098-4": a mantissa with an implied leading "0." and a
// power of ten.
double ImpliedExponent(const std::string& field) {
  const std::size_t end = field.find_last_of("+-");
  const std::string mantissa = field.substr(0, end);
  const std::size_t digits = mantissa.find_first_not_of(" +-");
  const double value = std::stod("0." + mantissa.substr(digits));
  return (mantissa.find('-') != std::string::npos ? -value : value) *
         std::pow(10.0, std::stoi(field.substr(end)));
}

// Julian date of 0 h on January 1 of a Gregorian year.
double JanuaryFirst(int year) {
  const int y = year - 1;
  return 1721425.5 + 365.0 * y + y / 4 - y / 100 + y / 400;
}

// Only the fields these fixtures need; the program's own reader is elsewhere.
MeanElements ParseSet(const std::string& line1, const std::string& line2) {
  MeanElements e;
  e.catalogNumber = line2.substr(2, 5);
  const int twoDigitYear = std::stoi(line1.substr(18, 2));
  const std::string day = line1.substr(20, 12);
  const std::size_t point = day.find('.');
  e.epochJd = JanuaryFirst(twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear) +
              std::stod(day.substr(0, point)) - 1.0;
  e.epochJdFraction = std::stod("0" + day.substr(point));
  e.meanMotionDot = std::stod(line1.substr(33, 10));
  e.meanMotionDdot = ImpliedExponent(line1.substr(44, 8));
  e.bstar = ImpliedExponent(line1.substr(53, 8));
  e.inclination_deg = std::stod(line2.substr(8, 8));
  e.rightAscension_deg = std::stod(line2.substr(17, 8));
  e.eccentricity = std::stod("0." + line2.substr(26, 7));
  e.argumentOfPerigee_deg = std::stod(line2.substr(34, 8));
  e.meanAnomaly_deg = std::stod(line2.substr(43, 8));
  e.meanMotion_revPerDay = std::stod(line2.substr(52, 11));
  return e;
}

std::vector<VerificationSet> ReadVerificationSets() {
  std::ifstream in(SGP4_VERIFICATION_ELEMENTS);
  std::vector<VerificationSet> sets;
  std::string line1;
  std::string line2;
  while (std::getline(in, line1)) {
    if (line1.empty() || line1[0] != '1') continue;
    std::getline(in, line2);
    VerificationSet set;
    set.catalogNumber = line2.substr(2, 5);
    set.elements = ParseSet(line1, line2);
    std::istringstream(line2.substr(69)) >> set.start >> set.stop >> set.step;
    sets.push_back(set);
  }
  return sets;
}

std::vector<std::vector<ExpectedRow>> ReadExpectedBlocks() {
  std::ifstream in(SGP4_VERIFICATION_OUTPUT);
  std::vector<std::vector<ExpectedRow>> blocks;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("xx") != std::string::npos) {
      blocks.emplace_back();
      continue;
    }
    ExpectedRow row{};
    std::istringstream fields(line);
    fields >> row.minutes >> row.position[0] >> row.position[1] >> row.position[2] >>
        row.velocity[0] >> row.velocity[1] >> row.velocity[2];
    if (fields && !blocks.empty()) blocks.back().push_back(row);
  }
  return blocks;
}

// The times a block lists after its epoch state: start (unless it is the epoch), then
// steps of `step`, the last one cut to stop.
std::vector<double> BlockTimes(const VerificationSet& set) {
  std::vector<double> times;
  if (set.start != 0.0) times.push_back(set.start);
  double t = set.start;
  while (t < set.stop) {
    t = std::min(t + set.step, set.stop);
    times.push_back(t);
  }
  return times;
}

struct ErrorStop {
  std::string catalogNumber;
  double minutes;
  Sgp4Error error;
  bool operator==(const ErrorStop&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ErrorStop& stop) {
  return out << stop.catalogNumber << " at " << stop.minutes << " min: error "
             << static_cast<int>(stop.error);
}

struct Differences {
  double position = 0;
  double velocity = 0;
};

class Sgp4Verification : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sets_ = new std::vector<VerificationSet>(ReadVerificationSets());
    blocks_ = new std::vector<std::vector<ExpectedRow>>(ReadExpectedBlocks());
  }
  static void TearDownTestSuite() {
    delete sets_;
    delete blocks_;
  }
  static std::vector<VerificationSet>* sets_;
  static std::vector<std::vector<ExpectedRow>>* blocks_;
};

std::vector<VerificationSet>* Sgp4Verification::sets_ = nullptr;
std::vector<std::vector<ExpectedRow>>* Sgp4Verification::blocks_ = nullptr;

TEST_F(Sgp4Verification, ReadsAllThirtyThreeSetsAndTheirBlocks) {
  ASSERT_EQ(sets_->size(), 33u) << SGP4_VERIFICATION_ELEMENTS;
  ASSERT_EQ(blocks_->size(), 33u) << SGP4_VERIFICATION_OUTPUT;
}

TEST_F(Sgp4Verification, EveryListedStateWithinTheToleranceAndTheSevenErrorStops) {
  ASSERT_EQ(sets_->size(), blocks_->size());
  std::vector<ErrorStop> stops;
  Differences nearEarth;
  Differences deepSpace;
  Differences longRun;  // 20413 carried 3.5 years
  int comparedRows = 0;
  for (std::size_t s = 0; s < sets_->size(); ++s) {
    const VerificationSet& set = (*sets_)[s];
    const std::vector<ExpectedRow>& block = (*blocks_)[s];
    const Sgp4Model model = InitializeSgp4(set.elements);
    std::vector<double> times{0.0};
    if (model.error() == Sgp4Error::None) {
      const std::vector<double> listed = BlockTimes(set);
      times.insert(times.end(), listed.begin(), listed.end());
    } else {
      // The block's one row is the previous set's last state, printed again.
      stops.push_back({set.catalogNumber, 0.0, model.error()});
      continue;
    }
    const bool longSpan = set.stop > 1.0e6;
    std::size_t row = 0;
    for (const double t : times) {
      const TemeState state = PropagateSgp4(model, t);
      if (state.error != Sgp4Error::None) {
        stops.push_back({set.catalogNumber, t, state.error});
        break;
      }
      ASSERT_LT(row, block.size()) << set.catalogNumber << " lists no state at " << t;
      const ExpectedRow& expected = block[row++];
      ASSERT_NEAR(expected.minutes, t, 1e-8) << set.catalogNumber;  // listed to 8 decimals
      Differences here;
      for (int i = 0; i < 3; ++i) {
        here.position =
            std::max(here.position, std::fabs(state.position_km[i] - expected.position[i]));
        here.velocity =
            std::max(here.velocity, std::fabs(state.velocity_km_s[i] - expected.velocity[i]));
      }
      EXPECT_LE(here.position, longSpan ? 2e-7 : 1e-8) << set.catalogNumber << " at " << t;
      EXPECT_LE(here.velocity, 2e-9) << set.catalogNumber << " at " << t;
      Differences& branch = longSpan ? longRun : IsDeepSpace(model) ? deepSpace : nearEarth;
      branch.position = std::max(branch.position, here.position);
      branch.velocity = std::max(branch.velocity, here.velocity);
      ++comparedRows;
    }
    EXPECT_EQ(row, block.size()) << set.catalogNumber << " stopped before its listed states";
  }
  EXPECT_EQ(comparedRows, 666);
  const std::vector<ErrorStop> expectedStops{
      {"22312", 494.2028672, Sgp4Error::MeanElements},
      {"28350", 1560.0, Sgp4Error::MeanElements},
      {"28872", 55.0, Sgp4Error::Decayed},
      {"29141", 440.0, Sgp4Error::Decayed},
      {"33333", 25.0, Sgp4Error::SemilatusRectum},
      {"33334", 0.0, Sgp4Error::PerturbedEccentricity},
      {"20413", 1844345.0, Sgp4Error::Decayed},
  };
  EXPECT_EQ(stops, expectedStops);
  std::cout << "largest differences: near-earth " << nearEarth.position << " km "
            << nearEarth.velocity << " km/s; deep-space " << deepSpace.position << " km "
            << deepSpace.velocity << " km/s; 20413 over 3.5 years " << longRun.position << " km "
            << longRun.velocity << " km/s\n";
}

TEST_F(Sgp4Verification, ChoosesTheDeepSpaceTheoryForPeriodsOf225MinutesOrMore) {
  const std::vector<std::string> nearEarth{"00005", "06251", "22312", "28057", "28350",
                                           "28872", "29141", "29238", "88888"};
  for (const VerificationSet& set : *sets_) {
    const bool expectNearEarth =
        std::find(nearEarth.begin(), nearEarth.end(), set.catalogNumber) != nearEarth.end();
    EXPECT_EQ(IsDeepSpace(InitializeSgp4(set.elements)), !expectNearEarth) << set.catalogNumber;
  }
}

// The same state to the bit, the same error.
bool SameBits(const TemeState& a, const TemeState& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::bit_cast<std::uint64_t>(a.position_km[i]) !=
            std::bit_cast<std::uint64_t>(b.position_km[i]) ||
        std::bit_cast<std::uint64_t>(a.velocity_km_s[i]) !=
            std::bit_cast<std::uint64_t>(b.velocity_km_s[i])) {
      return false;
    }
  }
  return a.error == b.error;
}

// Times in the orders a run and its users take them: on both sides of the epoch whole
// steps of the resonance (12 h) and times just off them, a walk forward from before the
// epoch past the point where the kept steps thin out, random jumps, and a walk backward.
std::vector<double> TimesInEveryOrder(std::mt19937_64& random) {
  std::vector<double> times;
  for (const double k : {0.0, 1.0, 2.0, -1.0, -2.0, 1.0, 3.0}) {
    for (const double off : {0.0, -1e-9, 1e-9, 0.5}) times.push_back(k * 720.0 + off);
  }
  std::uniform_real_distribution<double> stride(0.0, 14400.0);
  for (double t = -2880.0; t < 800.0 * 1440.0; t += stride(random)) times.push_back(t);
  std::uniform_real_distribution<double> jump(-900.0 * 1440.0, 900.0 * 1440.0);
  for (int k = 0; k < 40; ++k) times.push_back(jump(random));
  for (double t = 0.0; t > -900.0 * 1440.0; t -= stride(random)) times.push_back(t);
  return times;
}

// Deep-space sets continued from the steps they keep: every time has the bits of the
// integration from the epoch, whatever the order of the times; a set without resonance
// keeps no steps.
TEST_F(Sgp4Verification, KeptResonanceStepsGiveTheBitsOfTheIntegrationFromTheEpoch) {
  std::vector<MeanElements> sets;
  for (const VerificationSet& set : *sets_) sets.push_back(set.elements);
  std::mt19937_64 random(2311);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  for (int k = 0; k < 12; ++k) {
    MeanElements e = sets.front();
    const bool synchronous = k % 2 == 0;
    e.catalogNumber = (synchronous ? "random 24 h " : "random 12 h ") + std::to_string(k);
    e.epochJd = 2451544.5 + std::floor(uniform(-15000.0, 15000.0));
    e.epochJdFraction = uniform(0.0, 1.0);
    e.bstar = uniform(-1e-4, 1e-4);
    e.inclination_deg = synchronous ? uniform(0.0, 20.0) : uniform(50.0, 70.0);
    e.rightAscension_deg = uniform(0.0, 360.0);
    e.eccentricity = synchronous ? uniform(0.0, 0.1) : uniform(0.5, 0.75);
    e.argumentOfPerigee_deg = uniform(0.0, 360.0);
    e.meanAnomaly_deg = uniform(0.0, 360.0);
    e.meanMotion_revPerDay = synchronous ? uniform(0.95, 1.05) : uniform(1.9, 2.1);
    sets.push_back(e);
  }

  int resonant = 0;
  for (const MeanElements& elements : sets) {
    const Sgp4Model model = InitializeSgp4(elements);
    if (!IsDeepSpace(model) || model.error() != Sgp4Error::None) continue;
    ResonanceSteps steps;
    for (const double t : TimesInEveryOrder(random)) {
      ASSERT_TRUE(SameBits(PropagateSgp4(model, t, steps), PropagateSgp4(model, t)))
          << elements.catalogNumber << " at " << t << " min";
    }
    if (model.deep.resonance == Resonance::None) {
      EXPECT_TRUE(steps.after.points.empty() && steps.before.points.empty())
          << elements.catalogNumber;
      continue;
    }
    ++resonant;
    // 800 days of 12-hour steps are more than the points a side keeps: the stride grew.
    EXPECT_GT(steps.after.stride, 1) << elements.catalogNumber;
    EXPECT_LE(steps.after.points.size(), ResonanceSteps::kMaxPoints) << elements.catalogNumber;
  }
  EXPECT_GE(resonant, 12 + 5);
}

TEST(Sgp4, IssAtItsEpoch) {
  const MeanElements iss =
      ParseSet("1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991",
               "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482");
  EXPECT_DOUBLE_EQ(iss.epochJd + iss.epochJdFraction, 2458827.19339541);
  const Sgp4Model model = InitializeSgp4(iss);
  ASSERT_EQ(model.error(), Sgp4Error::None);
  EXPECT_FALSE(IsDeepSpace(model));
  const TemeState state = PropagateSgp4(model, 0.0);
  ASSERT_EQ(state.error, Sgp4Error::None);
  const std::array<double, 3> r{3469.947984, -2690.388430, 5175.831925};
  const std::array<double, 3> v{5.810229142, 4.802261185, -1.388280333};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(state.position_km[i], r[i], 1e-6) << i;
    EXPECT_NEAR(state.velocity_km_s[i], v[i], 1e-9) << i;
  }
}

TEST(Sgp4, ElementsOfNoOrbitFailAtInitialisationAndAtEveryTime) {
  const MeanElements iss =
      ParseSet("1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991",
               "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482");
  const struct {
    double eccentricity, meanMotion;
    Sgp4Error error;
  } cases[] = {
      {1.0, 15.5, Sgp4Error::MeanElements},          {-0.01, 15.5, Sgp4Error::MeanElements},
      {std::nan(""), 15.5, Sgp4Error::MeanElements}, {0.001, 0.0, Sgp4Error::MeanMotion},
      {0.001, -2.0, Sgp4Error::MeanMotion},
  };
  for (const auto& c : cases) {
    MeanElements bad = iss;
    bad.eccentricity = c.eccentricity;
    bad.meanMotion_revPerDay = c.meanMotion;
    const Sgp4Model model = InitializeSgp4(bad);
    EXPECT_EQ(model.error(), c.error) << c.eccentricity << " " << c.meanMotion;
    EXPECT_EQ(PropagateSgp4(model, 100.0).error, c.error) << c.eccentricity << " " << c.meanMotion;
  }
}

TEST(Sgp4, TimesThatAreNotFiniteGiveAnErrorInEveryBranch) {
  const MeanElements molniya =
      ParseSet("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
               "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656");
  MeanElements geostationary = molniya;
  geostationary.eccentricity = 0.0002;
  geostationary.meanMotion_revPerDay = 1.0027;
  MeanElements lowEarth = molniya;
  lowEarth.eccentricity = 0.001;
  lowEarth.meanMotion_revPerDay = 15.5;
  for (const MeanElements& elements : {molniya, geostationary, lowEarth}) {
    const Sgp4Model model = InitializeSgp4(elements);
    ASSERT_EQ(model.error(), Sgp4Error::None);
    for (const double t : {std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan("")}) {
      EXPECT_NE(PropagateSgp4(model, t).error, Sgp4Error::None)
          << elements.meanMotion_revPerDay << " rev/day at " << t;
    }
  }
}

TEST(Sgp4, EveryErrorHasAShortReason) {
  for (const auto& [error, reason] : {std::pair{Sgp4Error::Decayed, "satellite has decayed"},
                                      {Sgp4Error::MeanMotion, "mean motion is not positive"}}) {
    EXPECT_STREQ(Describe(error), reason);
  }
  for (int code = 0; code <= 6; ++code) {
    EXPECT_STRNE(Describe(static_cast<Sgp4Error>(code)), "unknown error") << code;
  }
}

}  // namespace
}  // namespace orbigon::orbit
