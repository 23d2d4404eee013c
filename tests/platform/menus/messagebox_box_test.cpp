// Message boxes on the screen: their buttons answered by taps and keys, the
// owner held off meanwhile, boxes inside boxes, and the look.
#include "bar_fixture.h"

namespace {

// Button size and spacing in pixels, as BoxButton expects the box to lay them out.
constexpr int kButtonWidth = 64, kButtonHeight = 22, kGap = 8, kMargin = 8;

HWND TheBox() { return Shown(u"MessageBox"); }

// The screen rectangle of button i of n in the shown box.
RECT BoxButton(int i, int n) {
  RECT client = ClientOnScreenOf(TheBox());
  // Buttons form one row centred in the client area, kGap apart and kMargin above its bottom. With
  // a 200-pixel client and n 2, row is 136, so button 0 starts 32 in and button 1 starts 104 in.
  int row = n * kButtonWidth + (n - 1) * kGap;
  int left = client.left + (client.right - client.left - row) / 2 + i * (kButtonWidth + kGap);
  int top = client.bottom - kMargin - kButtonHeight;
  return {left, top, left + kButtonWidth, top + kButtonHeight};
}

// One entry per button layout: each button's answer from left to right, then the answers on
// Return, on Escape, and when the input runs out with the box still up.
struct ButtonSet {
  const char* name;
  UINT flags;
  std::vector<int> answers;  // button by button
  int enter;
  int escape;  // 0: Escape does nothing
  // runOut is Cancel where the box has one; the other boxes give OK or No.
  int runOut;
};

const ButtonSet kSets[] = {
    {"OK", MB_OK, {IDOK}, IDOK, IDOK, IDOK},
    {"OK Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL, IDCANCEL},
    {"OK Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL, IDCANCEL},
    {"Yes No", MB_YESNO, {IDYES, IDNO}, IDYES, 0, IDNO},
    {"Yes No, second default", MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0, IDNO},
    {"Yes No Cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL, IDCANCEL},
    {"Yes No Cancel, second default", MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL,
     IDCANCEL},
};

class MessageBoxTest : public MenusTest {
 protected:
  // Shows a box owned by the main window while the steps run, one each time
  // its loop waits; when they are over, the input ends.
  int Show(UINT flags, std::vector<std::function<void()>> steps, const char16_t* text = u"Remove Bookmark?") {
    // next and steps are captured by reference, so the callback has to be cleared before this call
    // returns.
    size_t next = 0;
    TestSetIdleCallback([&] {
      // Returning false ends the input, and the box then closes with its run-out answer.
      if (next == steps.size()) return false;
      steps[next++]();
      return true;
    });
    int answer = MessageBoxW(main_, text, u"Bookmark", flags);
    TestSetIdleCallback(nullptr);
    // A step that closes the box early leaves later steps unrun, and this check catches that.
    EXPECT_EQ(next, steps.size()) << "the box went before every step ran";
    return answer;
  }
};

TEST_F(MessageBoxTest, EachButtonAnswersATap) {
  for (const ButtonSet& set : kSets) {
    for (size_t i = 0; i < set.answers.size(); ++i) {
      SCOPED_TRACE(testing::Message() << set.name << ", button " << i);
      int n = static_cast<int>(set.answers.size());
      int answer = Show(set.flags, {[&] {
                          ASSERT_NE(TheBox(), nullptr);
                          RECT b = BoxButton(static_cast<int>(i), n);
                          // The top-left pixel of the computed rectangle must be the black frame,
                          // so a wrong layout fails here rather than through a missed tap.
                          EXPECT_EQ(Pixel(b.left, b.top), RGB(0, 0, 0)) << "the button's frame";
                          TestTap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
                        }});
      EXPECT_EQ(answer, set.answers[i]);
      EXPECT_EQ(TheBox(), nullptr);
    }
  }
}

TEST_F(MessageBoxTest, ReturnEscapeAndRunningOutOfInput) {
  for (const ButtonSet& set : kSets) {
    SCOPED_TRACE(set.name);
    EXPECT_EQ(Show(set.flags, {[] { TestKey("RETURN"); }}), set.enter) << "Return";
    EXPECT_EQ(Show(set.flags, {}), set.runOut) << "no input";
    if (set.escape != 0) {
      EXPECT_EQ(Show(set.flags, {[] { TestKey("ESCAPE"); }}), set.escape) << "Escape";
    } else {
      // Escape has to leave the box up, so a second step checks that it is still there and then
      // closes it with Return.
      int answer = Show(set.flags, {[] { TestKey("ESCAPE"); },
                                    [] {
                                      EXPECT_NE(TheBox(), nullptr) << "Escape does nothing here";
                                      TestKey("RETURN");
                                    }});
      EXPECT_EQ(answer, set.enter);
    }
  }
}

TEST_F(MessageBoxTest, ArrowsMoveTheDefaultButton) {
  // Starting from Yes, the default, two steps right reach Cancel.
  EXPECT_EQ(Show(MB_YESNOCANCEL, {[] { TestKey("RIGHT"); }, [] { TestKey("RIGHT"); }, [] { TestKey("RETURN"); }}),
            IDCANCEL);
  // One step left from the first button goes round to the last one.
  EXPECT_EQ(Show(MB_YESNOCANCEL, {[] { TestKey("LEFT"); }, [] { TestKey("RETURN"); }}), IDCANCEL) << "wraps";
}

TEST_F(MessageBoxTest, TheOwnerWaitsDisabledAndGetsTheFocusBack) {
  HWND edit = CreateWindowExW(0, u"MenusTestMain", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, main_, nullptr,
                              nullptr, nullptr);
  SetFocus(edit);
  // No idle callback is set, so the input ends at once and an OK box answers OK.
  int answer = MessageBoxW(edit, u"From a child", u"Owner", MB_OK);  // no input: cancelled at once
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(GetFocus(), edit);

  int checks = 0;
  // The first step looks at the box while it waits. The tap on the disabled owner must neither
  // answer nor close the box, or the second step would not find it.
  answer = Show(MB_OKCANCEL, {[&] {
                  HWND box = TheBox();
                  ASSERT_NE(box, nullptr);
                  EXPECT_FALSE(IsWindowEnabled(main_));
                  EXPECT_EQ(TestModalLoops(), std::vector<HWND>{box});
                  EXPECT_EQ(GetActiveWindow(), box);
                  EXPECT_EQ(GetWindow(box, GW_OWNER), main_);
                  // Taps on the owner do nothing while the box is up.
                  TestTap(120, 60);
                  ++checks;
                },
                [&] {
                  EXPECT_NE(TheBox(), nullptr);
                  TestKey("ESCAPE");
                }});
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_TRUE(TestModalLoops().empty());
  EXPECT_EQ(GetActiveWindow(), main_);
  EXPECT_EQ(GetFocus(), edit);
  // Both calls are logged, the one owned by the child first.
  ASSERT_EQ(TestMessageBoxes().size(), 2u);
  EXPECT_EQ(TestMessageBoxes()[0].owner, edit) << "the log keeps the owner as given";
}

// A command that shows a box while another box is up, in a window without a dialog.
TEST_F(MessageBoxTest, BoxesNest) {
  std::vector<int> inner;
  // The command runs inside the outer box's loop. Its inner box then uses the same idle callback,
  // so step two runs under the inner box and step three runs back under the outer one.
  onCommand = [&](UINT id) {
    if (id == 77) inner.push_back(MessageBoxW(main_, u"Inner", nullptr, MB_YESNO));
  };
  int outer = Show(MB_OKCANCEL, {[&] { PostMessageW(main_, WM_COMMAND, 77, 0); },
                                 [&] {
                                   ASSERT_EQ(TestModalLoops().size(), 2u);
                                   // The newest loop is the last entry.
                                   HWND top = TestModalLoops()[1];
                                   WCHAR title[16] = {};
                                   GetWindowTextW(top, title, 16);
                                   EXPECT_EQ(std::u16string(title), u"Error") << "no caption given";
                                   // Button 1 of 2 is No.
                                   RECT no = BoxButton(1, 2);
                                   EXPECT_EQ(GetActiveWindow(), top);
                                   TestTap(no.left + 5, no.top + 5);
                                 },
                                 [&] {
                                   EXPECT_EQ(TestModalLoops().size(), 1u);
                                   EXPECT_FALSE(IsWindowEnabled(main_)) << "still under the outer box";
                                   TestKey("RETURN");
                                 }});
  EXPECT_EQ(inner, std::vector<int>{IDNO});
  EXPECT_EQ(outer, IDOK);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

// The owner goes while its box is up, and takes the box with it.
TEST_F(MessageBoxTest, AnOwnerDestroyedMeanwhileCancelsTheBox) {
  onMessage = [&](UINT message) {
    // The box's loop dispatches the posted message, and destroying main_ there takes the box down
    // with it. The box then answers No, which is also the run-out answer for Yes/No.
    if (message == WM_USER + 2) DestroyWindow(main_);
  };
  EXPECT_EQ(Show(MB_YESNO, {[&] { PostMessageW(main_, WM_USER + 2, 0, 0); }}), IDNO);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(TheBox(), nullptr);
  EXPECT_TRUE(TestModalLoops().empty());
}

TEST_F(MessageBoxTest, AQueuedAnswerComesAfterTheBoxIsPainted) {
  int paints = 0;
  TestSetMessageSpy([&](HWND window, UINT message, WPARAM, LPARAM) {
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    if (message == WM_PAINT && std::u16string(name) == u"MessageBox") ++paints;
  });
  // Any call to this callback would mean the box waited for input.
  TestSetIdleCallback([] {
    ADD_FAILURE() << "a queued answer waits for no input";
    return false;
  });
  TestQueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(main_, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", MB_YESNOCANCEL), IDNO);
  TestSetIdleCallback(nullptr);
  TestSetMessageSpy(nullptr);
  // The queued answer is returned only after the box has been painted exactly once.
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(TheBox(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

// Recorded only, as fuzz targets want them: no box is made, so nothing is
// sent to one; the queued answer still comes first, then the cancel answer.
TEST_F(MessageBoxTest, RecordedOnlyNoBoxIsMade) {
  int messages = 0;
  TestSetMessageSpy([&](HWND window, UINT, WPARAM, LPARAM) {
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::u16string(name) == u"MessageBox") ++messages;
  });
  TestRecordMessageBoxesOnly(true);
  TestQueueMessageBoxAnswer(IDYES);
  // The first call takes the queued Yes. The second finds the queue empty and gets Cancel. The
  // third, with a null owner and caption, gets No for Yes/No.
  EXPECT_EQ(MessageBoxW(main_, u"Remove?", u"Bookmark", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBoxW(main_, u"Remove?", u"Bookmark", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Gone", nullptr, MB_YESNO), IDNO);
  TestRecordMessageBoxesOnly(false);
  TestSetMessageSpy(nullptr);
  // No message reached a window of the box's class, yet all three calls were logged.
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(TestMessageBoxes().size(), 3u);
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(MessageBoxTest, TheBoxIsCentredWithItsCaptionTextAndIcon) {
  const struct {
    const char* name;
    UINT icon;
    COLORREF ink;
  } icons[] = {
      {"none", 0, kWhite},
      {"stop", MB_ICONSTOP, RGB(208, 0, 0)},
      {"exclamation", MB_ICONEXCLAMATION, RGB(240, 200, 0)},
      {"question", MB_ICONQUESTION, kBlue},
      {"information", MB_ICONINFORMATION, kBlue},
  };
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.name);
    Show(MB_OK | icon.icon, {[&] {
           HWND box = TheBox();
           ASSERT_NE(box, nullptr);
           RECT r = Rect(box), client = ClientOnScreenOf(box);
           // A sum of 240 puts the centre at x 120; a top plus bottom within 1 of 320 puts it at y
           // 160, allowing for an odd height.
           EXPECT_EQ(r.left + r.right, 240) << "centred across";
           EXPECT_LE(std::abs(static_cast<int>(r.top + r.bottom) - 320), 1) << "and down";
           // The caption band is the part of the window above the client area.
           RECT caption{r.left, r.top, r.right, client.top};
           EXPECT_GT(Count(caption, RGB(0, 0, 128)), 20) << "the caption's title";
           // The icon's square at the top left of the client area.
           RECT square{client.left + 8, client.top + 10, client.left + 32, client.top + 34};
           // With no icon, none of the icon inks may appear in the square.
           if (icon.icon == 0) {
             EXPECT_EQ(Count(square, kBlue) + Count(square, RGB(208, 0, 0)) + Count(square, RGB(240, 200, 0)), 0);
           } else {
             EXPECT_GT(Count(square, icon.ink), 100);
           }
           TestKey("RETURN");
         }});
  }
}

TEST_F(MessageBoxTest, LongTextWrapsAndStaysOnTheScreen) {
  int shortHeight = 0, longHeight = 0;
  Show(MB_OK, {[&] {
         shortHeight = Rect(TheBox()).bottom - Rect(TheBox()).top;
         TestKey("RETURN");
       }},
       u"Short");
  std::u16string text;
  // 400 repeats of five characters give 2000 characters of text.
  for (int i = 0; i < 400; ++i) text += u"word ";
  Show(MB_OK, {[&] {
         RECT r = Rect(TheBox());
         longHeight = r.bottom - r.top;
         // The long text has to wrap into a box that still fits within 240 by 320 and stands more
         // than 100 pixels taller than the short one.
         EXPECT_GE(r.top, 0);
         EXPECT_LE(r.bottom, 320);
         EXPECT_LE(r.right - r.left, 240);
         TestKey("RETURN");
       }},
       text.c_str());
  EXPECT_GT(longHeight, shortHeight + 100);
}

}  // namespace
