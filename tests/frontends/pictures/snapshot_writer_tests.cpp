#include "frontends/pictures/snapshot_writer.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include "frontends/test_support.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

using testing::Lines;
using testing::ReadFile;
using testing::ReadPngSize;
using testing::SilentHost;
using testing::TemporaryDirectory;

TEST(ScreenText, TextScreenIs25RowsTrimmedInUtf8) {
  SilentHost host;
  platform::Machine machine(host);
  machine.textScreen().Locate(1, 1);
  machine.textScreen().Print("Hello   ");
  machine.textScreen().Locate(3, 78);
  machine.textScreen().Print("xyz");
  machine.textScreen().Locate(4, 5);
  machine.textScreen().Print("35.0\xf8 N");  // the degree sign of code page 437
  machine.textScreen().Locate(25, 1);
  machine.textScreen().Print("  last row");

  const std::vector<std::string> lines = Lines(ScreenText(machine));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "Hello");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], std::string(77, ' ') + "xyz");
  EXPECT_EQ(lines[3], "    35.0\xc2\xb0 N");
  EXPECT_EQ(lines[24], "  last row");
  for (int row : {5, 10, 23}) EXPECT_EQ(lines[static_cast<std::size_t>(row)], "") << row;
  EXPECT_EQ(ScreenText(machine).back(), '\n');
}

TEST(ScreenText, GraphicsScreenIs30Rows) {
  SilentHost host;
  platform::Machine machine(host);
  machine.textScreen().Print("left behind on the text screen");
  machine.ShowGraphicsScreen();
  machine.textScreen().Locate(1, 1);
  machine.textScreen().Print("Viewpoint");
  machine.textScreen().Locate(30, 71);
  machine.textScreen().Print("bottom");
  machine.raster().Line(0, 0, 639, 479, 15);  // pixels are not text

  const std::vector<std::string> lines = Lines(ScreenText(machine));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "Viewpoint");
  EXPECT_EQ(lines[29], std::string(70, ' ') + "bottom");
  for (std::size_t row = 1; row < 29; ++row) EXPECT_EQ(lines[row], "") << row;
}

TEST(SnapshotWriter, WritesNumberedTextAndPicturePairs) {
  TemporaryDirectory temporary;
  const std::filesystem::path directory = temporary.path() / "runs" / "first";  // parents too
  SnapshotWriter writer(directory);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                          std::filesystem::directory_iterator()),
            1)
      << "the write test leaves nothing behind but the folder's record";
  EXPECT_TRUE(std::filesystem::exists(directory / SnapshotWriter::kMarkerName));

  SilentHost host;
  platform::Machine machine(host);
  machine.textScreen().Print("text screen");
  writer.Write(machine);
  machine.ShowGraphicsScreen();
  machine.textScreen().Print("graphics screen");
  writer.Write(machine);
  EXPECT_EQ(writer.written(), 2);

  EXPECT_EQ(Lines(ReadFile(directory / "0001.txt"))[0], "text screen");
  EXPECT_EQ(Lines(ReadFile(directory / "0001.txt")).size(), 25u);
  EXPECT_EQ(Lines(ReadFile(directory / "0002.txt"))[0], "graphics screen");
  EXPECT_EQ(Lines(ReadFile(directory / "0002.txt")).size(), 30u);

  const testing::PngSize text = ReadPngSize(directory / "0001.png");
  ASSERT_TRUE(text.valid);
  EXPECT_EQ(text.width, 640);
  EXPECT_EQ(text.height, 400);
  const testing::PngSize graphics = ReadPngSize(directory / "0002.png");
  ASSERT_TRUE(graphics.valid);
  EXPECT_EQ(graphics.width, 640);
  EXPECT_EQ(graphics.height, 480);
  EXPECT_FALSE(std::filesystem::exists(directory / "0003.txt"));
}

TEST(SnapshotWriter, UnusableDirectoryIsRefusedAtOnceWithItsReason) {
  TemporaryDirectory temporary;
  const std::filesystem::path file = temporary.path() / "plain-file";
  testing::WriteFile(file, "x");
  for (const std::filesystem::path& directory : {file, file / "below"}) {
    try {
      SnapshotWriter writer(directory);
      ADD_FAILURE() << "accepted " << directory;
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.status, platform::kExitFatal);
      const std::string& message = end.message;
      const std::string expected = "cannot write snapshots to " + directory.string() + ": ";
      EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
      EXPECT_GT(message.size(), expected.size()) << "no reason given";
    }
  }
}

TEST(SnapshotWriter, ASnapshotThatCannotBeWrittenIsAnError) {
  TemporaryDirectory temporary;
  SnapshotWriter writer(temporary.path() / "shots");
  SilentHost host;
  platform::Machine machine(host);
  writer.Write(machine);
  std::filesystem::remove_all(temporary.path() / "shots");  // taken away under the program
  try {
    writer.Write(machine);
    ADD_FAILURE() << "wrote into a removed folder";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitFatal);
    EXPECT_EQ(
        end.message.rfind("cannot write " + (temporary.path() / "shots" / "0002.txt").string() +
                              ": No such file or directory",
                          0),
        0u)
        << end.message;
  }
}

TEST(SnapshotWriter, AReusedFolderLosesOnlyTheEarlierRunsSnapshotsAndNeverAnInput) {
  TemporaryDirectory temporary;
  const std::filesystem::path folder = temporary.path();
  SilentHost host;
  platform::Machine machine(host);
  {
    SnapshotWriter earlier(folder);
    for (int i = 0; i < 4; ++i) earlier.Write(machine);
    earlier.RemoveEarlierSnapshots();
  }
  for (const char* name : {"notes.txt", "0001.txt.bak", "001.png", "0002.jpg"}) {
    testing::WriteFile(folder / name, "the user's");
  }
  platform::RunFiles files;
  files.NoteInput((folder / "0003.txt").string());  // an earlier snapshot read by this run
  SnapshotWriter writer(folder, &files);
  writer.Write(machine);
  writer.RemoveEarlierSnapshots();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{".orbigon-snapshots", "0001.png", "0001.txt", "0001.txt.bak",
                                      "0002.jpg", "0003.txt", "001.png", "notes.txt"}));
  try {
    files.NoteInput((folder / "0001.png").string());
    ADD_FAILURE() << "a snapshot of this run read as an input";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.message,
              "cannot read " + (folder / "0001.png").string() + ": it is an output of this run");
  }

  // A file named as a snapshot that is not as a snapshot run left it is the user's: the
  // folder is refused before anything is written or removed.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string name;
  };
  const std::vector<Case> cases{
      {"edited in place", [&] { testing::WriteFile(folder / "0001.txt", "0.7\n1\n"); }, "0001.txt"},
      {"put in a folder without a record",
       [&] {
         std::filesystem::remove(folder / SnapshotWriter::kMarkerName);
         testing::WriteFile(folder / "0001.txt", "0.7\n1\n");
       },
       "0001.png"},
  };
  for (const Case& c : cases) {
    c.change();
    try {
      SnapshotWriter refused(folder, &files);
      ADD_FAILURE() << c.what;
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.message, "cannot write snapshots to " + folder.string() + ": it holds " +
                                 c.name + ", which no snapshot run wrote; choose another folder")
          << c.what;
    }
  }
  EXPECT_EQ(ReadFile(folder / "0001.txt"), "0.7\n1\n");
}

}  // namespace
}  // namespace orbigon::frontends
