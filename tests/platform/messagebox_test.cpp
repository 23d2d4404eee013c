/*
 * Checks the test hooks around MessageBoxW. Each call is appended to a record that
 * TestMessageBoxes returns. It is answered by the next value queued with
 * TestQueueMessageBoxAnswer, or by the box's cancel choice when the queue is empty.
 * TestRecordMessageBoxesOnly keeps boxes from being painted. Each test clears the record at its
 * start and end, so boxes from other tests do not change the counts it checks.
 */
#include <gtest/gtest.h>

#include "platform/backend/testing.h"
#include "platform/dialogs.h"
#include "platform/testing.h"

TEST(MessageBox, RecordsEachBoxAndAnswersFromTheQueue) {
  TestClearMessageBoxes();
  HWND owner = reinterpret_cast<HWND>(0x1234);
  TestQueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(MessageBoxW(owner, u"Remove?", u"Bookmark", MB_OKCANCEL), IDCANCEL);
  // This call queues no answer, so it takes the empty-queue path.
  EXPECT_EQ(MessageBoxW(nullptr, u"Gone", nullptr, MB_OK), IDOK) << "an empty queue answers OK";

  const auto& shown = TestMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(shown[0].text, u"Remove?");
  EXPECT_EQ(shown[0].caption, u"Bookmark");
  EXPECT_TRUE(shown[0].hasCaption);
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(shown[1].owner, nullptr);
  EXPECT_FALSE(shown[1].hasCaption);
  // With a null caption the record stores "Error" as its text, but hasCaption stays false, so the
  // two cases can still be told apart.
  EXPECT_EQ(shown[1].caption, u"Error");
  TestClearMessageBoxes();
  EXPECT_TRUE(TestMessageBoxes().empty());
}

// Without queued answers and without input the box is cancelled at once:
// Cancel when it has that button, No for Yes/No, else OK.
TEST(MessageBox, WithoutInputTheBoxIsCancelled) {
  const struct {
    UINT flags;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONSTOP, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_OK | MB_ICONEXCLAMATION, IDOK},
  };
  TestClearMessageBoxes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(MessageBoxW(nullptr, u"There is not enough memory, aborting", u"Error", c.flags), c.answer);
  }
  TestQueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_YESNO), IDYES) << "a queued answer goes first";
  // Five cases plus the Yes box give six entries. Entry 1 is the MB_OKCANCEL case, which shows the
  // record keeps call order.
  ASSERT_EQ(TestMessageBoxes().size(), std::size(cases) + 1);
  EXPECT_EQ(TestMessageBoxes()[1].flags, static_cast<UINT>(MB_OKCANCEL));
  // A null text is recorded as an empty string.
  EXPECT_TRUE(TestMessageBoxes().back().text.empty());
  TestClearMessageBoxes();
}

// For fuzz targets: boxes are recorded and answered as above, but no window
// is made, nothing painted and no loop run.
TEST(MessageBox, RecordedOnlyTheBoxNeverAppears) {
  TestClearMessageBoxes();
  TestRecordMessageBoxesOnly(true);
  // The present count is taken before the calls, so an equal count afterwards proves no frame was
  // painted.
  uint64_t presents = TestPresentCount();
  TestQueueMessageBoxAnswer(IDRETRY);
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Q", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBoxW(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK), IDOK);
  // The queue was drained by the Retry box, so Yes/No falls back to IDNO.
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", nullptr, MB_YESNO), IDNO);
  // Reset before the checks so the mode does not carry into later tests.
  TestRecordMessageBoxesOnly(false);
  EXPECT_EQ(TestMessageBoxes().size(), 3u);
  EXPECT_EQ(TestPresentCount(), presents) << "nothing was drawn";
  TestClearMessageBoxes();
}
