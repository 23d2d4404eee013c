// Flattening an article to text: a line per record, indentation, rules,
// blank lines, mirroring by the letter base and Reverse, the buffer's size
// and what happens when it or the letter mapping falls short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_articles.h"
#include "case_name.h"
#include "export/flatten.h"
#include "export_test_support.h"
#include "platform/dialogs.h"
#include "settings/program_state.h"
#include "view/letters.h"

namespace {

using exporttest::ExportTest;
using viewtest::Record;

// Under the default letter base 1488 without Reverse, the stored bytes 'a' and 'b' flatten to
// these units, and 'c' to U+05D2; for example, "ab" with indentation 5 becomes kA + kB + five
// spaces + CR LF.
const std::u16string kA = u"\u05D0", kB = u"\u05D1";
// Each record's line ends with CR LF, and a blank line after a paragraph adds a second one.
const std::u16string kCrLf = u"\r\n";

std::u16string Repeat(char16_t u, size_t n) { return std::u16string(n, u); }

// A table row holds the records to flatten, the text they must give, and the settings to use. By
// default the letter base is 1488, Reverse is off, and an end mark follows the records.
struct FlattenCase {
  const char* name;
  std::vector<Record> records;
  std::u16string want;
  int letterBase = 1488;
  bool reverse = false;
  bool endMark = true;
};

// GoogleTest prints a failing case through PrintTo, so a failure shows the case's name rather than
// its bytes.
void PrintTo(const FlattenCase& c, std::ostream* os) { *os << c.name; }

// 0x31 is a right-to-left paragraph without a blank line after it; 0xB1
// (the book's) has one.
const FlattenCase kFlattenCases[] = {
    {"indentation spaces", {{0x31, 5, "ab"}}, kA + kB + u"     " + kCrLf},
    {"the parameter's high bits play no part", {{0x31, 0xC5, "ab"}}, kA + kB + u"     " + kCrLf},
    {"the largest indentation", {{0x31, 0x3F, "a"}}, kA + Repeat(u' ', 63) + kCrLf},
    {"rule of 40", {{0x87, 40, ""}}, Repeat(u'-', 40) + kCrLf + kCrLf},
    {"rule of 210 is 100 hyphens", {{0x07, 210, ""}}, Repeat(u'-', 100) + kCrLf},
    {"rule of 0 is an empty line", {{0x07, 0, ""}}, kCrLf},
    {"rules of 160 and 161", {{0x07, 160, ""}, {0x07, 161, ""}}, Repeat(u'-', 160) + kCrLf + u"--" + kCrLf},
    {"a rule's text and parameter bits are no text or indent", {{0x07, 45, "abc"}}, Repeat(u'-', 45) + kCrLf},
    {"only all three low bits make a rule", {{0x06, 3, "a"}}, kA + u"   " + kCrLf},
    {"a blank line after, the last paragraph too",
     {{0x31, 0, "a"}, {0xB1, 0, "b"}},
     kA + kCrLf + kB + kCrLf + kCrLf},
    {"an empty paragraph keeps its indentation", {{0x31, 3, ""}}, u"   " + kCrLf},
    {"an empty paragraph with a blank line after", {{0xB2, 0, ""}}, kCrLf + kCrLf},
    {"an empty article", {}, u""},
    {"no end mark: the last text runs to the data's end", {{0x31, 0, "ab"}}, kA + kB + kCrLf, 1488, false, false},
    {"digits, punctuation, the tilde and the closing brace", {{0x31, 0, "1 ~.}"}}, u"1 {.}" + kCrLf},
    {"Reverse mirrors each paragraph, brackets turned",
     {{0x31, 0, "a(b"}, {0x31, 1, "ab"}},
     kB + u")" + kA + kCrLf + kB + kA + u" " + kCrLf,
     1488,
     true},
    {"letters at 224 follow Reverse", {{0x31, 0, "ab"}}, u"\u00E1\u00E0" + kCrLf, 224, true},
    {"the stored bytes as they are never mirror", {{0x31, 0, "a(b"}}, u"a(b" + kCrLf, 97, true},
};

class Flattening : public ExportTest, public ::testing::WithParamInterface<FlattenCase> {};

TEST_P(Flattening, WritesEachRecordAsALine) {
  const FlattenCase& c = GetParam();
  // Use sets the letter base and Reverse before flattening. No message box may appear, because a
  // failed flattening reports itself through one.
  Use(c.letterBase, c.reverse);
  EXPECT_EQ(exporttest::FlattenRecords(c.records, c.endMark), c.want);
  EXPECT_TRUE(TestMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Flattening, ::testing::ValuesIn(kFlattenCases), ByCaseName());

// breaks is what MeasureArticle returns, and units is the buffer's size in UTF-16 units, so
// AllocTextBuffer's byte size must be twice it.
struct SizeCase {
  const char* name;
  std::vector<Record> records;
  bool endMark;
  unsigned breaks;  // R + K
  unsigned units;   // B + B / 2 + 2 (R + K) + D + S + 1
};

// For example, the rules case gives 7 + 3 + 6 + 140 + 1 = 157 units. The 140 is 100 hyphens for
// rule 210 plus 40 for rule 40, and the 3 breaks are two rule lines plus the blank line that 0x87
// adds.
const SizeCase kSizeCases[] = {
    // (n + 3) + (n + 3) / 2 + 2 + 1 for one paragraph of n bytes.
    {"one paragraph of 5 bytes", {{0x31, 0, "abcde"}}, true, 1, 8 + 4 + 2 + 1},
    {"one empty paragraph", {{0x31, 0, ""}}, true, 1, 3 + 1 + 2 + 1},
    {"a blank line and indentation", {{0xB1, 5, "ab"}}, true, 2, 5 + 2 + 4 + 5 + 1},
    {"rules count their hyphens, not their parameter bits",
     {{0x87, 210, ""}, {0x07, 40, "x"}},
     true,
     3,
     7 + 3 + 6 + 140 + 1},
    {"an empty article", {}, true, 0, 1},
    {"no end mark", {{0x31, 0, "ab"}}, false, 1, 4 + 2 + 2 + 1},
};

// For each case, the measured breaks, the allocated size and LocalSize must all agree, and
// flattening into exactly that buffer must succeed.
TEST_F(ExportTest, TheBufferSizeFollowsTheRecords) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    BYTE* article = viewtest::MakeArticle(c.records, c.endMark);
    ArticleMeasure m{};
    EXPECT_EQ(MeasureArticle(article, &m), c.breaks);
    unsigned size = 0;
    WCHAR* buffer = AllocTextBuffer(article, &size);
    EXPECT_EQ(size, c.units * 2);
    EXPECT_EQ(LocalSize(buffer), size);
    EXPECT_EQ(FlattenArticle(article, buffer, size), FLATTEN_DONE);
    LocalFree(buffer);
    LocalFree(article);
  }
}

// A buffer one unit short of the text and its NUL is refused with the
// message, whichever record it falls in; never written past.
TEST_F(ExportTest, ATooSmallBufferIsRefusedWithTheMessage) {
  Use(1488, false);
  // The whole text is 16 units: kA kB, two spaces, two CR LFs, three hyphens, CR LF, U+05D2, CR
  // LF. Its NUL makes 17 units, so needed is 34 bytes.
  BYTE* article = viewtest::MakeArticle({{0xB1, 2, "ab"}, {0x07, 3, ""}, {0x31, 0, "c"}});
  const std::u16string whole = kA + kB + u"  " + kCrLf + kCrLf + u"---" + kCrLf + u"\u05D2" + kCrLf;
  // The message box must be owned by MainWindow, so it is given a known value here and set back to
  // null at the end for later tests.
  MainWindow = reinterpret_cast<HWND>(0x77);
  unsigned needed = static_cast<unsigned>(whole.size() + 1) * 2;
  // Sizes run from 0 up to needed + 1, odd byte counts included. Every size below 34 must
  // overflow, and 34 and 35 must both succeed.
  for (unsigned size = 0; size <= needed + 1; ++size) {
    SCOPED_TRACE(size);
    TestClearMessageBoxes();
    WCHAR* buffer = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, size));
    int result = FlattenArticle(article, buffer, size);
    if (size >= needed) {
      EXPECT_EQ(result, FLATTEN_DONE);
      EXPECT_EQ(std::u16string(buffer), whole);
      EXPECT_TRUE(TestMessageBoxes().empty());
    } else {
      EXPECT_EQ(result, FLATTEN_OVERFLOW);
      ASSERT_EQ(TestMessageBoxes().size(), 1u);
      const MessageBoxRecord& box = TestMessageBoxes()[0];
      // The message is checked exactly: this text, no caption, and only MB_OK.
      EXPECT_EQ(box.text, u"(obuf > (start + size))");
      EXPECT_EQ(box.owner, MainWindow);
      EXPECT_FALSE(box.hasCaption);
      EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));
    }
    LocalFree(buffer);
  }
  MainWindow = nullptr;
  LocalFree(article);
}

// When the letter mapping has no buffer, nothing is copied from it and no
// message is shown: the caller leaves the clipboard alone.
TEST_F(ExportTest, NoMappingBufferMeansNoText) {
  // The mapping's scratch buffer is freed and emptied, so flattening has to allocate a new one.
  LocalFree(MapScratch.units);
  MapScratch = {nullptr, 0};
  BYTE* article = viewtest::MakeArticle({{0x31, 0, ""}, {0x31, 0, "abc"}});
  unsigned size = 0;
  WCHAR* buffer = AllocTextBuffer(article, &size);
  // The failure is armed only after AllocTextBuffer has returned, so it falls on the flattening
  // and not on the text buffer.
  TestFailAllocationAt(1);
  EXPECT_EQ(FlattenArticle(article, buffer, size), FLATTEN_NO_MEMORY);
  EXPECT_TRUE(TestMessageBoxes().empty());
  EXPECT_EQ(FlattenArticle(article, buffer, size), FLATTEN_DONE) << "the next flattening tries again";
  LocalFree(buffer);
  LocalFree(article);
}

// Every article of the books fits its buffer under every letter base, with
// a line per record and one more per blank line.
void CheckBook(const exporttest::Articles& articles) {
  // Each book must hold 220 articles. Each article is checked under the same four letter-base and
  // Reverse settings the table uses.
  ASSERT_EQ(articles.size(), 220u);
  for (auto [base, reverse] : {std::pair{1488, false}, {1488, true}, {224, true}, {97, true}}) {
    FontSpec.letterBase = base;
    // CheckBook is a free function and cannot call ExportTest's protected Use, so it sets FontSpec
    // and Flags itself.
    Flags = reverse ? DEFAULT_FLAGS | FLAG_REVERSE : DEFAULT_FLAGS & ~FLAG_REVERSE;
    for (size_t n = 0; n < articles.size(); ++n) {
      SCOPED_TRACE("letter base " + std::to_string(base) + ", article " + std::to_string(n + 1));
      BYTE* article = exporttest::Block(articles[n]);
      ArticleMeasure m{};
      unsigned breaks = MeasureArticle(article, &m);
      unsigned size = 0;
      WCHAR* buffer = AllocTextBuffer(article, &size);
      ASSERT_EQ(FlattenArticle(article, buffer, size), FLATTEN_DONE);
      std::u16string text(buffer);
      // The text must leave room for its NUL inside the buffer, so it must have fewer units than
      // size / 2.
      EXPECT_LT(text.size(), size / 2);
      size_t lines = 0;
      // The count steps past each CR LF it finds, and it must equal MeasureArticle's breaks: one
      // per record plus one per blank line.
      for (size_t at = text.find(kCrLf); at != std::u16string::npos; at = text.find(kCrLf, at + 2)) ++lines;
      EXPECT_EQ(lines, breaks);
      LocalFree(buffer);
      LocalFree(article);
    }
  }
}

TEST_F(ExportTest, EveryArticleOfTheDefaultBookFits) { CheckBook(exporttest::DefaultBookArticles()); }

TEST_F(ExportTest, EveryArticleOfTheSharedBooksFits) {
  std::vector<std::string> books = exporttest::SharedBooks();
  // Without any shared books, the test is skipped rather than failed.
  if (books.empty()) GTEST_SKIP() << "no books in " << LUMORA_SHARED_BOOKS;
  for (const std::string& path : books) {
    SCOPED_TRACE(path);
    book::BookSource source;
    // Each book is parsed, then compiled into articles before the same checks run.
    ASSERT_TRUE(exporttest::ParseBook(path, &source));
    CheckBook(exporttest::CompiledArticles(source));
  }
}

}  // namespace
