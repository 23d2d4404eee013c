// Scenario files: what the parser accepts and refuses, and runs from input
// to screenshot.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/backend/headless.h"
#include "platform/backend/scenario.h"
#include "window_fixture.h"

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class ScenarioParse : public ::testing::TestWithParam<ParseCase> {};

// ParseScenario must return true exactly when the row expects no errors, and the messages it
// collects must match the row's list one for one and in order, each in the form "file:line: text".
TEST_P(ScenarioParse, ReportsEachBadLine) {
  const ParseCase& c = GetParam();
  Scenario s;
  std::vector<std::string> errors;
  EXPECT_EQ(ParseScenario(c.text, "t.scn", &s, &errors), c.errors.empty());
  EXPECT_EQ(errors, c.errors);
}

const ParseCase kParse[] = {
    {"Empty", "", {}},
    {"CommentsAndBlanks", "# a comment\n\n   \t\n  # indented\r\n", {}},
    {"EveryCommand",
     "tap 1 2\r\npress 0 0\nmove 32767 5\nrelease 3 4\nkey Ctrl+Alt+F3\nkey vk_next\nkey Shift+7\nchar a\\sb\n"
     "command 40006\nidle\nscreenshot out.png\nexpect window Probe|\nexpect window |Title\n"
     "expect window Lumora\nexpect messagebox Not Found!\nanswer no\nanswer 6\n",
     {}},
    {"TapOneNumber", "tap 10\n", {"t.scn:1: tap needs X and Y"}},
    {"TapTooFar", "\n\ntap 99999 1\n", {"t.scn:3: tap: coordinates are whole numbers from 0 to 32767"}},
    {"NegativePoint", "press -1 4", {"t.scn:1: press: coordinates are whole numbers from 0 to 32767"}},
    {"UnknownKey", "# c\nkey Hyper+Q\n", {"t.scn:2: unknown key 'Hyper+Q'"}},
    {"KeyWithoutName", "key Ctrl+", {"t.scn:1: unknown key 'Ctrl+'"}},
    {"TwoKeys", "key A B", {"t.scn:1: key needs one key name"}},
    {"F25", "key F25", {"t.scn:1: unknown key 'F25'"}},
    {"CharWithoutText", "char", {"t.scn:1: char needs text"}},
    {"BadEscape", "char \\q", {"t.scn:1: unknown escape in text (\\n, \\t, \\s and \\\\ are known)"}},
    {"NotUtf8", "char \xff\xfe", {"t.scn:1: text is not UTF-8"}},
    {"Overlong", "char \xc0\xaf", {"t.scn:1: text is not UTF-8"}},
    {"CommandTooBig", "command 70000", {"t.scn:1: command needs an id from 0 to 65535"}},
    {"IdleWithArgument", "idle now", {"t.scn:1: idle takes nothing"}},
    {"ScreenshotWithoutFile", "screenshot", {"t.scn:1: screenshot needs a file"}},
    {"ExpectNothing", "expect nothing", {"t.scn:1: expect needs 'window' or 'messagebox'"}},
    {"ExpectWindowBare", "expect window", {"t.scn:1: expect window needs a class or a title"}},
    {"AnswerMaybe", "answer MAYBE",
     {"t.scn:1: answer needs OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO or a number from 1"}},
    {"AnswerZero", "answer 0",
     {"t.scn:1: answer needs OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO or a number from 1"}},
    {"Unknown", "swipe 1 2 3 4", {"t.scn:1: unknown command 'swipe'"}},
    {"SeveralBadLines", "tap 1 2\nswipe\nkey A\nchar\n", {"t.scn:2: unknown command 'swipe'", "t.scn:4: char needs text"}},
    // What the file says reaches a terminal only escaped and cut short.
    {"ControlBytesEscaped", "\x1b]0;title\x07 1\nkey \x1b[2J\n",
     {"t.scn:1: unknown command '\\x1B]0;title\\x07'", "t.scn:2: unknown key '\\x1B[2J'"}},
    {"StrayBytesAndC1Escaped", "\xff\xfe\xc2\x9b\xd7\x90\x7f x\n",
     {"t.scn:1: unknown command '\\xFF\\xFE\\xC2\\x9B\xd7\x90\\x7F'"}},
    {"LongWordCut", "key " + std::string(1 << 20, 'K') + "\n",
     {"t.scn:1: unknown key '" + std::string(40, 'K') + "...'"}},
};

// The last argument names each instantiated test after its row's name field, so a failure reports
// the row, such as TapTooFar. Row names must therefore be unique and valid test-name characters.
INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioParse, ::testing::ValuesIn(kParse),
                         [](const ::testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

// Like a compiler, the parser stops after a few bad lines: two million of
// them give a screenful, not a hundred megabytes.
TEST(ScenarioFile, StopsAfterAFewErrors) {
  // Two million lines, each an unknown command, so each would be an error if nothing stopped the
  // parser.
  std::string text;
  for (int i = 0; i < 2000000; ++i) text += "nope\n";
  Scenario s;
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseScenario(text, "t.scn", &s, &errors));
  // The list holds kScenarioMaxErrors real messages plus one closing line. The last real message
  // carries line kScenarioMaxErrors, which shows the parser stops right after the limit is reached
  // and does not skip lines before it.
  ASSERT_EQ(errors.size(), kScenarioMaxErrors + 1);
  EXPECT_EQ(errors[kScenarioMaxErrors - 1], "t.scn:" + std::to_string(kScenarioMaxErrors) + ": unknown command 'nope'");
  EXPECT_EQ(errors.back(), "t.scn: too many errors; stopping");
}

// Only a regular file is a scenario: a folder would run nothing and report
// success; a device or a pipe would be read without end, or wait for a writer.
TEST(ScenarioFile, RefusesWhatIsNotARegularFile) {
  // The process id keeps this folder apart from the folder of another test process running at the
  // same time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("lumora-scenario-file-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string fifo = (folder / "pipe").string();
  // If mkfifo failed, the pipe row below would report a missing file rather than a pipe, so the
  // test stops here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    std::string path;
    std::string error;
  };
  const Row rows[] = {
      {folder.string(), folder.string() + ": cannot read the scenario: it is a folder"},
      {fifo, fifo + ": cannot read the scenario: it is not a regular file"},
      {"/dev/zero", "/dev/zero: cannot read the scenario: it is not a regular file"},
      {"/nonexistent/x.scenario", "/nonexistent/x.scenario: cannot read the scenario: No such file or directory"},
  };
  // Each path must be refused with exactly one message that starts with the path. The missing-file
  // case ends with the system's own error text.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    Scenario s;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadScenarioFile(r.path, &s, &errors));
    EXPECT_EQ(errors, std::vector<std::string>{r.error});
  }
  std::filesystem::remove_all(folder);
}

TEST(ScenarioFile, ReadsWhatItSays) {
  Scenario s;
  std::vector<std::string> errors;
  // One line is refused, so the call returns false, but the other lines still become commands. A
  // partly bad file therefore leaves s filled.
  EXPECT_FALSE(ParseScenario("key Ctrl+Alt+F3\nchar \\u05D0\nchar a\\sb\\n\nexpect window A|B\nexpect window C\n"
                             "answer yes\nscreenshot dir/x.png\n",
                             "t", &s, &errors));
  // "\u" is no escape: the second line is refused, the rest is read.
  EXPECT_EQ(errors.size(), 1u);
  // Seven lines with one refused leave six commands, kept in file order.
  ASSERT_EQ(s.commands.size(), 6u);
  EXPECT_EQ(s.commands[0].key, static_cast<UINT>(VK_F3));
  // Modifiers are kept in the order they are written: Ctrl, then Alt, which is VK_MENU.
  EXPECT_EQ(s.commands[0].modifiers, (std::vector<UINT>{VK_CONTROL, VK_MENU}));
  EXPECT_EQ(s.commands[1].text, u"a b\n");
  // The command keeps its source line, 3, although it is the second command, because the refused
  // line still counts.
  EXPECT_EQ(s.commands[1].line, 3);
  // "A|B" splits at the bar into a class before it and a title after it, with either false. "C"
  // has no bar and sets either instead.
  EXPECT_EQ(s.commands[2].className, u"A");
  EXPECT_EQ(s.commands[2].text, u"B");
  EXPECT_FALSE(s.commands[2].either);
  EXPECT_TRUE(s.commands[3].either);
  // The lower-case "yes" is accepted and stored as the dialog result IDYES in the key field.
  EXPECT_EQ(s.commands[4].key, static_cast<UINT>(IDYES));
  EXPECT_EQ(s.commands[5].path, "dir/x.png");

  errors.clear();
  // The file's messages carry its path and its own line numbers; this file yields seven of them.
  EXPECT_FALSE(LoadScenarioFile(LUMORA_SOURCE_DIR "/tests/data/scenario/bad.scenario", &s, &errors));
  EXPECT_EQ(errors.size(), 7u);
  EXPECT_NE(errors[0].find("bad.scenario:1: "), std::string::npos);
  errors.clear();
  // errors is not cleared between the two good files, so each must add nothing for the list to
  // stay empty.
  for (const char* good : {"basic.scenario", "drag.scenario"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(LoadScenarioFile(std::string(LUMORA_SOURCE_DIR "/tests/data/scenario/") + good, &s, &errors));
    EXPECT_TRUE(errors.empty());
  }
  EXPECT_FALSE(LoadScenarioFile("/nonexistent/x.scenario", &s, &errors));
}

// Runs a parsed scenario against a real message loop in the headless backend. Each test gets its
// own folder for screenshots, and the message-box record is cleared before and after each test.
class ScenarioRun : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The name joins the random seed and the test name, so tests and repeated runs never share a
    // screenshot file.
    folder = std::filesystem::temp_directory_path() /
             ("lumora-scenario-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    TestClearMessageBoxes();
    // A left click turns the fill colour red. Command 5 shows a Yes/No box and keeps the answer.
    // Command 40005 destroys the window, and WM_DESTROY posts quit so RunLoop returns 0. Only
    // WM_PAINT is marked handled; every other message goes on to default processing.
    handler = [this](HWND h, UINT m, WPARAM w, LPARAM, bool* handled) -> LRESULT {
      if (m == WM_LBUTTONDOWN) {
        colour = RGB(255, 0, 0);
        InvalidateRect(h, nullptr, FALSE);
      }
      if (m == WM_COMMAND && LOWORD(w) == 5) boxAnswers.push_back(MessageBoxW(h, u"Hello\nthere", u"T", MB_YESNO));
      if (m == WM_COMMAND && LOWORD(w) == 40005) DestroyWindow(h);
      if (m == WM_DESTROY) PostQuitMessage(0);
      if (m != WM_PAINT) return 0;
      *handled = true;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // 240 by 320 covers the whole default screen, so every pixel of the window shows the current
      // colour.
      RECT all{0, 0, 240, 320};
      HBRUSH brush = CreateSolidBrush(colour);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      EndPaint(h, &ps);
      return 0;
    };
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    TestClearMessageBoxes();
    WindowTest::TearDown();
  }
  // The name "run.scn" is the one error messages then carry. Pointing the scenario's folder at the
  // test folder makes relative screenshot paths land there.
  void Use(const std::string& text) {
    Scenario s;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseScenario(text, "run.scn", &s, &errors));
    s.folder = folder.string();
    // The headless backend feeds the scenario's commands into the loop that RunLoop runs.
    HeadlessUseScenario(std::move(s));
  }
  std::filesystem::path folder;
  COLORREF colour = RGB(0, 0, 255);
  std::vector<int> boxAnswers;
};

TEST_F(ScenarioRun, InputChecksAndAScreenshot) {
  HWND main = Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  Use("expect window Probe|Main\ntap 120 160\nidle\nkey VK_NEXT\nchar hi\ncommand 77\nscreenshot shot.png\n"
      "expect window HHTaskBar\n");
  // Creation messages are cleared so the trace holds only what the scenario caused.
  log.clear();
  // After its last command the scenario closes the main window (CLOSE, then DESTROY below), and
  // the handler's quit makes the loop end with 0.
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(HeadlessFinish());
  EXPECT_TRUE(TestScenarioErrors().empty());
  std::vector<std::string> got;
  // KEYUP, deactivation and focus loss are dropped, so the check covers only the ordered input.
  // The tap gives a down and an up, and "char hi" gives two CHARs.
  for (const std::string& t : Trace({{main, "M"}}))
    if (t != "M:KEYUP" && t != "M:ACTIVATE(0)" && t != "M:KILLFOCUS") got.push_back(t);
  EXPECT_EQ(got, (std::vector<std::string>{"M:LBUTTONDOWN", "M:LBUTTONUP", "M:KEYDOWN", "M:CHAR", "M:CHAR",
                                           "M:COMMAND(77)", "M:CLOSE", "M:DESTROY"}));
  EXPECT_TRUE(std::filesystem::file_size(folder / "shot.png") > 100);
  const std::vector<uint32_t>& frame = TestPresentedFrame();
  ASSERT_EQ(frame.size(), 240u * 320u);
  // The frame is row-major and 240 wide, so point (120,160) is at index 160*240+120 = 38520. Red
  // there means the tap arrived and the window was repainted before the frame was taken. Frame
  // values read as 0xRRGGBB.
  EXPECT_EQ(frame[160 * 240 + 120], 0xFF0000u);
  EXPECT_EQ(frame[1 * 240 + 120], 0x000080u);  // the taskbar
}

TEST_F(ScenarioRun, AFailedCheckStopsTheInput) {
  Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  Use("\nexpect window Nothing|\ntap 120 160\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_FALSE(HeadlessFinish());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(TestScenarioErrors(), std::vector<std::string>{"run.scn:2: no window Nothing| is shown"});
  EXPECT_NE(err.find("run.scn:2: "), std::string::npos);
  EXPECT_EQ(colour, RGB(0, 0, 255));  // the tap never came
}

TEST_F(ScenarioRun, MessageBoxesAreExpectedAndAnswered) {
  Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  Use("answer NO\ncommand 5\nexpect messagebox Hello\\nthere\nanswer YES\ncommand 5\n"
      "expect messagebox Hello\\nthere\nexpect messagebox Hello\\nthere\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLoop(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxAnswers, (std::vector<int>{IDNO, IDYES}));
  // Each box is matched once: the third check finds none left.
  EXPECT_EQ(TestScenarioErrors(),
            std::vector<std::string>{"run.scn:7: no message box \"Hello\\x0Athere\" was shown"});
}

TEST_F(ScenarioRun, CommandsLeftWhenTheProgramEndsAreReported) {
  Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  Use("command 40005\n# the program is gone now\ntap 1 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_FALSE(HeadlessFinish());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(TestScenarioErrors(), std::vector<std::string>{"run.scn:3: the program ended before this command"});
}

}  // namespace
