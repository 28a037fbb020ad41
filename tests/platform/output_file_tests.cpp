// Files written whole or not at all.
#include "platform/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temporary_directory.hpp"

namespace orbigon::platform {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and the exact counts from Entries() hold whatever the tests before it wrote.
class OutputFileTest : public ::testing::Test {
 protected:
  // Opens the path afresh on each call, so it sees what is there at that moment. A missing file
  // gives an empty string, just as an empty file does.
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  // Counts the direct children without descending into folders. Names with a leading dot count
  // too, so a forgotten partial file shows up here.
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory_), fs::directory_iterator()));
  }

  // Declared before directory_, which binds to this object's path: members are initialised in the
  // order of their declaration.
  orbigon::testing::TemporaryDirectory folder_{"orbigon-output"};
  const fs::path& directory_ = folder_.path();
};

TEST_F(OutputFileTest, ReplaceChangesThePathOnlyWhenCommitted) {
  const fs::path path = directory_ / "out.csv";
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before OutputFile opens the path.
  std::ofstream(path) << "before";
  {
    OutputFile file(path.string(), OutputFile::Mode::Replace);
    const std::string big(200000, 'x');  // more than one buffer's worth
    file.Write(big);
    EXPECT_EQ(Read(path), "before");
    EXPECT_EQ(Entries(), 2u);  // the temporary beside it
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  EXPECT_EQ(Read(path), std::string(200000, 'x'));
  EXPECT_EQ(Entries(), 1u);

  {
    // Leaving the block without Commit() makes the destructor drop the temporary file, and the
    // contents committed above stay.
    OutputFile abandoned(path.string(), OutputFile::Mode::Replace);
    abandoned.Write("never committed");
  }
  EXPECT_EQ(Read(path), std::string(200000, 'x'));
  EXPECT_EQ(Entries(), 1u) << "the temporary file is removed";
}

TEST_F(OutputFileTest, FailuresGiveTheSystemsReasonAndLeaveNothing) {
  // A failed opening does not throw. The object keeps the error number, and a later Commit()
  // returns false.
  OutputFile folder(directory_.string(), OutputFile::Mode::Replace);
  EXPECT_EQ(folder.errorNumber(), EISDIR);
  EXPECT_FALSE(folder.Commit());

  OutputFile missing((directory_ / "no" / "such.txt").string(), OutputFile::Mode::Truncate);
  EXPECT_EQ(missing.error(), "No such file or directory");

  OutputFile full("/dev/full", OutputFile::Mode::Replace);
  // The device refuses each write for want of space. The failure is asked for at Commit(), so it
  // has to surface there even if one byte was merely buffered until then.
  full.Write("x");
  EXPECT_FALSE(full.Commit());
  EXPECT_EQ(full.error(), "No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is written in place, never replaced";

  const fs::path taken = directory_ / "taken.png";
  std::ofstream(taken) << "keep";
  OutputFile exclusive(taken.string(), OutputFile::Mode::Exclusive);
  EXPECT_EQ(exclusive.errorNumber(), EEXIST);
  // Discard() after a failed exclusive opening must not delete the file, since this object did not
  // create it.
  exclusive.Discard();
  EXPECT_EQ(Read(taken), "keep");

  OutputFile truncated((directory_ / "part.txt").string(), OutputFile::Mode::Truncate);
  truncated.Write("half");
  // Truncate writes at the path itself, so discarding has to delete that file. The one entry then
  // left is taken.png.
  truncated.Discard();
  EXPECT_FALSE(fs::exists(directory_ / "part.txt"));
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndALinkIsWrittenThrough) {
  const fs::path target = directory_ / "real" / "eph.csv";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "before";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = directory_ / "link.csv";
  // The link's target is relative and resolves against the folder that holds the link, not against
  // the current directory.
  fs::create_symlink("real/eph.csv", link);

  OutputFile file(link.string(), OutputFile::Mode::Replace);
  file.Write("after");
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(Read(target), "after");
  // The mask covers the nine read, write and execute bits, so set-user-ID, set-group-ID and sticky
  // bits stay out of the comparison.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Entries(), 2u);  // real/ and the link: no temporary file left anywhere
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(OutputFileTest, StalePartialFilesOfTheSameOutputAreRemovedAndNothingElse) {
  const fs::path path = directory_ / "eph.csv";
  // Left by a killed run: the exact pattern, older than this process.
  const std::vector<std::string> stale{".eph.csv.partial-Ab12Cd", ".eph.csv.partial-000000"};
  // Not ours to remove: other outputs, other patterns, and a run still writing (locked).
  const std::vector<std::string> kept{".eph.csv.partial-Ab12Cde",  ".eph.csv.partial-Ab12C",
                                      ".other.csv.partial-Ab12Cd", "eph.csv.partial-Ab12Cd",
                                      ".eph.csv.partial-Ab-2Cd",   ".eph.csv.partial-Locked"};
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto* names : {&stale, &kept}) {
    for (const std::string& name : *names) {
      std::ofstream(directory_ / name) << "old";
      // The time is set after the stream above has closed; a later flush would bring it back to
      // the present.
      fs::last_write_time(directory_ / name, old);
    }
  }
  const int live = ::open((directory_ / ".eph.csv.partial-Locked").c_str(), O_RDONLY);
  // A flock lock belongs to the open file description, so another open of the same file meets it
  // even within one process. It is held until after Commit().
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  OutputFile file(path.string(), OutputFile::Mode::Replace);
  file.Write("x");
  ASSERT_TRUE(file.Commit()) << file.error();
  ::close(live);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(directory_ / name)) << name;
  // The names kept have a suffix of seven or five characters instead of six, another output's
  // name, no leading dot, or a hyphen in the suffix. The last one fits the pattern and is spared
  // for its lock alone.
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(directory_ / name)) << name;
}

TEST_F(OutputFileTest, AFolderMovedMidRunStillLosesItsTemporaryFile) {
  fs::create_directories(directory_ / "a");
  // The discarded round comes first because it leaves the folder empty. After a committed round
  // eph.csv would remain, and the check for no names would fail.
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "discarded");
    OutputFile file((directory_ / "a" / "eph.csv").string(), OutputFile::Mode::Replace);
    file.Write("rows");
    // From here on the path given at opening leads nowhere, so neither Commit() nor Discard() can
    // rely on it to find the temporary file.
    fs::rename(directory_ / "a", directory_ / "b");
    if (commit) {
      ASSERT_TRUE(file.Commit()) << file.error();
    } else {
      file.Discard();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_ / "b")) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, commit ? std::vector<std::string>{"eph.csv"} : std::vector<std::string>{});
    fs::rename(directory_ / "b", directory_ / "a");
  }
}

TEST_F(OutputFileTest, APipeWithoutAReaderWaitsWithoutBlockingTheWaitCheck) {
  const fs::path pipe = directory_ / "fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Static, so that the lambda can count without capturing anything.
  static int checks = 0;
  OutputFile::SetWaitCheck([] {
    // The third call throws, which shows both that the wait asks repeatedly and that the exception
    // leaves the constructor.
    if (++checks == 3) throw std::runtime_error("stopped");
  });
  EXPECT_THROW(OutputFile(pipe.string(), OutputFile::Mode::Replace), std::runtime_error);
  EXPECT_EQ(checks, 3);
  OutputFile::SetWaitCheck(nullptr);

  // With a reader, the writes are blocking ones again and arrive whole.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading end open before there is a writer. Without it this thread would
  // wait for a writer that it opens itself further down.
  ASSERT_GE(reader, 0);
  OutputFile file(pipe.string(), OutputFile::Mode::Replace);
  file.Write("through the pipe");
  ASSERT_TRUE(file.Commit()) << file.error();
  char got[64] = {};
  // The text is 16 bytes long, few enough for the pipe to hold until this read.
  EXPECT_EQ(::read(reader, got, sizeof got), 16);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace
}  // namespace orbigon::platform
