#include "frontends/startup/headless_host.hpp"

#include <gtest/gtest.h>

#include "frontends/pictures/snapshot_writer.hpp"
#include "frontends/test_support.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

using namespace std::string_literals;
using testing::KeysOf;
using testing::Lines;
using testing::ReadFile;
using testing::TemporaryDirectory;

TEST(HeadlessHost, DeliversTheScriptInOrderAndNothingWithoutWaiting) {
  HeadlessHost host(KeysOf({"a", "\0\x48"s, "\r"}), nullptr);
  platform::Machine machine(host);
  EXPECT_EQ(machine.WaitKey(), "a");
  EXPECT_EQ(machine.InKey(), "\0\x48"s);
  EXPECT_EQ(machine.WaitKey(), "\r");
  EXPECT_EQ(machine.InKey(), "");  // empty, without ending the program
  EXPECT_EQ(machine.InKey(), "");
}

TEST(HeadlessHost, F12IsAKeyLikeAnyOtherWithoutAWindow) {
  HeadlessHost host(KeysOf({"\0\x86"s}), nullptr);
  platform::Machine machine(host);
  EXPECT_EQ(machine.WaitKey(), "\0\x86"s);  // delivered; no screenshot is taken
}

TEST(HeadlessHost, ScriptRunningOutWhileWaitingEndsWithStatus3AfterTheSnapshots) {
  TemporaryDirectory temporary;
  SnapshotWriter snapshots(temporary.path());
  HeadlessHost host(KeysOf({"4", "2", "\r", "a", "b"}), &snapshots);
  platform::Machine machine(host);
  machine.textScreen().Print("Zoom");
  EXPECT_EQ(machine.InputNumber(), 42.0);  // snapshot 1: "Zoom? "
  try {
    machine.InputText();  // snapshot 2 at the wait; "ab" typed, then nothing more
    ADD_FAILURE() << "the line was read without its Enter";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitScriptExhausted);
    EXPECT_EQ(end.message, "key script ended while waiting for input");
    host.ProgramEnds(machine, end.status);
  }

  // The wait's snapshot shows the question as it was asked, the final one what was typed.
  EXPECT_EQ(snapshots.written(), 3);
  EXPECT_EQ(Lines(ReadFile(temporary.path() / "0001.txt"))[0], "Zoom?");
  EXPECT_EQ(Lines(ReadFile(temporary.path() / "0002.txt"))[1], "?");
  EXPECT_EQ(Lines(ReadFile(temporary.path() / "0003.txt"))[1], "? ab");
}

TEST(HeadlessHost, TheEndWritesTheFinalSnapshot) {
  TemporaryDirectory temporary;
  SnapshotWriter snapshots(temporary.path());
  HeadlessHost host(KeysOf({}), &snapshots);
  platform::Machine machine(host);
  machine.textScreen().Print("bye");
  host.ProgramEnds(machine, platform::kExitNormal);
  EXPECT_EQ(snapshots.written(), 1);
  EXPECT_EQ(Lines(ReadFile(temporary.path() / "0001.txt"))[0], "bye");
}

}  // namespace
}  // namespace orbigon::frontends
