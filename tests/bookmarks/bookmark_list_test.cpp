/*
 * Tests the bookmark list, which is a global array BookmarkList holding BookmarkCount WORD article
 * numbers followed by a 0 entry. The list is loaded from and saved to a REG_BINARY "Bookmarks"
 * value under SETTINGS_KEY. The fixture loads the list before each test and frees it after, and
 * List() copies the array while checking the 0 end entry. Tests drive AddBookmark, RemoveBookmark
 * and ToggleBookmark through the CurrentArticle global, then compare the list and the saved bytes,
 * which are little-endian words ending in a 0 word. Answers for the removal prompt are queued
 * before the toggle that asks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bookmarks/bookmark_list.h"
#include "platform/dialogs.h"
#include "platform/testing.h"
#include "registry_fixture.h"
#include "settings/program_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Test fixture on the registry fixture; every test starts with the list already loaded and ends
// with it freed.
class Bookmarks : public MemoryRegistry {
 protected:
  // The message boxes are cleared before loading, so each test sees only the boxes its own calls
  // produce.
  void SetUp() override {
    MemoryRegistry::SetUp();
    TestClearMessageBoxes();
    LoadBookmarks();
  }
  // Teardown runs in the reverse order of SetUp: the list is freed before the registry fixture is
  // torn down.
  void TearDown() override {
    FreeBookmarks();
    TestClearMessageBoxes();
    MemoryRegistry::TearDown();
  }

  // Returns an empty vector when no list is allocated, so a null list and an empty list compare
  // alike; otherwise it copies BookmarkCount entries and expects the entry after them to be the 0
  // end mark.
  static std::vector<WORD> List() {
    std::vector<WORD> out;
    if (BookmarkList == nullptr) return out;
    for (WORD i = 0; i < BookmarkCount; ++i) out.push_back(BookmarkList[i]);
    EXPECT_EQ(BookmarkList[BookmarkCount], 0) << "the list ends with its 0 entry";
    return out;
  }

  // AddBookmark takes its side from CurrentArticle, so the helper sets that global first.
  static void Add(WORD n) {
    CurrentArticle = n;
    AddBookmark();
  }
};

}  // namespace

// The second Add(5) leaves a single 5, and the save writes 5 and 1 as little-endian words followed
// by the 0 word. Removing both entries leaves an allocated but empty list, which saves as just {0,
// 0}.
TEST_F(Bookmarks, AddRefusesDuplicatesAndSavesWithTheEndMark) {
  Add(5);
  Add(1);
  Add(5);
  EXPECT_EQ(List(), (std::vector<WORD>{5, 1}));
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks"), std::make_pair(DWORD{REG_BINARY}, Bytes{5, 0, 1, 0, 0, 0}));

  CurrentArticle = 5;
  RemoveBookmark();
  EXPECT_EQ(List(), (std::vector<WORD>{1}));
  CurrentArticle = 1;
  RemoveBookmark();
  EXPECT_EQ(List(), std::vector<WORD>{});
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, (Bytes{0, 0}));

  // After FreeBookmarks there is no list at all, yet the save still writes the same two zero bytes
  // as an empty list.
  FreeBookmarks();
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, (Bytes{0, 0})) << "no list: a single 0";
}

// Table of raw stored values and the list each one loads to. Loading keeps every whole
// little-endian word except 0, stops at the last whole word, and keeps duplicates and unknown
// numbers. For example, {5, 0, 1, 0, 9} is five bytes: the words 5 and 1 are kept and the lone 9
// is dropped.
TEST_F(Bookmarks, StoredValuesAlwaysGiveAListThatEndsInsideIt) {
  struct Row {
    const char* name;
    Bytes stored;  // empty with missing: no value at all
    bool missing;
    // Whether a list is allocated after loading; in the table only the missing value leaves it
    // null.
    bool hasList;
    std::vector<WORD> want;
  } rows[] = {
      {"missing: no list", {}, true, false, {}},
      {"00 00: an empty list", {0, 0}, false, true, {}},
      {"two entries and the end mark", {5, 0, 1, 0, 0, 0}, false, true, {5, 1}},
      {"no end mark: every whole entry is kept", {5, 0, 7, 0}, false, true, {5, 7}},
      {"odd length: the half entry is dropped", {5, 0, 1, 0, 9}, false, true, {5, 1}},
      {"a side stored twice is taken as stored", {5, 0, 1, 0, 5, 0, 0, 0}, false, true, {5, 1, 5}},
      {"numbers that name no side are taken as stored", {221, 0, 3, 0, 0xFF, 0xFF, 0x2C, 0x01, 4, 0}, false,
       true, {221, 3, 0xFFFF, 300, 4}},
      {"one byte: an empty list", {9}, false, true, {}},
      {"zero bytes: an empty list", {}, false, true, {}},
      {"a 0 in the middle is dropped, the entries after it kept", {5, 0, 0, 0, 7, 0, 0, 0}, false, true, {5, 7}},
  };
  // Each row runs on its own: the registry file is chosen again, the value is written unless the
  // row marks it missing, and LoadBookmarks is run.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PlatformUseRegistryFile("");
    if (!r.missing) Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, r.stored);
    LoadBookmarks();
    EXPECT_EQ(BookmarkList != nullptr, r.hasList);
    EXPECT_EQ(List(), r.want);
    // The count matches the entries kept, so a dropped 0 or a half entry is never counted.
    EXPECT_EQ(BookmarkCount, r.want.size());
  }
  // Past a 0 in the middle, side 7 is still listed: a toggle removes it, and
  // the save keeps what was stored but the 0.
  PlatformUseRegistryFile("");
  // The loaded entries are 5, 0, 7 and 0; the middle 0 is skipped and loading goes on to 7.
  Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, {5, 0, 0, 0, 7, 0, 0, 0});
  LoadBookmarks();
  CurrentArticle = 7;
  EXPECT_TRUE(IsBookmarked());
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, (Bytes{5, 0, 7, 0, 0, 0}));
  // Removing a bookmark asks first, so a Yes answer is queued for the toggle below.
  TestQueueMessageBoxAnswer(IDYES);
  ToggleBookmark(IsBookmarked());
  EXPECT_EQ(List(), (std::vector<WORD>{5}));

  // Numbers that name no side go back as they came.
  PlatformUseRegistryFile("");
  // 0x2C, 0x01 is the word 300. This value also repeats 5, and the test expects it to be written
  // back byte for byte.
  Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, {0x2C, 0x01, 4, 0, 5, 0, 5, 0, 0, 0});
  LoadBookmarks();
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, (Bytes{0x2C, 0x01, 4, 0, 5, 0, 5, 0, 0, 0}));
}

// Values longer than the 16-bit count holds: the list keeps each side once,
// in the order stored, so its count never wraps; a toggle and a save later,
// every side the value held is still there. A value the count holds is
// kept whole.
TEST_F(Bookmarks, AValueOfAnyLengthKeepsEverySideItHolds) {
  // Each row stores a value whose entries number 65,535 or more. The test expects such a value to
  // load as each distinct side once, in first-seen order.
  struct Row {
    const char* name;
    size_t entries;
    bool endMark;
  } rows[] = {
      {"65,535 entries", 65535, true},
      {"70,000 entries", 70000, true},
      {"70,000 entries without an end mark", 70000, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every side but side 1 (article 1), in a rotating order, over and over.
    Bytes stored;
    std::vector<WORD> sides;
    for (size_t i = 0; i < r.entries; ++i) {
      // Because 7 and 109 share no factor, (i * 7) % 109 takes every value from 0 to 108 once
      // before repeating. This yields 109 distinct odd sides from 3 to 219, never 1; for example,
      // i = 0 gives 3 and i = 1 gives 17.
      WORD n = static_cast<WORD>(3 + 2 * ((i * 7) % 109));
      stored.push_back(static_cast<uint8_t>(n));
      stored.push_back(static_cast<uint8_t>(n >> 8));
      // Only the first 109 entries are new; every later entry repeats one of them.
      if (i < 109) sides.push_back(n);
    }
    if (r.endMark) stored.insert(stored.end(), {0, 0});
    PlatformUseRegistryFile("");
    Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, stored);
    LoadBookmarks();
    EXPECT_EQ(List(), sides);

    // Side 1 is never stored, so this toggle adds it without a prompt, after the others.
    CurrentArticle = 1;
    ToggleBookmark(IsBookmarked());
    sides.push_back(1);
    EXPECT_EQ(List(), sides) << "the toggle adds side 1";
    // sides[0] is 3, from i = 0. Removing it asks, so the Yes answer is queued first.
    CurrentArticle = sides[0];
    TestQueueMessageBoxAnswer(IDYES);
    ToggleBookmark(IsBookmarked());
    sides.erase(sides.begin());
    EXPECT_EQ(List(), sides) << "and removes the first";

    SaveBookmarks();
    Bytes want;
    // The expected save is each remaining side as a low byte then a high byte, then the 0 word.
    for (WORD n : sides) want.insert(want.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    want.insert(want.end(), {0, 0});
    EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, want);
  }

  // 65,534 entries, repeats and all, fit the count: kept whole, with room
  // for one more.
  Bytes stored;
  // 65,534 entries cycling through 3 + 2 * (i % 109), with repeats. The test expects this value to
  // load unchanged and to save back identical.
  for (size_t i = 0; i < 65534; ++i) stored.insert(stored.end(), {static_cast<uint8_t>(3 + 2 * (i % 109)), 0});
  stored.insert(stored.end(), {0, 0});
  PlatformUseRegistryFile("");
  Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, stored);
  LoadBookmarks();
  EXPECT_EQ(BookmarkCount, 65534);
  SaveBookmarks();
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks").second, stored);
  // One more add brings the count to 65,535, the largest a WORD holds, with the new side at index
  // 65534.
  Add(1);
  EXPECT_EQ(BookmarkCount, 65535);
  EXPECT_EQ(BookmarkList[65534], 1);
}

TEST_F(Bookmarks, RemovalAsksUntilCancelIsAnswered) {
  // MainWindow is set so the test can check that the prompt is owned by it.
  MainWindow = reinterpret_cast<HWND>(0x4242);
  struct Row {
    int answer;
    bool kept;
  } rows[] = {{IDNO, true}, {IDYES, false}, {IDOK, false}, {IDCANCEL, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    Add(3);
    TestClearMessageBoxes();
    TestQueueMessageBoxAnswer(r.answer);
    ToggleBookmark(IsBookmarked());
    EXPECT_EQ(IsBookmarked() != FALSE, r.kept);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    const MessageBoxRecord& box = TestMessageBoxes()[0];
    EXPECT_EQ(box.owner, MainWindow);
    EXPECT_EQ(box.text, u"Remove Bookmark?\n\nCancel - Don't ask again");
    EXPECT_EQ(box.caption, u"Bookmark");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNOCANCEL));
    // A kept bookmark is removed directly, so the next row's Add starts with side 3 unbookmarked.
    if (r.kept) {
      CurrentArticle = 3;
      RemoveBookmark();
    }
  }
  // After Cancel: removals ask nothing, until the next start.
  Add(3);
  TestClearMessageBoxes();
  ToggleBookmark(IsBookmarked());
  EXPECT_FALSE(IsBookmarked());
  EXPECT_TRUE(TestMessageBoxes().empty());
  // Reloading the list turns the prompt back on, as a new start would.
  LoadBookmarks();
  Add(3);
  ToggleBookmark(IsBookmarked());
  EXPECT_EQ(TestMessageBoxes().size(), 1u) << "asked again after a restart";
  // The argument, not the list, decides add or remove: FALSE always adds.
  ToggleBookmark(FALSE);
  EXPECT_TRUE(IsBookmarked()) << "not bookmarked: the toggle adds";
}

// The test expects an add whose allocation fails to leave the list unchanged and to show no
// message.
TEST_F(Bookmarks, AnAddThatCannotAllocateChangesNothing) {
  Add(1);
  TestFailAllocationAt(1);
  Add(3);
  EXPECT_EQ(List(), (std::vector<WORD>{1}));
  EXPECT_TRUE(TestMessageBoxes().empty());
}
