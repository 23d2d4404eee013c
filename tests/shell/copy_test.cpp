// Copy and Append in the reader: the article of the active pane goes onto
// the clipboard in reading order, as RTF with Hebrew code points and as
// text otherwise, and further articles are appended to it.
#include <string>
#include <vector>

#include "content/article.h"
#include "export/book_articles.h"
#include "export/clipboard_held.h"
#include "export/clipboard_export.h"
#include "export/rtf.h"
#include "export/rtf_reader.h"
#include "reader_fixture.h"
#include "view/letters.h"

namespace {

using exporttest::HeldDocument;
using exporttest::HeldText;
using exporttest::NonEmptyLines;
using exporttest::RtfFormat;
using exporttest::SourceLines;

// The book the program carries, as its source gives it.
const book::BookSource& ProgramBook() {
  static book::BookSource source = [] {
    book::BookSource s;
    EXPECT_TRUE(exporttest::ParseBook(LUMORA_BOOK_SOURCE, &s));
    return s;
  }();
  return source;
}

const book::SourceArticle& SourceArticle(int n) {
  const book::SourceSide& side = ProgramBook().sides.at(static_cast<size_t>((n - 1) / 2));
  return n % 2 == 1 ? side.main : side.commentary;
}

// The lines of stored article n as the screen shows them: the stored
// bytes with the letters at `base`, each line turned round with its
// brackets when `reverse` is set.
std::vector<std::u16string> ScreenLines(int n, int base, bool reverse) {
  std::vector<std::u16string> lines;
  BYTE* article = FetchStored(n, nullptr);
  unsigned size = StoredLength(article), offset = 0;
  ParagraphRecord r;
  while (NextParagraph(article, size, &offset, &r)) {
    std::u16string line;
    if (IsRuleRecord(r.flags)) {
      line.assign(r.parameter <= 160 ? r.parameter : (r.parameter - 160) * 2, u'-');
    } else {
      line = exporttest::Letters(std::string(reinterpret_cast<char*>(article + r.textOffset), r.textLength), base);
      if (reverse) MirrorReverse(line.data(), static_cast<int>(line.size()));
      line = exporttest::TrimEnd(line);
    }
    if (!line.empty()) lines.push_back(line);
  }
  LocalFree(article);
  return lines;
}

// The lines of the clipboard's RTF document as a word processor shows them,
// the separator's stars included.
std::vector<std::u16string> DocumentLines() {
  rtf::Reading r = rtf::Read(HeldDocument(), 0, false);
  EXPECT_TRUE(r.ok) << r.error;
  return NonEmptyLines(r.text);
}

std::vector<std::u16string> Joined(std::initializer_list<std::vector<std::u16string>> parts) {
  std::vector<std::u16string> all;
  bool first = true;
  for (const auto& part : parts) {
    if (!first) all.push_back(u"*  *  *  *  *");
    first = false;
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

class Copy : public Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    TestResetClipboard();
  }
  void TearDown() override {
    TestResetClipboard();
    Reader::TearDown();
  }
};

// With Hebrew code points the export is mirrored exactly when the screen
// is not: with Reverse off, the side goes out in reading order, the main
// text or the commentary; with Reverse on, as it is stored.
TEST_F(Copy, HebrewCodePointsGoOutAsRtfMirroredAgainstTheScreen) {
  EXPECT_EQ(Run({
                [] { ASSERT_TRUE(TestKey("Ctrl+C")); },
                [&] {
                  EXPECT_TRUE(TestClipboardBytes(CF_UNICODETEXT).empty()) << "only RTF";
                  EXPECT_EQ(HeldDocument().rfind(RtfHeader, 0), 0u);
                  EXPECT_EQ(DocumentLines(), SourceLines(SourceArticle(1)));
                  Activate(CommentaryView);
                  TestKey("Ctrl+E");
                },
                [&] {
                  EXPECT_EQ(DocumentLines(), Joined({SourceLines(SourceArticle(1)), SourceLines(SourceArticle(2))}));
                  TestCommand(IDM_REVERSE);
                },
                [&] { TestCommand(IDM_COPY); },
                [&] {
                  EXPECT_EQ(DocumentLines(), ScreenLines(2, 1488, false)) << "Copy replaces";
                  EXPECT_EQ(Flags, DEFAULT_FLAGS | FLAG_REVERSE) << "the flags are restored";
                },
            }),
            0);
}

// With letters at 224 the text follows the screen: as stored until Reverse
// mirrors it; the stored bytes as they are (97) never mirror. Only text,
// appended with no separator.
TEST_F(Copy, OtherLetterBasesGoOutAsTextAsTheScreenShowsThem) {
  for (int base : {224, 97}) {
    SCOPED_TRACE(base);
    TestResetClipboard();
    PutSetting(u"FontAsciiBase", static_cast<DWORD>(base));
    EXPECT_EQ(Run({
                  [] { TestKey("Ctrl+C"); },
                  [&] {
                    EXPECT_TRUE(TestClipboardBytes(RtfFormat()).empty()) << "only text";
                    EXPECT_EQ(NonEmptyLines(HeldText()), ScreenLines(1, base, false));
                    TestCommand(IDM_REVERSE);
                  },
                  [] { TestKey("Ctrl+E"); },
                  [&] {
                    std::vector<std::u16string> both = ScreenLines(1, base, false);
                    std::vector<std::u16string> second = ScreenLines(1, base, base != 97);
                    both.insert(both.end(), second.begin(), second.end());
                    EXPECT_EQ(NonEmptyLines(HeldText()), both);
                  },
              }),
              0);
  }
}

// Nothing to copy, or no memory to map a paragraph: the clipboard is left
// as it was.
TEST(CopyArticle, WithoutTextOrMappingTheClipboardStaysAndNumbersKeepTheirOrder) {
  TestResetClipboard();
  struct FontSpec savedSpec = FontSpec;
  DWORD savedFlags = Flags;
  FontSpec.letterBase = 224;
  Flags = DEFAULT_FLAGS;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HLOCAL held = LocalAlloc(LMEM_MOVEABLE, 4);
  std::memcpy(held, u"x", 4);
  SetClipboardData(CF_UNICODETEXT, held);
  CloseClipboard();

  CopyArticleToClipboard(nullptr, 0);
  ArticleView view{};
  CopyArticleToClipboard(&view, 0);
  EXPECT_EQ(HeldText(), u"x");

  LocalFree(MapScratch.units);
  MapScratch = {nullptr, 0};
  std::string paragraph(300, 'a');
  view.text = static_cast<BYTE*>(LocalAlloc(LPTR, paragraph.size() + 6));
  view.text[0] = 0x31;
  std::memcpy(view.text + 2, paragraph.data(), paragraph.size());
  TestFailAllocationAt(2);  // the text buffer, then the mapping's
  long live = TestLiveAllocations();
  CopyArticleToClipboard(&view, 1);
  TestFailAllocationAt(0);
  EXPECT_EQ(HeldText(), u"x");
  EXPECT_EQ(TestLiveAllocations(), live) << "the text buffer is freed";
  EXPECT_EQ(Flags, DEFAULT_FLAGS);
  CopyArticleToClipboard(&view, 1);
  EXPECT_EQ(HeldText(), u"x" + std::u16string(300, u'\u00E0') + u"\r\n") << "and then it copies";

  LocalFree(view.text);

  // Numbers, stored left to right inside right-to-left text, keep their
  // order when the export mirrors the paragraph, a verse number with its
  // colon included: "ab 1:13 (c)" is stored as "(c) 1:13 ba".
  FontSpec.letterBase = 1488;
  const char stored[] = "\x31\0(c) 1:13 ba\0\0";
  view.text = static_cast<BYTE*>(LocalAlloc(LPTR, sizeof stored + 2));
  std::memcpy(view.text, stored, sizeof stored);
  CopyArticleToClipboard(&view, 0);
  rtf::Reading copied = rtf::Read(HeldDocument(), 0, false);
  EXPECT_EQ(copied.text, u"\u05D0\u05D1 1:13 (\u05D2)\n\n\n\n");
  Flags = DEFAULT_FLAGS | FLAG_REVERSE;
  CopyArticleToClipboard(&view, 0);
  EXPECT_EQ(rtf::Read(HeldDocument(), 0, false).text, u"(\u05D2) 1:13 \u05D1\u05D0\n\n\n\n") << "as stored";
  LocalFree(view.text);
  TestResetClipboard();
  FontSpec = savedSpec;
  Flags = savedFlags;
}

}  // namespace
