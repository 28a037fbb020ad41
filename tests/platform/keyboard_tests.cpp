// Key reading and typed answer lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.hpp"
#include "platform/keys.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;
using testing::TextRow;

// Members are built in the order declared, so the host must come before the machine that takes it,
// and the machine before the reference to its screen. Each test gets a new fixture, with no keys
// queued and no waits counted.
class Keyboard : public ::testing::Test {
 protected:
  FakeHost host;
  Machine machine{host};
  TextScreen& screen = machine.textScreen();
};

TEST_F(Keyboard, InKeyDoesNotWait) {
  EXPECT_EQ(machine.InKey(), "");
  host.Type("a");
  host.Press(ExtendedKey(kScanUp));
  EXPECT_EQ(machine.InKey(), "a");
  // The length is given because the key begins with a NUL byte, at which a plain literal would
  // end. An extended key is that NUL and its scan code, here H for Up.
  EXPECT_EQ(machine.InKey(), std::string("\0H", 2));
  EXPECT_EQ(machine.InKey(), "");
  // Looking for a key, found or not, is never told to the host as a wait.
  EXPECT_EQ(host.waits, 0);
}

TEST_F(Keyboard, WaitKeyAnnouncesOneWait) {
  host.Type("x");
  EXPECT_EQ(machine.WaitKey(), "x");
  EXPECT_EQ(host.waits, 1);
  EXPECT_THROW(machine.WaitKey(), ProgramEnd);  // the fake host's keys ran out
}

TEST_F(Keyboard, AKeyWaitSaysWhatItIsForUntilItsKeyArrives) {
  host.Type("ab1\r");
  EXPECT_EQ(machine.WaitKey(), "a");
  EXPECT_EQ(machine.WaitKey(KeyWait::NextStep), "b");
  // The purpose is cleared once the key has arrived, so it cannot linger into whatever the program
  // does next.
  EXPECT_FALSE(machine.keyWait());
  EXPECT_EQ(machine.InputNumber(), 1);
  using Purpose = std::optional<KeyWait>;
  // Reading an answer line is a wait without a purpose, hence the empty last entry. The outer
  // parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(host.waitPurposes, (std::vector<Purpose>{KeyWait::AnyKey, KeyWait::NextStep, {}}));
}

TEST_F(Keyboard, KeysTypedAheadComeFirstAndTheirLineWaitShowsTheAnswer) {
  // The host's keys are queued first but read last, because keys typed ahead go before them.
  host.Type("n\r");
  screen.Locate(5, 1);
  machine.TypeAhead(" ");
  EXPECT_EQ(machine.WaitKey(), " ");  // a key wait begins as always
  machine.TypeAhead("-5\r");
  EXPECT_EQ(machine.InputNumber(), -5);
  EXPECT_FALSE(machine.typingAhead());
  EXPECT_EQ(machine.InputText(), "n");  // then the host's keys
  EXPECT_EQ(TextRow(machine, 5), "? -5");
  EXPECT_EQ(TextRow(machine, 6), "? n");
  // One wait each, the typed line's with its answer on the row.
  EXPECT_EQ(host.waitRows, (std::vector<std::string>{"", "? -5", "?"}));
}

// The refused answer uses up the typed keys, so the second prompt has to be answered by the host:
// one wait for each prompt, two in all.
TEST_F(Keyboard, AMalformedTypedLineLeavesTheLineToTheHost) {
  host.Type("7\r");
  machine.TypeAhead("seven\r");
  EXPECT_EQ(machine.InputNumber(), 7);
  EXPECT_EQ(TextRow(machine, 1), "? seven");
  EXPECT_EQ(TextRow(machine, 2), "Redo from start");
  EXPECT_EQ(TextRow(machine, 3), "? 7");
  EXPECT_EQ(host.waits, 2);
}

TEST_F(Keyboard, AnswerLineIsEchoedAndEnded) {
  screen.Locate(7, 1);
  host.Type("12, 31, 1999\r");
  const std::array<double, 3> values = machine.InputNumbers3();
  EXPECT_EQ(values, (std::array<double, 3>{12, 31, 1999}));
  EXPECT_EQ(TextRow(machine, 7), "? 12, 31, 1999");
  EXPECT_EQ(screen.cursorRow(), 8);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(host.waits, 1);
  // The wait is told after the prompt is printed and before any key is echoed. The prompt is "? ",
  // but TextRow leaves out trailing blanks.
  EXPECT_EQ(host.waitRows, std::vector<std::string>{"?"});
  EXPECT_EQ(host.waitReading, std::vector<bool>{true});
  EXPECT_FALSE(machine.readingLine());
}

// `answer` and `shown` can differ: blanks around "  n  " are trimmed from the result but stay on
// the row after the prompt.
struct TypingCase {
  const char* name;
  std::string keys;
  std::string answer;  // InputText's result
  std::string shown;   // the row of the answer
};

TEST_F(Keyboard, EditingKeys) {
  // Tab and 0x01 are dropped without an echo, while 0x7F and the high bytes are kept as characters
  // of the code page. Escape clears the line both in memory and on the screen, so "abc", Escape,
  // "y" leaves only "? y".
  const TypingCase cases[] = {
      {"backspace", "1x\b2\r", "12", "? 12"},
      {"backspace on an empty line", "\b\b5\r", "5", "? 5"},
      {"escape",
       "abc\x1b"
       "y\r",
       "y", "? y"},
      {"escape then nothing", "abc\x1b\r", "", "?"},
      {"control characters",
       "\t1\x01\x7f"
       "2\r",
       "1\x7f"
       "2",
       "? 1\x7f"
       "2"},
      {"high bytes", "\xe9t\xe9\r", "\xe9t\xe9", "? \xe9t\xe9"},
      {"blanks are trimmed", "  n  \r", "n", "?   n"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case puts its answer on row 1 and keeps unread keys of a failed case
    // out of the next.
    FakeHost fresh;
    Machine m{fresh};
    fresh.Type(c.keys);
    EXPECT_EQ(m.InputText(), c.answer);
    EXPECT_EQ(TextRow(m, 1), c.shown);
  }
}

// Both bytes of an extended key must be dropped; if its scan code were taken as a character, a
// stray letter would land between the 4 and the 2.
TEST_F(Keyboard, ExtendedKeysAreIgnoredInALine) {
  host.Type("4");
  host.Press(ExtendedKey(kScanLeft));
  host.Press(FunctionKey(1));
  host.Type("2\r");
  EXPECT_EQ(machine.InputNumber(), 42.0);
}

TEST_F(Keyboard, BackspaceGoesBackOverAWrappedRow) {
  screen.Locate(1, 1);
  host.Type(std::string(78, 'a'));  // "? " + 78 fills row 1
  // "b" and "c" land on row 2. The first two backspaces remove them, and the third must step back
  // over the wrap to clear the last "a" at column 80 of row 1, leaving 77.
  host.Type("bc\b\b\b\r");
  EXPECT_EQ(machine.InputText(), std::string(77, 'a'));
  EXPECT_EQ(TextRow(machine, 1), "? " + std::string(77, 'a'));
  EXPECT_EQ(TextRow(machine, 2), "");
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(Keyboard, RetypingAfterBackspaceAtTheWrapLandsInPlace) {
  screen.Locate(1, 1);
  // "b" and then "c" stand at the start of row 2 and are erased in turn, and the last backspace
  // also takes the "a" at column 80. So "d" fills that column again and "e" wraps to row 2.
  host.Type(std::string(78, 'a') + "b\bc\b\bde\r");
  EXPECT_EQ(machine.InputText(), std::string(77, 'a') + "de");
  EXPECT_EQ(TextRow(machine, 1), "? " + std::string(77, 'a') + "d");
  EXPECT_EQ(TextRow(machine, 2), "e");
}

TEST_F(Keyboard, ALongLineStopsAt255Characters) {
  screen.Locate(23, 1);
  // The 45 characters past the limit are neither kept nor echoed, but Enter still ends the full
  // line.
  host.Type(std::string(300, 'x') + "\r");
  EXPECT_EQ(machine.InputText(), std::string(255, 'x'));
  // "? " and 255 characters fill three rows and 17 columns; begun on row 23, they scroll
  // the screen once, and ending the line on the last row once more.
  EXPECT_EQ(TextRow(machine, 21), std::string(80, 'x').replace(0, 2, "? "));
  EXPECT_EQ(TextRow(machine, 22), std::string(80, 'x'));
  EXPECT_EQ(TextRow(machine, 23), std::string(80, 'x'));
  EXPECT_EQ(TextRow(machine, 24), std::string(17, 'x'));
  EXPECT_EQ(screen.cursorRow(), 25);
}

TEST_F(Keyboard, BackspaceWorksOnAFullLine) {
  // Five of the 260 characters are refused and must leave no trace. The two backspaces then take
  // the kept 255 down to 253, and there is room again for "y".
  host.Type(std::string(260, 'x') + "\b\by\r");
  EXPECT_EQ(machine.InputText(), std::string(253, 'x') + "y");
}

TEST_F(Keyboard, AMalformedLineIsAskedForAgain) {
  screen.Locate(5, 1);
  // "abc" holds no number and "1,2" holds two where one is asked for. A refused line is dropped
  // whole, so its 1 is not used.
  host.Type("abc\r1,2\r7\r");
  EXPECT_EQ(machine.InputNumber(), 7.0);
  EXPECT_EQ(TextRow(machine, 5), "? abc");
  EXPECT_EQ(TextRow(machine, 6), "Redo from start");
  EXPECT_EQ(TextRow(machine, 7), "? 1,2");
  EXPECT_EQ(TextRow(machine, 8), "Redo from start");
  EXPECT_EQ(TextRow(machine, 9), "? 7");
  EXPECT_EQ(host.waits, 3);  // every new "? " is a new wait
}

TEST_F(Keyboard, MixedItems) {
  // The kinds set how many items the line must have and how each is read, in order. The quotes
  // keep the first comma inside the text, so the line has two items and not three.
  const ItemKind kinds[] = {ItemKind::Text, ItemKind::Real};
  host.Type("\"a, b\", 2.5\r");
  const std::vector<AnswerItem> items = machine.InputLine(kinds);
  EXPECT_EQ(items, (std::vector<AnswerItem>{std::string("a, b"), 2.5}));
}

// Whether a key typed on a keyboard now is for the program, as the window and the page
// ask before queuing it.
class KeysWantedHost : public FakeHost {
 public:
  void WaitBegins(const Machine& machine) override {
    FakeHost::WaitBegins(machine);
    // Asked during the wait itself, since the answer can be different again by the time WaitKey
    // returns.
    wantedAtWaits.push_back(machine.keysWanted());
  }
  std::vector<bool> wantedAtWaits;
};

TEST(KeysWanted, EverywhereButWhileAPictureIsDrawnStraightThrough) {
  KeysWantedHost host;
  Machine machine{host};
  EXPECT_TRUE(machine.keysWanted()) << "the dialogue";
  machine.ShowGraphicsScreen();
  EXPECT_FALSE(machine.keysWanted()) << "a picture drawn straight through";
  // One key for each of the two waits below; a wait with no key left would end the program by
  // throwing.
  host.Type("ab");
  machine.WaitKey();
  EXPECT_FALSE(machine.keysWanted()) << "drawing again after the wait";
  machine.KeepKeysWhileDrawing(true);
  EXPECT_TRUE(machine.keysWanted()) << "a step of a picture that waits after every step";
  machine.WaitKey(KeyWait::NextStep);
  // Leaving the picture makes keys wanted again by itself, and the next graphics screen starts
  // without the setting made above, so a stepping picture has to ask for it each time.
  machine.ShowTextScreen();
  EXPECT_TRUE(machine.keysWanted()) << "the text screen again";
  machine.ShowGraphicsScreen();
  EXPECT_FALSE(machine.keysWanted()) << "a new picture does not step unless told";
  // The first wait came while the picture was drawn straight through, so keys were unwanted just
  // before and after it but wanted during it.
  EXPECT_EQ(host.wantedAtWaits, (std::vector<bool>{true, true})) << "every key wait";
}

}  // namespace
}  // namespace orbigon::platform
