/*
 * Tests the settings store over the MemoryRegistry fixture: each test writes raw values with Put,
 * reads them back through the typed readers, and checks how a value's type, size and bytes decide
 * the result or the fallback. The writers are checked by reading the stored type and bytes back
 * with Get. The last test makes an allocation fail in a child process and checks the out-of-memory
 * path through a hook that prints the message shown and exits.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "platform/testing.h"
#include "registry_fixture.h"
#include "settings/checked_alloc.h"
#include "settings/program_state.h"
#include "settings/settings_store.h"

namespace {

using SettingsStore = MemoryRegistry;
using Bytes = std::vector<uint8_t>;

}  // namespace

// Digit text is read unit by unit as value*10 + (unit - '0') with no digit check, so "1a" gives 10
// + ('a' - '0') = 10 + 49 = 59, and "4294967297" wraps past 2^32 to 1. An odd trailing byte is
// dropped, a single byte reads as 0, and a word of the wrong size gives the fallback -7.
TEST_F(SettingsStore, ReadNumberTakesWordsAndDigitText) {
  struct Row {
    const char* name;
    DWORD type;
    Bytes data;
    LONG want;
  } rows[] = {
      {"a word", REG_DWORD, {37, 0, 0, 0}, 37},
      {"the text 37", REG_SZ, Text(u"37"), 37},
      {"the text 1a", REG_SZ, Text(u"1a"), 59},
      {"digits without their 0 unit", REG_SZ, Text(u"42", false), 42},
      {"an odd byte after the digits", REG_SZ, {'4', 0, '2', 0, '7'}, 42},
      {"an empty text", REG_SZ, Text(u""), 0},
      {"binary digits", REG_BINARY, {'9', 0, 0, 0}, 9},
      {"a word too long to read", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, -7},
      {"wrapping arithmetic", REG_SZ, Text(u"4294967297"), 1},
      {"one byte of text", REG_SZ, {'5'}, 0},
      {"no bytes at all", REG_BINARY, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row overwrites the same value, so each read sees only that row's data.
    Put(SWITCHES_KEY, u"Value", r.type, r.data);
    EXPECT_EQ(ReadNumber(SWITCHES_KEY, u"Value", -7), r.want);
  }
  // A missing value and a missing key both give the fallback.
  EXPECT_EQ(ReadNumber(SWITCHES_KEY, u"Missing", 1), 1);
  EXPECT_EQ(ReadNumber(u"software\\Nobody", u"Value", 12), 12);
  EXPECT_EQ(ReadSettingNumber(u"Lesson", 0), 0);
}

// The range is inclusive: -10 and 10 are kept, while -11, 11 and the extremes of LONG give 99.
TEST_F(SettingsStore, NumbersOutsideTheirRangeTakeTheFallback) {
  struct Row {
    const char* name;
    Bytes data;
    LONG want;
  } rows[] = {
      {"the lowest", {0xF6, 0xFF, 0xFF, 0xFF}, -10},
      {"the highest", {10, 0, 0, 0}, 10},
      {"one below", {0xF5, 0xFF, 0xFF, 0xFF}, 99},
      {"one above", {11, 0, 0, 0}, 99},
      {"the largest number", {0xFF, 0xFF, 0xFF, 0x7F}, 99},
      {"the smallest number", {0x00, 0x00, 0x00, 0x80}, 99},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Put(SETTINGS_KEY, u"Value", REG_DWORD, r.data);
    EXPECT_EQ(ReadNumberInRange(SETTINGS_KEY, u"Value", 99, -10, 10), r.want);
  }
  EXPECT_EQ(ReadNumberInRange(SETTINGS_KEY, u"Missing", 99, -10, 10), 99);

  const struct {
    Bytes data;
    LONG want;
  } switches[] = {{{0, 0, 0, 0}, 0}, {{1, 0, 0, 0}, 1}, {{5, 0, 0, 0}, 1}, {{0xFF, 0xFF, 0xFF, 0xFF}, 1}};
  // Any nonzero word reads as 1, 0xFFFFFFFF included.
  for (const auto& w : switches) {
    Put(SWITCHES_KEY, u"FullScreen", REG_DWORD, w.data);
    EXPECT_EQ(ReadSwitch(u"FullScreen", 0), w.want);
  }
  EXPECT_EQ(ReadSwitch(u"Missing", 1), 1);
}

// 0xD1140040 is stored as REG_DWORD, low byte first. 8-bit text goes to REG_BINARY with its
// terminating zero, and the last read shows that the number written comes back unchanged.
TEST_F(SettingsStore, WritesStoreTheTypesAndSizesTheReaderExpects) {
  EXPECT_TRUE(WriteSettingNumber(u"Flags", static_cast<LONG>(0xD1140040)));
  EXPECT_TRUE(WriteSettingText(u"FontName", u"David CLM"));
  EXPECT_TRUE(WriteSettingText8(u"SearchString", "abc"));
  const BYTE bookmarks[] = {5, 0, 1, 0, 0, 0};
  EXPECT_TRUE(WriteSettingBinary(u"Bookmarks", bookmarks, sizeof bookmarks));
  EXPECT_EQ(Get(SETTINGS_KEY, u"Flags"), std::make_pair(DWORD{REG_DWORD}, Bytes{0x40, 0x00, 0x14, 0xD1}));
  EXPECT_EQ(Get(SETTINGS_KEY, u"FontName"), std::make_pair(DWORD{REG_SZ}, Text(u"David CLM")));
  EXPECT_EQ(Get(SETTINGS_KEY, u"SearchString"), std::make_pair(DWORD{REG_BINARY}, Bytes{'a', 'b', 'c', 0}));
  EXPECT_EQ(Get(SETTINGS_KEY, u"Bookmarks"), std::make_pair(DWORD{REG_BINARY}, Bytes{5, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ReadSettingNumber(u"Flags", 0), static_cast<LONG>(0xD1140040));
}

TEST_F(SettingsStore, TextsAlwaysEndInsideTheirBlock) {
  // Comparing the live-allocation count before and after shows that the returned block is the only
  // one kept, and that a missing value leaves none behind.
  long live = TestLiveAllocations();
  Put(SETTINGS_KEY, u"FontName", REG_SZ, Text(u"Frank Ruehl CLM", false));
  WCHAR* text = ReadSettingText(u"FontName");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Frank Ruehl CLM");
  LocalFree(text);
  EXPECT_EQ(ReadSettingText(u"Missing"), nullptr);
  EXPECT_EQ(TestLiveAllocations(), live);
}

// Whatever a value's type and size, the text read from it ends with a 0
// unit inside its block, and holds the stored bytes before it.
TEST_F(SettingsStore, EveryTextEndsInsideItsBlockWhateverTheValue) {
  struct Row {
    const char* name;
    DWORD type;
    Bytes data;
    std::u16string want;
  } rows[] = {
      {"one byte of binary", REG_BINARY, {0x41}, u"A"},
      {"no bytes", REG_SZ, {}, u""},
      {"three bytes", REG_SZ, {0x41, 0x00, 0x42}, u"AB"},
      {"a word", REG_DWORD, {0x41, 0x00, 0x42, 0x00}, u"AB"},
      {"units without their 0", REG_BINARY, Text(u"David", false), u"David"},
      {"a 0 unit inside", REG_SZ, Text(std::u16string(u"a\0b", 3)), u"a"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Put(SETTINGS_KEY, u"FontName", r.type, r.data);
    WCHAR* text = ReadSettingText(u"FontName");
    ASSERT_NE(text, nullptr);
    // LocalSize gives the block's bytes. The 0 unit is looked for only within those units, so a
    // missing terminator fails the check rather than reading past the block. An odd last byte
    // becomes a unit of its own (0x41 gives "A"), unlike ReadNumber, which drops it.
    size_t units = LocalSize(text) / sizeof(WCHAR), length = 0;
    while (length < units && text[length] != 0) ++length;
    EXPECT_LT(length, units) << "no 0 unit inside the block";
    if (length < units) {
      EXPECT_EQ(std::u16string(text), r.want);
    }
    LocalFree(text);
  }
}

// With a 34-byte buffer, 40 stored bytes keep 33 plus the terminator, and a text stored without
// its zero still ends up terminated.
TEST_F(SettingsStore, Text8IsCutToItsBufferAndKeptWhenAbsent) {
  struct Row {
    const char* name;
    Bytes data;  // empty: the value is missing
    std::string want;
  } rows[] = {
      {"40 bytes keep their first 33", Bytes(40, 'a'), std::string(33, 'a')},
      {"a short text with its 0", {'x', 'y', 0}, "xy"},
      {"a text without its 0", {'x', 'y', 'z'}, "xyz"},
      {"a first byte 0 leaves the buffer", {0, 'q'}, "keep"},
      {"a missing value leaves the buffer", {}, "keep"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Resetting the store keeps the missing-value row from finding the previous row's value.
    PlatformUseRegistryFile("");
    if (!r.data.empty()) Put(SETTINGS_KEY, u"SearchString", REG_BINARY, r.data);
    char buffer[34];
    // The 0x55 fill past "keep" makes a missing terminator show up as extra bytes.
    std::memset(buffer, 0x55, sizeof buffer);
    std::strcpy(buffer, "keep");
    ReadSettingText8(u"SearchString", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), r.want);
  }
}

// When the value is missing, the fallback pointer comes back and size is left untouched. When it
// is present, a new block comes back that the caller frees, and size is set.
TEST_F(SettingsStore, BinaryGivesTheFallbackWhenMissing) {
  BYTE fallback[1];
  DWORD size = 99;
  EXPECT_EQ(ReadSettingBinary(u"Bookmarks", fallback, &size), fallback);
  EXPECT_EQ(size, 99u);
  Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, {7, 0, 0, 0});
  BYTE* got = ReadSettingBinary(u"Bookmarks", fallback, &size);
  ASSERT_NE(got, fallback);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(got[0], 7);
  LocalFree(got);
  BYTE* raw = ReadSettingRaw(u"Bookmarks");
  ASSERT_NE(raw, nullptr);
  LocalFree(raw);
}

namespace {

// The out-of-memory hook prints the last message box's text, whether it had no owner, and its
// flags in hex, then exits with 0, the code EXPECT_EXIT matches.
void SaveAndLeave() {
  const auto& boxes = TestMessageBoxes();
  std::string text(boxes.back().text.begin(), boxes.back().text.end());
  std::fprintf(stderr, "[%s|%d|%x] settings saved\n", text.c_str(), boxes.back().owner == nullptr,
               boxes.back().flags);
  std::exit(0);
}

}  // namespace

TEST(CheckedAlloc, OutOfMemoryTellsSavesAndExitsWithZero) {
  SetOutOfMemoryExit(SaveAndLeave);
  // EXPECT_EXIT runs the block in a child process, where the first allocation is made to fail.
  EXPECT_EXIT(
      {
        TestFailAllocationAt(1);
        CheckedAlloc(16);
      },
      ::testing::ExitedWithCode(0), "\\[There is not enough memory, aborting\\|1\\|10\\] settings saved");
  // The failure was set only in the child, so here the same call succeeds.
  void* block = CheckedAlloc(16);
  EXPECT_NE(block, nullptr);
  LocalFree(block);
}
