#include "orbit/files/omm_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "orbit/files/orbit_file.hpp"
#include "orbit/files/tle_reader.hpp"

namespace orbigon::orbit {
namespace {

// python3-sgp4 ships Vanguard 1 as OMM CSV and XML; the same set as a TLE is written here.
constexpr const char* kSgp4Data = "/usr/lib/python3/dist-packages/sgp4/";
constexpr const char* kVanguardTle =
    "1 00005U 58002B   20287.20333880 -.00000016  00000-0 -22483-4 0  9998\n"
    "2 00005  34.2443 225.5254 1845686 162.2516 205.2356 10.84869164218149\n";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path << " (tools/install-deps installs python3-sgp4)";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ExpectSameElements(const MeanElements& a, const MeanElements& b) {
  EXPECT_EQ(a.catalogNumber, b.catalogNumber);
  EXPECT_EQ(a.designator, b.designator);
  EXPECT_EQ(a.classification, b.classification);
  EXPECT_EQ(a.epochJd, b.epochJd);
  EXPECT_NEAR(a.epochJdFraction, b.epochJdFraction, 1e-15);
  EXPECT_EQ(a.meanMotionDot, b.meanMotionDot);
  EXPECT_EQ(a.meanMotionDdot, b.meanMotionDdot);
  EXPECT_EQ(a.bstar, b.bstar);
  EXPECT_EQ(a.inclination_deg, b.inclination_deg);
  EXPECT_EQ(a.rightAscension_deg, b.rightAscension_deg);
  EXPECT_EQ(a.eccentricity, b.eccentricity);
  EXPECT_EQ(a.argumentOfPerigee_deg, b.argumentOfPerigee_deg);
  EXPECT_EQ(a.meanAnomaly_deg, b.meanAnomaly_deg);
  EXPECT_EQ(a.meanMotion_revPerDay, b.meanMotion_revPerDay);
  EXPECT_EQ(a.elementSetNumber, b.elementSetNumber);
  EXPECT_EQ(a.revolutionNumber, b.revolutionNumber);
}

TEST(OmmReader, VanguardFromTleCsvAndXmlGivesTheSameElements) {
  const std::string csv = FileText(std::string(kSgp4Data) + "sample_omm.csv");
  const std::string xml = FileText(std::string(kSgp4Data) + "sample_omm.xml");
  ASSERT_EQ(RecogniseLayout(csv), OrbitFileLayout::OmmCsv);
  ASSERT_EQ(RecogniseLayout(xml), OrbitFileLayout::OmmXml);
  ASSERT_EQ(RecogniseLayout(kVanguardTle), OrbitFileLayout::Tle);
  const GpElementsRead fromTle = ReadTle(kVanguardTle);
  const GpElementsRead fromCsv = ReadOmmCsv(csv);
  const GpElementsRead fromXml = ReadOmmXml(xml);
  ASSERT_TRUE(fromTle.ok()) << fromTle.error;
  ASSERT_TRUE(fromCsv.ok()) << fromCsv.error;
  ASSERT_TRUE(fromXml.ok()) << fromXml.error;
  EXPECT_TRUE(fromTle.warnings.empty());
  ASSERT_EQ(fromCsv.sets.size(), 1u);
  ASSERT_EQ(fromXml.sets.size(), 1u);
  EXPECT_EQ(fromCsv.sets[0].name, "VANGUARD 1");
  EXPECT_EQ(fromXml.sets[0].name, "VANGUARD 1");
  EXPECT_EQ(fromTle.sets[0].designator, "58002B");
  EXPECT_DOUBLE_EQ(fromTle.sets[0].bstar, -0.22483e-4);
  ExpectSameElements(fromTle.sets[0], fromCsv.sets[0]);
  ExpectSameElements(fromTle.sets[0], fromXml.sets[0]);
}

// The ISS set of tle_reader_tests.cpp in each of the four layouts.
constexpr const char* kIssCsv =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
    "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
    "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n"
    "\"ISS (ZARYA)\",1998-067A,2019-12-09T16:38:29.363424,15.50103472,.0007417,51.6439,211.2001,"
    "17.6667,85.6398,0,U,25544,999,20248,.38792E-4,.1764E-4,0\r\n";
constexpr const char* kIssJson =
    "[{\"OBJECT_NAME\":\"ISS (ZARYA)\",\"OBJECT_ID\":\"1998-067A\","
    "\"EPOCH\":\"2019-12-09T16:38:29.363424Z\",\"MEAN_MOTION\":\"15.50103472\","
    "\"ECCENTRICITY\":0.0007417,\"INCLINATION\":51.6439,\"RA_OF_ASC_NODE\":211.2001,"
    "\"ARG_OF_PERICENTER\":17.6667,\"MEAN_ANOMALY\":85.6398,\"EPHEMERIS_TYPE\":0,"
    "\"CLASSIFICATION_TYPE\":\"U\",\"NORAD_CAT_ID\":25544,\"ELEMENT_SET_NO\":999,"
    "\"REV_AT_EPOCH\":20248,\"BSTAR\":3.8792e-5,\"MEAN_MOTION_DOT\":1.764e-5,"
    "\"MEAN_MOTION_DDOT\":0,\"DECAY_DATE\":null,\"FLAG\":true}]";
constexpr const char* kIssKvn =
    "CCSDS_OMM_VERS = 2.0\n"
    "COMMENT an extract\n"
    "OBJECT_NAME = ISS (ZARYA)\n"
    "OBJECT_ID = 1998-067A\n"
    "MEAN_ELEMENT_THEORY = SGP4\n"
    "EPOCH = 2019-343T16:38:29.363424\n"
    "MEAN_MOTION = 15.50103472 [rev/day]\n"
    "ECCENTRICITY = 0.0007417\n"
    "INCLINATION = 51.6439 [deg]\n"
    "RA_OF_ASC_NODE = 211.2001 [deg]\n"
    "ARG_OF_PERICENTER = 17.6667 [deg]\n"
    "MEAN_ANOMALY = 85.6398 [deg]\n"
    "EPHEMERIS_TYPE = 0\n"
    "NORAD_CAT_ID = 25544\n"
    "ELEMENT_SET_NO = 999\n"
    "REV_AT_EPOCH = 20248\n"
    "BSTAR = 0.38792E-4 [1/ER]\n"
    "MEAN_MOTION_DOT = 0.00001764 [rev/day**2]\n"
    "MEAN_MOTION_DDOT = 0 [rev/day**3]\n";
constexpr const char* kIssXml =
    "<?xml version=\"1.0\"?>\n<!-- an extract -->\n"
    "<ndm><omm id='CCSDS_OMM_VERS' version=\"2.0\"><header/><body><segment>"
    "<metadata><OBJECT_NAME>ISS &#40;ZARYA&#x29;</OBJECT_NAME><OBJECT_ID>1998-067A</OBJECT_ID>"
    "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata><data><meanElements>"
    "<EPOCH>2019-12-09T16:38:29.363424</EPOCH><MEAN_MOTION "
    "units=\"rev/day\">15.50103472</MEAN_MOTION>"
    "<ECCENTRICITY><![CDATA[.0007417]]></ECCENTRICITY><INCLINATION>51.6439</INCLINATION>"
    "<RA_OF_ASC_NODE>211.2001</RA_OF_ASC_NODE><ARG_OF_PERICENTER>17.6667</ARG_OF_PERICENTER>"
    "<MEAN_ANOMALY>85.6398</MEAN_ANOMALY></meanElements><tleParameters>"
    "<EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><NORAD_CAT_ID>25544</NORAD_CAT_ID>"
    "<ELEMENT_SET_NO>999</ELEMENT_SET_NO><REV_AT_EPOCH>20248</REV_AT_EPOCH>"
    "<BSTAR>.38792E-4</BSTAR><MEAN_MOTION_DOT>.00001764</MEAN_MOTION_DOT>"
    "<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters></data></segment></body></omm></ndm>\n";

TEST(OmmReader, EveryLayoutReadsTheIssSetAsItsTle) {
  const GpElementsRead tle = ReadTle(
      "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
      "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n");
  ASSERT_TRUE(tle.ok());
  struct Case {
    const char* text;
    OrbitFileLayout layout;
  };
  const Case cases[] = {{kIssCsv, OrbitFileLayout::OmmCsv},
                        {kIssJson, OrbitFileLayout::OmmJson},
                        {kIssKvn, OrbitFileLayout::OmmKvn},
                        {kIssXml, OrbitFileLayout::OmmXml}};
  for (const Case& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout));
    EXPECT_EQ(RecogniseLayout(c.text), c.layout);
    const GpElementsRead read = ReadGpElements(c.text, c.layout);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.sets.size(), 1u);
    const MeanElements& s = read.sets[0];
    EXPECT_EQ(s.name, "ISS (ZARYA)");
    // The OMM epoch is the TLE's day fraction rounded to the microsecond.
    EXPECT_NEAR(s.epochJdFraction, tle.sets[0].epochJdFraction, 1e-11);
    MeanElements sameEpoch = s;
    sameEpoch.epochJdFraction = tle.sets[0].epochJdFraction;
    ExpectSameElements(sameEpoch, tle.sets[0]);
  }
}

TEST(OmmReader, TheSampleFilesHoldTheSameFiveSets) {
  const std::string data = std::string(ORBIGON_SOURCE_DIR) + "/data/";
  const GpElementsRead tle = ReadGpElements(FileText(data + "SAMPLES.TLE"), OrbitFileLayout::Tle);
  ASSERT_TRUE(tle.ok()) << tle.error;
  ASSERT_EQ(tle.sets.size(), 5u);
  EXPECT_TRUE(tle.warnings.empty());
  for (const char* name : {"SAMPLES.JSON", "SAMPLES.CSV"}) {
    SCOPED_TRACE(name);
    const std::string text = FileText(data + name);
    const GpElementsRead omm = ReadGpElements(text, RecogniseLayout(text));
    ASSERT_TRUE(omm.ok()) << omm.error;
    ASSERT_EQ(omm.sets.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(omm.sets[i].name, tle.sets[i].name);
      MeanElements sameEpoch = omm.sets[i];
      EXPECT_NEAR(sameEpoch.epochJdFraction, tle.sets[i].epochJdFraction, 1e-11);
      sameEpoch.epochJdFraction = tle.sets[i].epochJdFraction;
      ExpectSameElements(sameEpoch, tle.sets[i]);
    }
  }
}

TEST(OmmReader, SeveralMessagesInFileOrder) {
  const std::string twoCsv = std::string(kIssCsv) + "\n" +
                             "SECOND,,2020-01-01T00:00:00,14.2,0.001,98.0,10,20,30,0,U,1,,,0,0,0\n";
  const GpElementsRead csv = ReadOmmCsv(twoCsv);
  ASSERT_TRUE(csv.ok()) << csv.error;
  ASSERT_EQ(csv.sets.size(), 2u);
  EXPECT_EQ(csv.sets[1].name, "SECOND");
  EXPECT_EQ(csv.sets[1].epochJd, 2458849.5);
  EXPECT_EQ(csv.sets[1].epochJdFraction, 0.0);
  EXPECT_EQ(csv.sets[1].designator, "");

  const std::string twoKvn = std::string(kIssKvn) + "\n" + kIssKvn;
  EXPECT_EQ(ReadOmmKvn(twoKvn).sets.size(), 2u);
  const std::string twoJson = "[" + std::string(kIssJson + 1, std::strlen(kIssJson) - 2) + ",\n" +
                              std::string(kIssJson + 1);
  EXPECT_EQ(ReadOmmJson(twoJson).sets.size(), 2u);
  EXPECT_EQ(ReadOmmJson(std::string(kIssJson + 1, std::strlen(kIssJson) - 2)).sets.size(), 1u);
}

TEST(OmmReader, RecognisesLayoutsByContentAlone) {
  struct Case {
    const char* text;
    OrbitFileLayout layout;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><ndm/>", OrbitFileLayout::OmmXml},
      {"  \n<ndm>", OrbitFileLayout::OmmXml},
      {"[\n  {\"EPOCH\": 1}]", OrbitFileLayout::OmmJson},
      {"[]", OrbitFileLayout::OmmJson},
      {"epoch,mean_motion\n", OrbitFileLayout::OmmCsv},
      {"COMMENT x\nCCSDS_OMM_VERS   = 2.0\n", OrbitFileLayout::OmmKvn},
      {"ASPECT RATIO\n1.3333\nNUMBER OF SATELLITES\n1\n", OrbitFileLayout::Classical},
      {"[aspect]\n1.3\n", OrbitFileLayout::Classical},
      {"EPOCH AND MEAN_MOTION\n", OrbitFileLayout::Classical},
      {"", OrbitFileLayout::Classical},
      // Real layouts that a first look mistakes for something else.
      {"\"OBJECT_NAME\",\"EPOCH\",\"MEAN_MOTION\"\n", OrbitFileLayout::OmmCsv},
      {"<!-- a catalogue -->\n<ndm>", OrbitFileLayout::OmmXml},
      {"<n:ndm xmlns:n=\"urn:ccsds:schema:ndmxml\"><n:omm/>", OrbitFileLayout::OmmXml},
      {"<?xml version=\"1.0\"?>\n<!-- x -->\n<?style y?>\n<omm id=\"a\">", OrbitFileLayout::OmmXml},
      {"ISS\r1 25544U 98067A   19343.69339541\r2 25544  51.6439\r", OrbitFileLayout::Tle},
      {"1 25544U 98067A   19343.69339541  .00001764  00000-0  3879\n2 25544  51.6439 211.2\n",
       OrbitFileLayout::Tle},  // cut short: the TLE reader says so
      // Not an OMM in any layout, however it begins: a classical file, or not one at all.
      {"<!DOCTYPE html>\n<html><body>Not found</body></html>", OrbitFileLayout::Classical},
      {"<?xml version=\"1.0\"?><rss/>", OrbitFileLayout::Classical},
      {"{\"error\": \"No GP data found\"}", OrbitFileLayout::Classical},
      {"No GP data found", OrbitFileLayout::Classical},
      {"<ratio>\n1.3\n", OrbitFileLayout::Classical},
      {"{\"ratio\"}\n1.3\n", OrbitFileLayout::Classical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RecogniseLayout(c.text), c.layout);
  }
  // Comments before the version line, as many as the start holds.
  std::string comments;
  while (comments.size() < 60000) comments += "COMMENT a long preamble\r";
  EXPECT_EQ(RecogniseLayout(comments + "CCSDS_OMM_VERS = 2.0\r"), OrbitFileLayout::OmmKvn);
  EXPECT_EQ(RecogniseLayout(comments), OrbitFileLayout::OmmKvn);
}

TEST(OmmReader, MalformedMessagesAreRefusedWithTheRecordAndField) {
  const std::string kvn(kIssKvn);
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    OrbitFileLayout layout;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {OrbitFileLayout::OmmKvn, replaced(kvn, "THEORY = SGP4", "THEORY = SGP4-XP"),
       "OMM record 1 (ISS (ZARYA)): its mean elements are of the theory \"SGP4-XP\", not SGP4"},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "EPHEMERIS_TYPE = 0", "EPHEMERIS_TYPE = 4"),
       "OMM record 1 (ISS (ZARYA)): EPHEMERIS_TYPE \"4\" is not 0 (SGP4)"},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "EPOCH = 2019-343T16:38:29.363424\n", ""),
       "OMM record 1 (ISS (ZARYA)): EPOCH is missing"},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "2019-343T", "2019-366T"),
       "OMM record 1 (ISS (ZARYA)): EPOCH is not valid: \"2019-366T16:38:29.363424\""},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "16:38:29", "24:38:29"),
       "OMM record 1 (ISS (ZARYA)): EPOCH is not valid: \"2019-343T24:38:29.363424\""},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "BSTAR = 0.38792E-4 [1/ER]\n", ""),
       "OMM record 1 (ISS (ZARYA)): BSTAR is missing"},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "= 51.6439", "= 51,6439"),
       "OMM record 1 (ISS (ZARYA)): INCLINATION is not valid: \"51,6439 [deg]\""},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "NORAD_CAT_ID = 25544", "NORAD_CAT_ID = 25-44"),
       "OMM record 1 (ISS (ZARYA)): NORAD_CAT_ID is not valid: \"25-44\""},
      {OrbitFileLayout::OmmKvn, "OBJECT_NAME = X\n",
       "KVN line 1: OBJECT_NAME comes before CCSDS_OMM_VERS"},
      {OrbitFileLayout::OmmKvn, replaced(kvn, "COMMENT an extract", "NO EQUALS SIGN"),
       "KVN line 2: expected KEYWORD = value, not \"NO EQUALS SIGN\""},
      {OrbitFileLayout::OmmCsv, "EPOCH,MEAN_MOTION\n", "the file holds no element set"},
      {OrbitFileLayout::OmmCsv, "EPOCH,MEAN_MOTION\n2020-01-01T00:00:00\n",
       "CSV line 2: 1 fields where the header has 2"},
      {OrbitFileLayout::OmmCsv, "EPOCH,MEAN_MOTION\n\"2020,1\n",
       "CSV line 2: a quoted field is not closed"},
      {OrbitFileLayout::OmmJson, "[{\"EPOCH\": {\"a\": 1}}]",
       "JSON line 1: the field \"EPOCH\" is not flat: nested data is not read"},
      {OrbitFileLayout::OmmJson, "[\n,]", "JSON line 2: expected an object"},
      {OrbitFileLayout::OmmJson, "[{\"EPOCH\": \"\\q\"}]",
       "JSON line 1: an unknown escape in a text"},
      {OrbitFileLayout::OmmJson, "[] x", "JSON line 1: text after the end of the data"},
      {OrbitFileLayout::OmmJson, "[{\"EPOCH\" 1}]", "JSON line 1: expected ':' after \"EPOCH\""},
      {OrbitFileLayout::OmmJson, "[{\"EPOCH\": \"\\ud800x\"}]", "JSON line 1: a broken \\u escape"},
      {OrbitFileLayout::OmmJson, "[]", "the file holds no element set"},
      {OrbitFileLayout::OmmXml, "<ndm><omm><EPOCH>1</omm></ndm>",
       "XML line 1: </OMM> does not close <EPOCH>"},
      {OrbitFileLayout::OmmXml, "<ndm><omm>", "XML line 1: the element <OMM> is not closed"},
      {OrbitFileLayout::OmmXml, "<!DOCTYPE x [<!ENTITY a \"b\">]><ndm/>",
       "XML line 1: document type declarations are not read"},
      {OrbitFileLayout::OmmXml, "<ndm>\n<omm><A>&bogus;</A></omm></ndm>",
       "XML line 2: the character reference &bogus; is not known"},
      {OrbitFileLayout::OmmXml, "<ndm><omm><OBJECT_NAME>X</OBJECT_NAME></omm></ndm>",
       "OMM record 1 (X): EPOCH is missing"},
      {OrbitFileLayout::OmmXml, std::string(200, '<'), "XML line 1: a tag without a name"},
      // A key given twice would have its last value win silently.
      {OrbitFileLayout::OmmKvn, kvn + "MEAN_MOTION = 1.00273791\n",
       "KVN line 20: OMM record 1 (ISS (ZARYA)): MEAN_MOTION is given twice"},
      {OrbitFileLayout::OmmXml,
       "<ndm><omm><OBJECT_NAME>X</OBJECT_NAME>\n<COMMENT>a</COMMENT><COMMENT>b</COMMENT>"
       "<MEAN_MOTION>15</MEAN_MOTION><MEAN_MOTION>1</MEAN_MOTION></omm></ndm>",
       "XML line 2: OMM record 1 (X): MEAN_MOTION is given twice"},
      {OrbitFileLayout::OmmJson, "[{\"EPOCH\": null, \"epoch\": 2}]",
       "JSON line 1: OMM record 1: EPOCH is given twice"},
      {OrbitFileLayout::OmmCsv, "EPOCH,MEAN_MOTION,\"mean_motion\"\n",
       "CSV line 1: the column MEAN_MOTION is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GpElementsRead read = ReadGpElements(c.text, c.layout);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, c.message);
  }
}

TEST(OmmReader, CarriageReturnsAloneEndLinesAndANameKeepsItsBrackets) {
  std::string kvn(kIssKvn);
  for (char& c : kvn) c = c == '\n' ? '\r' : c;
  kvn.replace(kvn.find("ISS (ZARYA)"), 11, "IRIDIUM 7 [+]");
  const GpElementsRead read = ReadOmmKvn(kvn);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.sets.at(0).name, "IRIDIUM 7 [+]");
  EXPECT_EQ(read.sets.at(0).meanMotion_revPerDay, 15.50103472) << "the unit of a number goes";

  std::string csv(kIssCsv);
  for (char& c : csv) c = c == '\n' ? '\r' : c;
  const GpElementsRead fromCsv = ReadOmmCsv(csv + "\r\r");
  ASSERT_TRUE(fromCsv.ok()) << fromCsv.error;
  EXPECT_EQ(fromCsv.sets.size(), 1u);
  std::string tle(kVanguardTle);
  for (char& c : tle) c = c == '\n' ? '\r' : c;
  const GpElementsRead fromTle = ReadTle(tle);
  ASSERT_TRUE(fromTle.ok()) << fromTle.error;
  EXPECT_EQ(fromTle.sets.size(), 1u);
}

TEST(OmmReader, NestingDeeperThanAnyMessageIsRefusedNotFollowed) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(ReadOmmXml(deep).error, "XML line 1: elements nested too deep");
  EXPECT_FALSE(ReadOmmJson(std::string(100000, '[')).ok());
}

}  // namespace
}  // namespace orbigon::orbit
