// Opening and reading sequential text files through the machine.
#include "platform/sequential_file.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host.hpp"
#include "platform/machine.hpp"
#include "platform/text.hpp"
#include "support/temporary_directory.hpp"

namespace orbigon::platform {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;

// Tests write files into a folder of their own and read them back through a SequentialFile on the
// fixture's machine. Cases that should end in a fatal error mostly use a new host and machine, so
// that one failure cannot colour the next.
class SequentialFileTest : public ::testing::Test {
 protected:
  // A file a test made unreadable is made readable again, so that the folder goes.
  void TearDown() override {
    // Most tests have no locked.dat; the error code takes up that failure, where the other
    // overload would throw.
    std::error_code ignored;
    fs::permissions(directory_ / "locked.dat", fs::perms::owner_all, ignored);
  }
  // Creates the folders on the way and replaces a file of the same name. Binary mode stores line
  // ends and ^Z exactly as given. Returns the full path, ready for opening.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = directory_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

  ::testing::AssertionResult OpenFails(const std::string& name, const std::string& message,
                                       const std::string& report = {}) {
    FakeHost fresh;
    Machine m{fresh};
    // The constructor does the opening, so building the object is the whole action under test.
    return testing::EndsWithFatal(
        fresh, m, [&] { SequentialFile file(m, name); }, message, report);
  }

  orbigon::testing::TemporaryDirectory folder_{"orbigon-files"};
  const fs::path& directory_ = folder_.path();
  // Declared before machine, which is built on it, and so also destroyed after it.
  FakeHost host;
  Machine machine{host};
};

TEST_F(SequentialFileTest, ReadsAnElementsFile) {
  const std::string name = Write("orbit.dat",
                                 "Display aspect ratio\r\n1.333\r\nNumber of satellites\r\n1\r\n"
                                 "Colour\r\n14\r\nSemimajor axis (km)\r\n6778.14\r\n");
  SequentialFile file(machine, name);
  EXPECT_EQ(file.ReadText(), "Display aspect ratio");
  // Compared without tolerance: the number read must be the very double that the literal stands
  // for.
  EXPECT_EQ(file.ReadReal(), 1.333);
  EXPECT_EQ(file.ReadText(), "Number of satellites");
  EXPECT_EQ(file.ReadInteger(), 1);
  EXPECT_EQ(file.ReadText(), "Colour");
  EXPECT_EQ(file.ReadInteger(), 14);
  EXPECT_EQ(file.ReadText(), "Semimajor axis (km)");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadReal(), 6778.14);
  // The line end after the last number is still in the file, yet it does not count as something
  // left to read.
  EXPECT_TRUE(file.AtEnd());
  file.Close();
  file.Close();  // closing twice is harmless
}

TEST_F(SequentialFileTest, IntegersRoundHalfToEven) {
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. At the lower limit -32768.5 rounds
  // to -32768 and still fits a 16-bit integer.
  const std::string name = Write("n.dat", "2.5 3.5 -2.5 -3.5 0.5 1.4999 32767.4 -32768.5 7\n");
  SequentialFile file(machine, name);
  for (const int expected : {2, 4, -2, -4, 0, 1, 32767, -32768, 7}) {
    EXPECT_EQ(file.ReadInteger(), expected);
  }
}

TEST_F(SequentialFileTest, OutOfRangeNumbersOverflow) {
  // The limits apply after rounding: 32767.5 goes to the even 32768 and -32768.6 to -32769, each
  // one step out of range. 1e999 is already too large for a double.
  for (const char* content : {"32767.5\n", "-32768.6\n", "40000\n", "1e999\n"}) {
    SCOPED_TRACE(content);
    const std::string name = Write("big.dat", content);
    FakeHost fresh;
    Machine m{fresh};
    SequentialFile file(m, name);
    EXPECT_TRUE(testing::EndsWithFatal(
        fresh, m, [&] { file.ReadInteger(); }, "Overflow"));
  }
  const std::string name = Write("real.dat", "label\n-1e999\n");
  SequentialFile file(machine, name);
  // Steps over the label, so that the next read meets -1e999, which is below the range of a
  // double.
  file.ReadText();
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { file.ReadReal(); }, "Overflow"));
}

TEST_F(SequentialFileTest, ReadingPastTheEndIsFatal) {
  struct PastEnd {
    const char* content;
    int itemsBefore;
  };
  // The cases are an empty file, blank lines after the last item, a ^Z right behind an item, and a
  // ^Z before everything, which hides the label that follows it.
  for (const PastEnd c : {PastEnd{"", 0}, PastEnd{"label\n1\n\n\n", 2}, PastEnd{"label\n1\x1a", 2},
                          PastEnd{"\x1a"
                                  "label\n",
                                  0}}) {
    SCOPED_TRACE(c.content);
    const std::string name = Write("short.dat", c.content);
    for (const bool asText : {false, true}) {
      FakeHost fresh;
      Machine m{fresh};
      SequentialFile file(m, name);
      // ReadText takes any item, numbers included, so it serves to step over both the label and
      // the 1.
      for (int i = 0; i < c.itemsBefore; ++i) file.ReadText();
      // Asking for the end is harmless, also in an empty file; it is the read below that is fatal.
      EXPECT_TRUE(file.AtEnd());
      EXPECT_TRUE(testing::EndsWithFatal(
          fresh, m,
          [&] {
            if (asText) {
              file.ReadText();
            } else {
              file.ReadReal();
            }
          },
          "Input past end of file"));
    }
  }
}

TEST_F(SequentialFileTest, ReadingAClosedFileIsFatal) {
  SequentialFile file(machine, Write("x.dat", "1\n"));
  // The item in the file is still unread, so the error comes from the closing and not from the end
  // of the file.
  file.Close();
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { file.ReadReal(); }, "Bad file number"));
}

TEST_F(SequentialFileTest, NameMatchesIgnoringCase) {
  Write("sub/Orbit.Dat", "found\n");
  SequentialFile file(machine, PathOf("sub/ORBIT.DAT"));
  EXPECT_EQ(file.ReadText(), "found");
}

TEST_F(SequentialFileTest, TheExactNameWinsOverOtherCases) {
  Write("a.dat", "lower\n");
  Write("A.DAT", "upper\n");
  // Both files match but for case, and the exact spelling settles it. Without an exact match, as
  // with a.Dat in OpeningFailures, such a pair is an error.
  SequentialFile file(machine, PathOf("A.DAT"));
  EXPECT_EQ(file.ReadText(), "upper");
}

TEST_F(SequentialFileTest, EveryComponentOfAPathMatchesIgnoringCase) {
  // The dialogue upper-cases names: folders of any case, absolute or relative paths.
  Write("Data/sat/One.dat", "one\n");
  Write("Data/sat/two.dat", "two\n");
  // Upper-cases the whole path, the temporary folder's own part included, so matching has to work
  // from the first component down.
  const std::string upper = platform::UpperCase(PathOf("data/sat/one.dat"));
  const struct {
    std::string name;
    const char* text;
  } cases[] = {
      {upper, "one"},
      {PathOf("DATA/SAT/TWO.DAT"), "two"},
      {PathOf("data/sat/two.dat"), "two"},
      {PathOf("DATA/sat/./ONE.DAT"), "one"},
      {PathOf("DATA/SAT/../SAT/TWO.DAT"), "two"},
  };
  for (const auto& c : cases) {
    SequentialFile file(machine, c.name);
    EXPECT_EQ(file.ReadText(), c.text) << c.name;
  }
  const fs::path previous = fs::current_path();
  // The current directory belongs to the whole process. The results are therefore kept in
  // variables and judged after the previous folder is restored.
  fs::current_path(directory_);
  std::string relative;
  {
    SequentialFile file(machine, "DATA/SAT/ONE.DAT");
    relative = file.ReadText();
  }
  // Standard error names what is missing and the folder, as far as found, where it was
  // looked for; for a relative name too.
  const bool relativeMissing = OpenFails(
      "DATA/SAT/NONE.DAT", "File not found",
      "File not found: no file NONE.DAT in " + PathOf("Data/sat") + ", in any letter case");
  fs::current_path(previous);
  EXPECT_EQ(relative, "one");
  EXPECT_TRUE(relativeMissing);
  // The report gives the folders found as they are spelt on disk, Data, and the missing name as it
  // was asked for, MOON.
  EXPECT_TRUE(
      OpenFails(PathOf("DATA/MOON/ONE.DAT"), "Path not found",
                "Path not found: no folder MOON in " + PathOf("Data") + ", in any letter case"));
  EXPECT_TRUE(OpenFails(
      PathOf("DATA/SAT/THREE.DAT"), "File not found",
      "File not found: no file THREE.DAT in " + PathOf("Data/sat") + ", in any letter case"));
  // ONE.DAT exists but is a file used as a folder, so the path is at fault and not the file name.
  EXPECT_TRUE(OpenFails(PathOf("DATA/SAT/ONE.DAT/X"), "Path not found"));
}

TEST_F(SequentialFileTest, OpeningFailures) {
  Write("a.dat", "x");
  Write("A.DAT", "x");
  Write("plain.txt", "x");
  Write("Two/x.dat", "x");
  Write("two/x.dat", "x");
  fs::create_directories(directory_ / "folder");
  const std::string anyCase = ", in any letter case";
  EXPECT_TRUE(OpenFails(PathOf("missing.dat"), "File not found",
                        "File not found: no file missing.dat in " + directory_.string() + anyCase));
  // Two entries that match but for case: no choice would be safe.
  EXPECT_TRUE(OpenFails(PathOf("a.Dat"), "Ambiguous file name: a.dat and A.DAT both match a.Dat") ||
              OpenFails(PathOf("a.Dat"), "Ambiguous file name: A.DAT and a.dat both match a.Dat"));
  // Folders can be ambiguous as well as files. Either order of the two names is accepted, since a
  // directory listing has no fixed order.
  EXPECT_TRUE(OpenFails(PathOf("TWO/X.DAT"), "Ambiguous file name: Two and two both match TWO") ||
              OpenFails(PathOf("TWO/X.DAT"), "Ambiguous file name: two and Two both match TWO"));
  EXPECT_TRUE(OpenFails("", "File not found"));
  // The report names the first folder that is missing, so both paths give the same text however
  // deep they go.
  for (const char* name : {"nowhere/orbit.dat", "nowhere/deeper/orbit.dat"}) {
    EXPECT_TRUE(OpenFails(PathOf(name), "Path not found",
                          "Path not found: no folder nowhere in " + directory_.string() + anyCase));
  }
  EXPECT_TRUE(OpenFails(PathOf("plain.txt/orbit.dat"), "Path not found"));
  const std::string access = "Path/File access error";
  EXPECT_TRUE(OpenFails(PathOf("folder"), access,
                        access + ": cannot read " + PathOf("folder") + ": a folder"));
  // Found by ignoring case and then refused; the report shows the spelling on disk.
  EXPECT_TRUE(OpenFails(PathOf("FOLDER"), access,
                        access + ": cannot read " + PathOf("folder") + ": a folder"));
  // Devices and pipes could block or never end.
  EXPECT_TRUE(
      OpenFails("/dev/zero", access, access + ": cannot read /dev/zero: not a regular file"));
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  EXPECT_TRUE(OpenFails(PathOf("pipe"), access,
                        access + ": cannot read " + PathOf("pipe") + ": not a regular file"));
}

TEST_F(SequentialFileTest, UnreadableFileIsAnAccessError) {
  const std::string name = Write("locked.dat", "secret\n");
  fs::permissions(name, fs::perms::none);
  // Permission checks go by the effective user, so that is the one asked for here.
  if (::geteuid() != 0) {
    EXPECT_TRUE(OpenFails(name, "Path/File access error",
                          "Path/File access error: cannot read " + name + ": Permission denied"));
    return;
  }
  // Root reads every file, so the open is tried by a child that has given up root for
  // the unprivileged "nobody" (65534).
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::others_read |
                                  fs::perms::others_exec | fs::perms::group_read |
                                  fs::perms::group_exec);
  // The change of user stays within the child, and the test process keeps its rights. The child
  // leaves through _exit, so it does not run the fixture's destructors or the test runner's own
  // ending a second time.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(2);
    }
    ::_exit(OpenFails(name, "Path/File access error",
                      "Path/File access error: cannot read " + name + ": Permission denied")
                ? 0
                : 1);
  }
  int status = 0;
  // The exit status carries the verdict, because an expectation that failed in the child would not
  // be recorded in this process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the open did not fail as it should; 2: setuid failed";
}

TEST_F(SequentialFileTest, ABareNameIsLookedUpInTheCurrentDirectory) {
  Write("xyzmap.dat", "0.5,0.5,0.7071\n");
  const fs::path previous = fs::current_path();
  fs::current_path(directory_);
  double first = 0;
  {
    // The block closes the file before the current directory is changed back.
    SequentialFile file(machine, "XYZMAP.DAT");
    first = file.ReadReal();
  }
  fs::current_path(previous);
  EXPECT_EQ(first, 0.5);
}

TEST_F(SequentialFileTest, ALargeFileIsStreamed) {
  // About 3 MB: many buffers' worth, read item by item to the end.
  const std::string name = PathOf("map.dat");
  {
    std::ofstream out(name, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << "0.5,0.25,-0.125\n";
    // Blank lines at the end must not count as items, or the loop below would ask for one more
    // number and end in a fatal error.
    out << "\n\n";
  }
  SequentialFile file(machine, name);
  double sum = 0;
  long count = 0;
  while (!file.AtEnd()) {
    sum += file.ReadReal();
    ++count;
  }
  EXPECT_EQ(count, 600000);
  // Each line adds 0.5 + 0.25 - 0.125 = 0.625. These are sums of powers of two, so every partial
  // sum is exact and the total, 125000, can be compared for equality.
  EXPECT_EQ(sum, 200000 * 0.625);
}

}  // namespace
}  // namespace orbigon::platform
