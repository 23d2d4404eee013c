/*
 * Tests how start-up reads the reader's settings from the fixture's registry and how the save at
 * exit writes them back. Start-up is checked for its defaults on an empty registry, each value's
 * limits and wrong types, and the bottom-section codes; SetCurrentArticle for its position reset.
 * The save is checked for one deferred write in a fixed order that ends the message loop, and for
 * leaving one run's values whole when killed midway. The Settings fixture zeroes the shared
 * globals before each test, and after it frees bookmarks and drains queued messages so nothing
 * reaches the next test. Tests that use a real file point PlatformUseRegistryFile at it and switch
 * back with an empty path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bookmarks/bookmark_list.h"
#include "kill_midway.h"
#include "platform/options.h"
#include "platform/registry_file.h"
#include "process_folder.h"
#include "registry_fixture.h"
#include "shell/shell_state.h"

namespace fs = std::filesystem;

namespace {

class Settings : public MemoryRegistry {
 protected:
  void SetUp() override {
    MemoryRegistry::SetUp();
    // The globals outlive each test in the process, so a value left by an earlier test could pass
    // for a default that LoadSettings should have set.
    Clear();
  }
  void TearDown() override {
    FreeBookmarks();
    // SaveSettings posts a quit message (see the save test), so an undrained queue would hand that
    // message to the next test's loop.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MemoryRegistry::TearDown();
  }
  static void Clear() {
    std::memset(&FontSpec, 0, sizeof FontSpec);
    Flags = 0;
    CurrentArticle = 0;
    LastPosition = 0;
    SearchString[0] = 0;
    BottomSection = 0;
    BottomSectionLastPosition = 0;
    SurroundingGutter = MenuBarOnBottom = FullScreen = 0;
  }
};

}  // namespace

TEST_F(Settings, AnEmptyRegistryGivesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(FontSpec.faceName[0], 0);
  EXPECT_EQ(FontSpec.size, 0);
  // Defaults LoadSettings fills in when nothing is stored; the face name and size stay zero.
  EXPECT_EQ(FontSpec.letterBase, 1488);
  EXPECT_EQ(Flags, 0xD1140040u);
  EXPECT_EQ(BottomSection, 12);
  EXPECT_EQ(CurrentArticle, 0);
  EXPECT_EQ(LastPosition, 0);
  EXPECT_EQ(BottomSectionLastPosition, 0);
  EXPECT_EQ(SearchString[0], 0);
  EXPECT_EQ(BookmarkList, nullptr);
  // With no article set, 0 becomes article 1, as in the first row of the SetCurrentArticle table.
  SetCurrentArticle(0);
  EXPECT_EQ(CurrentArticle, 1);
  // Even an empty registry gets the program's path written at load; only its type and a
  // non-trivial length are checked.
  auto path = Get(SETTINGS_KEY, u"Program Path");
  EXPECT_EQ(path.first, static_cast<DWORD>(REG_SZ));
  EXPECT_GT(path.second.size(), 4u);
}

TEST_F(Settings, StoredValuesAreReadWithTheirLimits) {
  // Each value goes past its limit: 40 face characters are cut to 31, 40 pattern bytes to 33, the
  // side stored as text "37" is parsed, and the position 0x00010005 keeps its low 16 bits, 5.
  Put(SETTINGS_KEY, u"FontName", REG_SZ, Text(std::u16string(40, u'x')));
  Put(SETTINGS_KEY, u"Lesson", REG_SZ, Text(u"37"));
  Put(SETTINGS_KEY, u"SearchString", REG_BINARY, std::vector<uint8_t>(40, 'b'));
  Put(SETTINGS_KEY, u"LastPosition", REG_DWORD, {0x05, 0x00, 0x01, 0x00});  // low 16 bits: 5
  LoadSettings();
  EXPECT_EQ(std::u16string(FontSpec.faceName), std::u16string(31, u'x'));
  EXPECT_EQ(CurrentArticle, 37);
  EXPECT_EQ(std::string(SearchString), std::string(33, 'b'));
  EXPECT_EQ(LastPosition, 5);
}

// Each stored value at its edges and of the wrong type: what start-up
// makes of it. Numbers the panes compute with are bounded; out of range
// takes the default.
TEST_F(Settings, StoredValuesAtTheirEdgesAndOfWrongTypes) {
  struct Row {
    const char* name;
    const char16_t* key;
    const char16_t* value;
    DWORD type;
    std::vector<uint8_t> data;
    std::function<bool()> holds;
  };
  // Little-endian bytes of a DWORD: 0x00420041 gives 41 00 42 00, which read as a UTF-16 face is
  // "AB", and 0x00636261 gives the pattern "abc".
  auto word = [](DWORD n) {
    return std::vector<uint8_t>{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 24)};
  };
  auto face = [](const char16_t* want) { return [want] { return std::u16string(FontSpec.faceName) == want; }; };
  auto size = [](LONG want) { return [want] { return FontSpec.size == want; }; };
  auto base = [](LONG want) { return [want] { return FontSpec.letterBase == want; }; };
  auto search = [](const char* want) {
    // The pattern must also have a terminating zero inside SEARCH_STRING_SIZE bytes, not just
    // compare equal.
    return [want] { return std::memchr(SearchString, 0, SEARCH_STRING_SIZE) != nullptr && std::string(SearchString) == want; };
  };
  auto gutter = [](LONG want) { return [want] { return SurroundingGutter == want; }; };
  const std::string b33(33, 'b');
  // Bounds the rows pin: size within plus or minus 144, base 0 or 32 up to where base+26 stays
  // below 0xD800 (0xD800-27+26 is 0xD7FF), or up to 0xFFFE-27 so base+26 is U+FFFD, and gutter 0
  // to 0x7FFF. A UTF-16 pattern "ab" ends after "a" at its zero high byte. Out of range takes the
  // default.
  const Row rows[] = {
      {"a face of one byte", SETTINGS_KEY, u"FontName", REG_BINARY, {0x41}, face(u"A")},
      {"a face of no bytes", SETTINGS_KEY, u"FontName", REG_SZ, {}, face(u"")},
      {"a face stored as a word", SETTINGS_KEY, u"FontName", REG_DWORD, word(0x00420041), face(u"AB")},
      {"the largest size", SETTINGS_KEY, u"FontSize", REG_DWORD, word(0x7FFFFFFF), size(0)},
      {"the smallest size", SETTINGS_KEY, u"FontSize", REG_DWORD, word(0x80000000), size(0)},
      {"a size of 144", SETTINGS_KEY, u"FontSize", REG_DWORD, word(144), size(144)},
      {"a size of -144", SETTINGS_KEY, u"FontSize", REG_DWORD, word(static_cast<DWORD>(-144)), size(-144)},
      {"a size of 145", SETTINGS_KEY, u"FontSize", REG_DWORD, word(145), size(0)},
      {"a size as text", SETTINGS_KEY, u"FontSize", REG_SZ, Text(u"18"), size(18)},
      {"the largest base", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0x7FFFFFFF), base(1488)},
      {"a negative base", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0xFFFFFFFF), base(1488)},
      {"base 0, for the font dialog", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0), base(0)},
      {"base 31", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(31), base(1488)},
      {"base 97", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(97), base(97)},
      {"base 224", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(224), base(224)},
      {"letters up to the surrogates", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0xD800 - 27), base(0xD800 - 27)},
      {"letters into the surrogates", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0xD800 - 26), base(1488)},
      {"letters up to U+FFFD", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0xFFFE - 27), base(0xFFFE - 27)},
      {"letters past U+FFFD", SETTINGS_KEY, u"FontAsciiBase", REG_DWORD, word(0xFFFE - 26), base(1488)},
      {"a pattern of 1,000 bytes", SETTINGS_KEY, u"SearchString", REG_BINARY, std::vector<uint8_t>(1000, 'b'),
       search(b33.c_str())},
      {"a pattern stored as UTF-16", SETTINGS_KEY, u"SearchString", REG_SZ, Text(u"ab"), search("a")},
      {"a pattern stored as a word", SETTINGS_KEY, u"SearchString", REG_DWORD, word(0x00636261), search("abc")},
      {"a pattern of one byte", SETTINGS_KEY, u"SearchString", REG_BINARY, {'q'}, search("q")},
      {"positions keep their low 16 bits", SETTINGS_KEY, u"LastPosition", REG_DWORD, word(0xFFFF0003),
       [] { return LastPosition == 3; }},
      {"the largest gutter", SWITCHES_KEY, u"SurroundingGutter", REG_DWORD, word(0x7FFFFFFF), gutter(0)},
      {"a negative gutter", SWITCHES_KEY, u"SurroundingGutter", REG_DWORD, word(0xFFFFFFFF), gutter(0)},
      {"a gutter of 32,767", SWITCHES_KEY, u"SurroundingGutter", REG_DWORD, word(0x7FFF), gutter(0x7FFF)},
      {"a gutter of 32,768", SWITCHES_KEY, u"SurroundingGutter", REG_DWORD, word(0x8000), gutter(0)},
      {"a switch of -1", SWITCHES_KEY, u"MenuBarOnBottom", REG_DWORD, word(0xFFFFFFFF),
       [] { return MenuBarOnBottom == 1; }},
      {"a switch as text", SWITCHES_KEY, u"FullScreen", REG_SZ, Text(u"7"), [] { return FullScreen == 1; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from this reset and Clear, so only its own value is stored; all three
    // readers run so a row under either key is picked up.
    PlatformUseRegistryFile("");
    Clear();
    Put(r.key, r.value, r.type, r.data);
    ReadSwitches();
    ReadLayoutSwitches();
    LoadSettings();
    EXPECT_TRUE(r.holds());
    // Load can build the bookmark list, so it is freed before the next row.
    FreeBookmarks();
  }
}

TEST_F(Settings, BottomSectionOutsideTheKnownCodesFallsBackTo12) {
  struct Row {
    LONG stored, want;
  } rows[] = {{14, 14}, {13, 13}, {12, 12}, {23, 23}, {34, 34}, {1, 1}, {10, 12}, {20, 12}, {0, 12}, {45, 12}, {-12, 12}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    DWORD v = static_cast<DWORD>(r.stored);
    Put(SETTINGS_KEY, u"BottomSection", REG_DWORD,
        {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
         static_cast<uint8_t>(v >> 24)});
    LoadSettings();
    EXPECT_EQ(BottomSection, r.want);
    FreeBookmarks();
  }
}

TEST_F(Settings, SetCurrentArticleResetsThePositionOnlyOnAChange) {
  struct Row {
    WORD before, n, after;
    bool reset;
  } rows[] = {{0, 0, 1, true}, {7, 0, 7, false}, {7, 7, 7, false}, {7, 9, 9, true}, {0, 5, 5, true}};
  for (const Row& r : rows) {
    CurrentArticle = r.before;
    LastPosition = 33;
    SetCurrentArticle(r.n);
    EXPECT_EQ(CurrentArticle, r.after);
    EXPECT_EQ(LastPosition, r.reset ? 0 : 33);
  }
}

// The settings reach the file as one write when the loop ends, in their
// order; until then the file holds what it held.
TEST_F(Settings, SaveWritesOnceInItsOrderAndEndsTheLoop) {
  // A directory per process id under the test temp dir keeps parallel runs off one file.
  fs::path dir = fs::path(::testing::TempDir()) / ("lumora-settings-" + std::to_string(getpid()));
  fs::remove_all(dir);
  PlatformUseRegistryFile((dir / "registry").string());
  std::memset(&FontSpec, 0, sizeof FontSpec);
  CurrentArticle = 0;
  SearchString[0] = 0;
  LoadSettings();
  // Stands for the loop's first idle wait, when only the program's path reaches the file.
  FlushRegistryAtIdle();  // the loop's first wait: the program's path
  EXPECT_EQ(RegistryValueNames((dir / "registry").string()), std::vector<std::string>{"Program Path"});
  SetCurrentArticle(0);
  std::strcpy(SearchString, "abc");
  std::memcpy(FontSpec.faceName, u"David CLM", sizeof u"David CLM");
  FontSpec.size = 18;
  CurrentArticle = 5;
  AddBookmark();
  unsigned long writes = TestRegistryWrites();
  // The save is deferred: right after it the file still holds only the path.
  SaveSettings();
  EXPECT_EQ(RegistryValueNames((dir / "registry").string()), std::vector<std::string>{"Program Path"});
  MSG m;
  // GetMessageW returns FALSE only for WM_QUIT, so the save posted the quit with exit code 0, and
  // fetching it wrote the file once.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(TestRegistryWrites() - writes, 1u);
  // The values land in this order; the bookmark list is freed by the save.
  EXPECT_EQ(RegistryValueNames((dir / "registry").string()),
            (std::vector<std::string>{"Program Path", "SearchString", "FontName", "FontSize", "FontAsciiBase",
                                      "Flags", "Lesson", "BottomSection", "Bookmarks"}));
  EXPECT_EQ(BookmarkList, nullptr);
  PlatformUseRegistryFile("");
  fs::remove_all(dir);
}

// A reader killed at any moment of its save at exit leaves the settings of
// one run whole: the side, its bookmark and the font size stored together.
TEST_F(Settings, AKillDuringTheSaveLeavesOneRunsSettingsWhole) {
  fs::path dir = fs::path(::testing::TempDir()) / ("lumora-settings-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  std::string file = (dir / "registry").string();
  // The kill delay grows by 200 microseconds per round from 500, so the 30 rounds stop the save at
  // different points.
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    WORD run = 0;
    ASSERT_TRUE(KillMidway([&] { PlatformUseRegistryFile(file); },
                           [&] {
                             LoadSettings();
                             FreeBookmarks();
                             // Side and font size come from one counter: side 1+2*(run%110) is
                             // odd, size 10+run%110. For run 3 the side is 7 and the size 13,
                             // which the check recovers as 10+(7-1)/2.
                             CurrentArticle = static_cast<WORD>(1 + 2 * (run % 110));
                             AddBookmark();
                             FontSpec.size = 10 + run % 110;
                             ++run;
                             SaveSettings();
                             MSG m;
                             GetMessageW(&m, nullptr, 0, 0);  // the quit message: the loop's end
                           },
                           static_cast<useconds_t>(500 + round * 200)));
    // Reopens the file the killed run left, to read what survived.
    PlatformUseRegistryFile(file);
    auto lesson = Get(SETTINGS_KEY, u"Lesson");
    auto bookmarks = Get(SETTINGS_KEY, u"Bookmarks");
    auto size = Get(SETTINGS_KEY, u"FontSize");
    // No side stored means no save completed; then neither the bookmark nor the size may be there
    // alone.
    if (lesson.second.empty()) {
      EXPECT_TRUE(bookmarks.second.empty() && size.second.empty()) << "part of the first save";
    } else {
      ASSERT_EQ(lesson.second.size(), 4u);
      ASSERT_EQ(size.second.size(), 4u);
      // The side's low two bytes; its bookmark is those two bytes followed by two zero bytes.
      unsigned n = lesson.second[0] | lesson.second[1] << 8;
      EXPECT_EQ(bookmarks.second, (std::vector<uint8_t>{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0}))
          << "a mix of two saves";
      EXPECT_EQ(size.second[0], 10 + (n - 1) / 2) << "a mix of two saves";
    }
    PlatformUseRegistryFile("");
  }
  fs::remove_all(dir);
}
