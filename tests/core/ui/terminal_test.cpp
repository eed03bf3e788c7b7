// The toolkit's rules, through a small pair of test screens: the screen
// stack, the focus, key events and cancelled keys, MaxLength and Locked,
// Esc, message-box answers and errors raised by handlers.
#include "core/ui/terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "core/db/engine.h"
#include "support/temp_dir.h"

namespace gw::ui {
namespace {

// Each message box is recorded as its summed button flags, title and prompt, and answered from the
// front of the answers queue. The clock is fixed and printed text is dropped.
class FakeFrontEnd final : public FrontEnd {
 public:
  int messageBox(const MessageBoxRequest& box) override {
    boxes.push_back(std::to_string(box.buttons) + " " + box.title + ": " + box.prompt);
    // With no answer queued every box gets vbOK, so a test that expects a single error box need
    // not queue anything.
    if (answers.empty()) return vbOK;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  DateTime now() override { return DateTime{46083.5}; }
  void print(const std::string&) override {}

  std::vector<std::string> boxes;
  std::deque<int> answers;
};

// Handlers reach the running fixture's log through this pointer. The fixture sets it before
// starting the terminal and clears it on teardown, so Log may only run while a fixture is alive.
std::string* g_log = nullptr;
// Every entry ends with a blank, which is why each expected log string ends with one.
void Log(const std::string& what) {
  *g_log += what + " ";
}

constexpr FormSpec kFirst{.name = "first"};
// A MaxLength of 5 is what cuts "1234567" to "12345" in the MaxLength test.
constexpr ControlSpec kCode{.name = "code", .max_length = 5};
constexpr ControlSpec kShown{.name = "shown", .locked = true};
constexpr ControlSpec kPanel{.name = "panel"};
// Placed inside panel, so hiding that frame makes this box unusable.
constexpr ControlSpec kInside{.name = "inside", .container = "panel"};
constexpr ControlSpec kFlag{.name = "flag"};
constexpr ControlSpec kOpen{.name = "open", .caption = "Apri"};
// The cancel flag makes this the button that Esc presses on the first screen.
constexpr ControlSpec kQuit{.name = "quit", .caption = "Esci", .cancel = true};

class First final : public Screen {
 public:
  explicit First(Terminal& t)
      : Screen(t, kFirst),
        code(*this, kCode),
        shown(*this, kShown),
        panel(*this, kPanel),
        inside(*this, kInside),
        flag(*this, kFlag),
        open(*this, kOpen),
        quit(*this, kQuit) {
    code.GotFocus = [] { Log("code.GotFocus"); };
    code.LostFocus = [] { Log("code.LostFocus"); };
    code.KeyDown = [](int& k, int) { Log("KeyDown" + std::to_string(k)); };
    // Runs after KeyDown for each typed character. '*' is set to 0, which cancels the key so no
    // Change follows. a-z become A-Z by subtracting the distance between the cases. Enter empties
    // the text.
    code.KeyPress = [this](int& k) {
      Log("KeyPress" + std::to_string(k));
      if (k == '*') k = 0;
      if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
      if (k == 13) code.setText("");
    };
    code.Change = [this] { Log("Change=" + code.Text()); };
    shown.GotFocus = [] { Log("shown.GotFocus"); };
    shown.Change = [] { Log("shown.Change"); };
    inside.GotFocus = [] { Log("inside.GotFocus"); };
    flag.Click = [this] { Log("flag=" + std::to_string(flag.Value())); };
    open.GotFocus = [] { Log("open.GotFocus"); };
    // Logs on both sides of Show. The log shows second's Load running inside Show, before the
    // handler resumes, while field gets the focus only after the handler returns.
    open.Click = [this] {
      Log("open.Click");
      Show("second");
      Log("after Show");
    };
    // Unloads only on vbYes. The summed flags are the 292 the Esc test expects to see recorded.
    quit.Click = [this] {
      if (MsgBox("Uscire?", vbYesNo + vbQuestion + vbDefaultButton2, "Fine") == vbYes) Unload();
    };
  }
  void Form_Load() override { Log("first.Load"); }

  TextBox code, shown;
  Frame panel;
  TextBox inside;
  CheckBox flag;
  Button open, quit;
};

constexpr FormSpec kSecond{.name = "second"};
constexpr ControlSpec kField{.name = "field"};
// close is this screen's cancel button, so Esc unloads it and brings back the opener.
constexpr ControlSpec kClose{.name = "close", .cancel = true};
constexpr ControlSpec kHide{.name = "hide"};
constexpr ControlSpec kFail{.name = "fail"};

class Second final : public Screen {
 public:
  explicit Second(Terminal& t)
      : Screen(t, kSecond),
        field(*this, kField),
        close(*this, kClose),
        hide(*this, kHide),
        fail(*this, kFail) {
    field.GotFocus = [] { Log("field.GotFocus"); };
    close.GotFocus = [] { Log("close.GotFocus"); };
    close.Click = [this] { Unload(); };
    // Hides the control that holds the focus, to check that the focus moves on to the next control
    // in tab order.
    hide.Click = [this] { hide.Visible = false; };
    // A plain exception from a handler; the terminal turns it into a box with flags 16, the title
    // Errore and the exception's message.
    fail.Click = [] { throw std::runtime_error("Overflow"); };
  }
  void Form_Load() override { Log("second.Load"); }
  void Form_Unload() override { Log("second.Unload"); }

  TextBox field;
  Button close, hide, fail;
};

// Members are built in declaration order, so the terminal, declared last, gets a front end,
// registry and folder that already exist. Both screens are registered before start, so each test
// begins with first loaded and code focused.
class TerminalTest : public testing::Test {
 protected:
  TerminalTest() {
    // Set before start, because start already runs first's Form_Load and code.GotFocus handlers.
    g_log = &log;
    registry.add("first", [](Terminal& t) { return std::make_unique<First>(t); });
    registry.add("second", [](Terminal& t) { return std::make_unique<Second>(t); });
    terminal.start("first");
  }
  ~TerminalTest() override { g_log = nullptr; }

  // stack().front() is the bottom screen, while terminal.front() is the top one. After open is
  // clicked, the top is second and the stack holds two screens.
  First& first() { return *dynamic_cast<First*>(terminal.stack().front()); }
  Second& second() { return *dynamic_cast<Second*>(terminal.front()); }
  // Returns the log and empties it, so each expectation covers only the events since the last
  // take.
  std::string take() { return std::exchange(log, ""); }

  std::string log;
  test::TempDir dir;
  FakeFrontEnd front_end;
  ScreenRegistry registry;
  Terminal terminal{front_end, registry, dir.path()};
};

TEST_F(TerminalTest, StartLoadsTheStartScreenAndFocusesItsFirstControl) {
  EXPECT_EQ(take(), "first.Load code.GotFocus ");
  EXPECT_EQ(terminal.front()->name(), "first");
  EXPECT_EQ(terminal.focused()->name(), "code");
}

TEST_F(TerminalTest, ShowRunsLoadOnceAndTheOpenerComesBackWithItsFocus) {
  terminal.click(first().open);
  EXPECT_EQ(take(),
            "first.Load code.GotFocus code.LostFocus open.GotFocus open.Click second.Load after "
            "Show field.GotFocus ");
  EXPECT_EQ(terminal.front()->name(), "second");
  ASSERT_EQ(terminal.stack().size(), 2u);

  // Esc presses second's cancel button, close, which unloads it; open gets the focus back.
  terminal.escape();
  EXPECT_EQ(take(), "second.Unload open.GotFocus ");
  EXPECT_EQ(terminal.front()->name(), "first");

  // Load runs again because second was unloaded. No focus change is logged because open already
  // holds the focus.
  terminal.click(first().open);
  EXPECT_EQ(take(), "open.Click second.Load after Show field.GotFocus ");
}

TEST_F(TerminalTest, TypedKeysRunKeyDownKeyPressAndChangeUnlessCancelled) {
  take();
  // 'a' shows as KeyDown65 and KeyPress97 before the handler raises it. '*' gets no Change because
  // its KeyPress sets the key to 0.
  terminal.type(first().code, "1a*2");
  EXPECT_EQ(take(),
            "KeyDown49 KeyPress49 Change=1 KeyDown65 KeyPress97 Change=1A KeyDown0 KeyPress42 "
            "KeyDown50 KeyPress50 Change=1A2 ");
  EXPECT_EQ(first().code.Text(), "1A2");
}

TEST_F(TerminalTest, MaxLengthStopsTypingAndASelectionIsReplaced) {
  terminal.type(first().code, "1234567");
  EXPECT_EQ(first().code.Text(), "12345");
  // SelStart 1 with SelLength 3 selects "234" of "12345". Typing 9 replaces it, giving "1"+"9"+"5"
  // = "195".
  first().code.SelStart = 1;
  first().code.SelLength = 3;
  terminal.type(first().code, "9");
  EXPECT_EQ(first().code.Text(), "195");
  first().code.selectAll();
  terminal.type(first().code, "7");
  EXPECT_EQ(first().code.Text(), "7");
}

TEST_F(TerminalTest, LockedBoxTakesTheFocusAndKeysButNoText) {
  take();
  // A locked box takes the focus, but no KeyPress or Change is logged and the text stays empty.
  terminal.type(first().shown, "12");
  EXPECT_EQ(take(), "code.LostFocus shown.GotFocus ");
  EXPECT_EQ(first().shown.Text(), "");
  EXPECT_EQ(terminal.focused()->name(), "shown");
}

TEST_F(TerminalTest, EnterAndDownReachTheFocusedControl) {
  terminal.type(first().code, "12");
  take();
  // Enter reaches KeyDown and KeyPress, then code's handler empties the text, hence a Change with
  // nothing after '='. Down (40) reaches KeyDown only.
  terminal.pressKey(first().code, 13);
  EXPECT_EQ(take(), "KeyDown13 KeyPress13 Change= ");
  terminal.pressKey(first().code, 40);
  EXPECT_EQ(take(), "KeyDown40 ");
  // Enter on open first moves the focus to it, then clicks it.
  terminal.pressKey(first().open, 13);
  EXPECT_EQ(take(),
            "code.LostFocus open.GotFocus open.Click second.Load after Show field.GotFocus ");
}

// A scanner sends a GS1-128 code as "]C1" or GS, then the fields with GS
// between them: the scan field holds it whole, past its MaxLength, and its
// Enter sees the GTIN, or the whole string where the field asks for it.
TEST_F(TerminalTest, AScanFieldReadsAGs1CodeAtEnter) {
  TextBox& code = first().code;
  // MaxLength 13 is shorter than the scan, yet the expected text keeps the scan whole.
  code.MaxLength = 13;
  terminal.type(code, "]C10108001234567897\03510LOT");
  EXPECT_EQ(code.Text(), "]C10108001234567897\03510LOT");
  take();
  // At Enter the text becomes the GTIN without its leading zero, with its own Change before
  // KeyDown13; KeyPress13 then empties it.
  terminal.pressKey(code, 13);
  EXPECT_EQ(take(), "Change=8001234567897 KeyDown13 KeyPress13 Change= ");

  // A wrong check digit: the message and nothing else.
  terminal.type(code, "\0350108001234567890");
  take();
  // The check digit fails: no key event runs, one box is recorded and the scanned text stays as it
  // was.
  terminal.pressKey(code, 13);
  EXPECT_EQ(take(), "");
  EXPECT_EQ(front_end.boxes, std::vector<std::string>{"16 : Codice non valido"});
  EXPECT_EQ(code.Text(), "\0350108001234567890");

  code.setText("");
  code.takes_element_strings = true;
  terminal.type(code, "]C102180012345678943712");
  take();
  // With takes_element_strings the whole scan stays as the text, so no GTIN Change comes before
  // KeyDown13.
  terminal.pressKey(code, 13);
  EXPECT_EQ(take(), "KeyDown13 KeyPress13 Change= ");

  // Elsewhere GS is a control character like any other.
  code.keyboard = Keyboard::Text;
  // With the text keyboard, "12", GS, "3" is stored as "123".
  code.setText("12\0353");
  EXPECT_EQ(code.Text(), "123");
  terminal.type(code, "\0354");
  EXPECT_EQ(code.Text(), "1234");
}

TEST_F(TerminalTest, ControlsInAHiddenFrameAreNotUsable) {
  EXPECT_TRUE(first().inside.usable());
  // Hiding the frame hides what it contains, so SetFocus on inside leaves the focus on code.
  first().panel.Visible = false;
  EXPECT_FALSE(first().inside.shown());
  EXPECT_FALSE(first().inside.usable());
  first().inside.SetFocus();
  EXPECT_EQ(terminal.focused()->name(), "code");
}

TEST_F(TerminalTest, AFocusedControlThatHidesPassesTheFocusOnInTabOrder) {
  terminal.click(first().open);
  terminal.click(second().hide);
  EXPECT_EQ(terminal.focused()->name(), "fail");
}

// The value is already toggled when Click logs it: 1, then 0. Setting the value from code runs
// Click too. Only code.LostFocus shows because flag has no GotFocus handler.
TEST_F(TerminalTest, CheckBoxClickTogglesBeforeClickRuns) {
  take();
  terminal.click(first().flag);
  terminal.click(first().flag);
  EXPECT_EQ(take(), "code.LostFocus flag=1 flag=0 ");
  first().flag.setValue(1);
  EXPECT_EQ(take(), "flag=1 ");
}

// Esc presses quit. The first box gets vbNo and nothing happens. The second gets vbYes, and Unload
// removes the only screen, so the terminal ends with no front screen.
TEST_F(TerminalTest, EscAnswersWithTheCancelButtonAndYesNoAnswersCount) {
  front_end.answers = {vbNo, vbYes};
  terminal.escape();
  EXPECT_FALSE(terminal.ended());
  terminal.escape();
  EXPECT_TRUE(terminal.ended());
  EXPECT_EQ(terminal.front(), nullptr);
  ASSERT_EQ(front_end.boxes.size(), 2u);
  EXPECT_EQ(front_end.boxes[0], "292 Fine: Uscire?");
}

TEST_F(TerminalTest, AnErrorInAHandlerIsShownAndTheScreenStaysUsable) {
  terminal.click(first().open);
  terminal.click(second().fail);
  ASSERT_EQ(front_end.boxes.size(), 1u);
  EXPECT_EQ(front_end.boxes[0], "16 Errore: Overflow");
  // After the error box, second still answers clicks: close unloads it and first is on top again.
  terminal.click(second().close);
  EXPECT_EQ(terminal.front()->name(), "first");
}

TEST_F(TerminalTest, ADatabaseErrorBecomesAMessageBox) {
  terminal.click(first().open);
  // The handler is replaced after second is shown. Opening a file that does not exist becomes a
  // box with the engine's message.
  second().fail.Click = [this] { terminal.databases().open("\\quib\\dati.mdb"); };
  terminal.click(second().fail);
  ASSERT_EQ(front_end.boxes.size(), 1u);
  EXPECT_EQ(front_end.boxes[0], "16 Errore: Impossibile trovare il file '\\quib\\dati.mdb'.");
}

}  // namespace
}  // namespace gw::ui
