// Files written whole or not at all.
#include "platform/output_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orbigon::platform {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("orbigon-output-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory_), fs::directory_iterator()));
  }

  fs::path directory_;
};

TEST_F(OutputFileTest, ReplaceChangesThePathOnlyWhenCommitted) {
  const fs::path path = directory_ / "out.csv";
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
    OutputFile abandoned(path.string(), OutputFile::Mode::Replace);
    abandoned.Write("never committed");
  }
  EXPECT_EQ(Read(path), std::string(200000, 'x'));
  EXPECT_EQ(Entries(), 1u) << "the temporary file is removed";
}

TEST_F(OutputFileTest, FailuresGiveTheSystemsReasonAndLeaveNothing) {
  OutputFile folder(directory_.string(), OutputFile::Mode::Replace);
  EXPECT_EQ(folder.errorNumber(), EISDIR);
  EXPECT_FALSE(folder.Commit());

  OutputFile missing((directory_ / "no" / "such.txt").string(), OutputFile::Mode::Truncate);
  EXPECT_EQ(missing.error(), "No such file or directory");

  OutputFile full("/dev/full", OutputFile::Mode::Replace);
  full.Write("x");
  EXPECT_FALSE(full.Commit());
  EXPECT_EQ(full.error(), "No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is written in place, never replaced";

  const fs::path taken = directory_ / "taken.png";
  std::ofstream(taken) << "keep";
  OutputFile exclusive(taken.string(), OutputFile::Mode::Exclusive);
  EXPECT_EQ(exclusive.errorNumber(), EEXIST);
  exclusive.Discard();
  EXPECT_EQ(Read(taken), "keep");

  OutputFile truncated((directory_ / "part.txt").string(), OutputFile::Mode::Truncate);
  truncated.Write("half");
  truncated.Discard();
  EXPECT_FALSE(fs::exists(directory_ / "part.txt"));
  EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace orbigon::platform
