// Putting a flattened text on the clipboard: the format by letter base,
// Copy and Append in RTF and in text, reading the clipboard back, and a
// clipboard that will not open or a block that cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/clipboard_export.h"
#include "export/rtf.h"
#include "export_test_support.h"
#include "rtf_reader.h"

namespace {

using exporttest::ExportTest;
using exporttest::HeldDocument;
using exporttest::HeldText;
using exporttest::Holds;
using exporttest::PutDocument;
using exporttest::PutText;
using exporttest::RtfFormat;

// A flattened text: two Hebrew letters, an empty line and a rule of three hyphens, all ending in
// CR LF, 12 UTF-16 units in all.
const std::u16string kFlat = u"\u05D1 \u05D0\r\n\r\n---\r\n";

// BuildRtfBody gives a block to be freed with LocalFree, so its text is copied into a string, up
// to its zero byte, before the block is freed.
std::string Body(const std::u16string& text) {
  char* body = BuildRtfBody(text.c_str());
  std::string s(body);
  LocalFree(body);
  return s;
}

// The whole document a Copy in RTF is expected to write: header, one body and the closing.
std::string Document(const std::u16string& text) { return RtfHeader + Body(text) + RtfClosing; }

// Letter bases above 256 put RTF only, and 256 or below put Unicode text only; 257 and 256 test
// the border. Each row first holds both formats, so the checks also show that the other format is
// dropped.
TEST_F(ExportTest, TheLetterBaseChoosesTheOneFormat) {
  const struct {
    int letterBase;
    bool rtf;
  } rows[] = {{1488, true}, {257, true}, {256, false}, {224, false}, {97, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.letterBase);
    FontSpec.letterBase = r.letterBase;
    PutText(u"before");
    PutDocument("{\\rtf1 before}");
    PutTextOnClipboard(kFlat.c_str(), 0);
    EXPECT_EQ(Holds(RtfFormat()), r.rtf);
    EXPECT_EQ(Holds(CF_UNICODETEXT), !r.rtf);
    if (r.rtf) {
      EXPECT_EQ(HeldDocument(), Document(kFlat));
      std::vector<uint8_t> block = TestClipboardBytes(RtfFormat());
      // The block is compared with the body's size plus a fixed count, and it ends in its zero
      // byte.
      EXPECT_EQ(block.size(), Body(kFlat).size() + 5 + 181) << "the block's size";
      EXPECT_EQ(block.back(), 0);
    } else {
      EXPECT_EQ(HeldText(), kFlat);
      // Two bytes per unit plus a zero unit: (12 + 1) * 2 = 26 bytes.
      EXPECT_EQ(TestClipboardBytes(CF_UNICODETEXT).size(), (kFlat.size() + 1) * 2);
    }
  }
}

// What Append makes of what the clipboard holds in RTF.
TEST_F(ExportTest, AppendJoinsOntoTheOldDocument) {
  // What follows the part of the old document that is kept: the separator, the no-fallback word,
  // the new body and the closing. One closing brace and the white space after it are dropped; with
  // no brace only the trailing white space goes. A document of ours gets no no-fallback word, and
  // an empty block gives a plain Copy. In the zero-byte row the explicit length keeps the zero
  // byte and the bytes after it in the block.
  const std::string sep = RtfSeparator;
  const std::string tail = sep + RtfNoFallback + Body(kFlat) + RtfClosing;
  const struct {
    const char* name;
    std::string old;
    bool terminated;
    std::string want;  // empty: as Copy
  } rows[] = {
      {"a document ending in a brace and CR LF", "{\\rtf1 old\\par}\r\n", true, "{\\rtf1 old\\par" + tail},
      {"only one brace is taken", "{\\rtf1{\\b x}}\r\n", true, "{\\rtf1{\\b x}" + tail},
      {"white space before the brace stays", "{\\rtf1 x }", true, "{\\rtf1 x " + tail},
      {"no brace: only trailing white space goes", "{\\rtf1 old \r\n\t \n", true, "{\\rtf1 old" + tail},
      {"white space only", " \r\n\t", true, tail},
      {"a block without its zero byte", "{\\rtf1 old}\r\n", false, "{\\rtf1 old" + tail},
      {"a zero byte ends the old document", std::string("{\\rtf1 a}\0{junk}", 15), true, "{\\rtf1 a" + tail},
      {"nothing in the block", "", true, ""},
      {"a document of ours says it has no fallback bytes", Document(u"old\r\n"), true,
       RtfHeader + Body(u"old\r\n") + sep + Body(kFlat) + RtfClosing},
  };
  FontSpec.letterBase = 1488;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from an empty clipboard, so no block from an earlier row is read back.
    TestResetClipboard();
    PutDocument(r.old, r.terminated);
    PutTextOnClipboard(kFlat.c_str(), 1);
    EXPECT_EQ(HeldDocument(), r.want.empty() ? Document(kFlat) : r.want);
    // Append in RTF puts no text format beside the document.
    EXPECT_FALSE(Holds(CF_UNICODETEXT));
  }
}

// When the clipboard has nothing in the format the letter base chooses, even while it holds the
// other format, Append writes just what Copy writes.
TEST_F(ExportTest, AppendOntoNothingInTheFormatIsCopy) {
  for (int letterBase : {1488, 224}) {
    SCOPED_TRACE(letterBase);
    FontSpec.letterBase = letterBase;
    for (bool otherFormat : {false, true}) {
      TestResetClipboard();
      if (otherFormat && letterBase > 256) PutText(u"text");
      if (otherFormat && letterBase <= 256) PutDocument("{\\rtf1 x}");
      PutTextOnClipboard(kFlat.c_str(), 1);
      if (letterBase > 256)
        EXPECT_EQ(HeldDocument(), Document(kFlat));
      else
        EXPECT_EQ(HeldText(), kFlat);
    }
  }
}

// In text the old text is kept whole, its CR LF included, and the new text follows it directly
// with no separator: 16 units, so 16 * 2 + 2 = 34 bytes.
TEST_F(ExportTest, AppendInTextKeepsTheWholeOldText) {
  FontSpec.letterBase = 224;
  PutText(u"old \u00E0\r\n");
  PutTextOnClipboard(u"new", 1);
  PutTextOnClipboard(u"\r\nlast", 1);
  EXPECT_EQ(HeldText(), u"old \u00E0\r\nnew\r\nlast");
  EXPECT_EQ(TestClipboardBytes(CF_UNICODETEXT).size(), HeldText().size() * 2 + 2);
}

// Copy, then Append twice: one document, each body after a separator, read
// back whole by our reader.
TEST_F(ExportTest, CopyThenAppendTwiceIsOneDocument) {
  FontSpec.letterBase = 1488;
  PutTextOnClipboard(u"\u05D0\r\n", 0);
  size_t first = HeldDocument().size();
  PutTextOnClipboard(u"\u05D1 1\r\n", 1);
  // Each Append makes the block larger by the new body plus a fixed count.
  EXPECT_EQ(TestClipboardBytes(RtfFormat()).size(), first + Body(u"\u05D1 1\r\n").size() + 5 + 53)
      << "the block's size";
  PutTextOnClipboard(u"{2}\r\n", 1);
  std::string doc = HeldDocument();
  EXPECT_EQ(doc, RtfHeader + Body(u"\u05D0\r\n") + RtfSeparator + Body(u"\u05D1 1\r\n") + RtfSeparator +
                     Body(u"{2}\r\n") + RtfClosing);
  // Our reader shows each separator as a line of stars between empty lines, and the three bodies
  // in the order they were put.
  rtf::Reading back = rtf::Read(doc, 0, false);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.text, u"\u05D0\n\n\n\n*  *  *  *  *\n\n\u05D1 1\n\n\n\n*  *  *  *  *\n\n{2}\n\n\n\n");
}

// Another program's document may ask for a fallback byte after each code,
// as the format's default does; the appended body has none, and says so.
TEST_F(ExportTest, AnAppendedBodyReadsTheSameAfterAnotherProgramsDocument) {
  FontSpec.letterBase = 1488;
  PutDocument("{\\rtf1\\ansi\\uc1 \\u1488?x\\par\r\n}");
  PutTextOnClipboard(u"\u05D0 \u05D1.\r\n", 1);
  std::string doc = HeldDocument();
  rtf::Reading back = rtf::Read(doc, 0, false);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.text, u"\u05D0x\n*  *  *  *  *\n\n\u05D0 \u05D1.\n\n\n\n") << doc;
}

// The length is the count of bytes before the terminator. Text stops at the first zero unit of two
// aligned bytes, so {0, 1, 'b', 0, 0, 0} gives 4. A trailing odd byte is dropped, and a document
// stops at its zero byte or at the block's end.
TEST_F(ExportTest, ReadClipboardStopsAtTheTerminatorAndTheBlock) {
  const struct {
    const char* name;
    UINT format;  // 0: CF_UNICODETEXT
    std::vector<uint8_t> block;
    unsigned length;
  } rows[] = {
      {"text", 0, {'a', 0, 'b', 0, 0, 0, 'c', 0}, 4},
      {"text by its own number", CF_UNICODETEXT, {'a', 0, 0, 0}, 2},
      {"text without its zero unit", 0, {'a', 0, 'b', 0, 'c'}, 4},
      {"a zero byte inside a unit is no terminator", 0, {0, 1, 'b', 0, 0, 0}, 4},
      {"empty text", 0, {0, 0}, 0},
      {"a document", 1, {'{', 'x', '}', 0, 'y'}, 3},
      {"a document without its zero byte", 1, {'{', 'x', '}'}, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TestResetClipboard();
    UINT format = r.format == 1 ? RtfFormat() : r.format;
    exporttest::PutOnClipboard(format == 0 ? CF_UNICODETEXT : format, r.block);
    // The 99 shows that ReadClipboard sets the length.
    unsigned length = 99;
    BYTE* copy = ReadClipboard(&length, format);
    EXPECT_EQ(length, r.length);
    // No block is returned for a length of zero.
    EXPECT_EQ(copy != nullptr, r.length > 0);
    if (copy != nullptr) {
      EXPECT_EQ(std::vector<uint8_t>(copy, copy + length),
                std::vector<uint8_t>(r.block.begin(), r.block.begin() + r.length));
      EXPECT_EQ(LocalSize(copy), length) << "no terminator is added";
    }
    LocalFree(copy);
  }
  TestResetClipboard();
  unsigned length = 99;
  // An empty clipboard gives null and a length of zero.
  EXPECT_EQ(ReadClipboard(&length, 0), nullptr);
  EXPECT_EQ(length, 0u);
}

// A clipboard that another holds open is left as it was, in both forms.
TEST_F(ExportTest, AClipboardThatWillNotOpenIsLeftAsItWas) {
  for (int letterBase : {1488, 97}) {
    for (int append : {0, 1}) {
      SCOPED_TRACE(std::to_string(letterBase) + (append ? " append" : " copy"));
      FontSpec.letterBase = letterBase;
      TestResetClipboard();
      PutText(u"held");
      PutDocument("{\\rtf1 held}");
      long live = TestLiveAllocations();
      // The test holds the clipboard open itself, so PutTextOnClipboard cannot open it; the
      // unchanged count of live allocations shows that every block it made was freed.
      ASSERT_TRUE(OpenClipboard(nullptr));
      PutTextOnClipboard(kFlat.c_str(), append);
      EXPECT_EQ(TestLiveAllocations(), live) << "nothing is kept";
      // The clipboard is closed before the checks read it back.
      CloseClipboard();
      EXPECT_EQ(HeldText(), u"held");
      EXPECT_EQ(HeldDocument(), "{\\rtf1 held}");
    }
  }
}

// The RTF block is taken after the clipboard was emptied: it stays empty.
// The text block is taken before the clipboard is opened: it stays as it was.
TEST_F(ExportTest, ABlockThatCannotBeHad) {
  // Append fails one allocation later than Copy, because the old document is copied first. In RTF
  // the clipboard was already emptied, so both held blocks are gone and the live count drops by 2.
  // In text the failure comes before the clipboard is opened, so both blocks stay.
  const struct {
    const char* name;
    int letterBase;
    int append;
    unsigned long failing;  // the block's allocation: after the old copy and the body
    bool emptied;
  } rows[] = {
      {"RTF, Copy", 1488, 0, 2, true},
      {"RTF, Append", 1488, 1, 3, true},
      {"text, Copy", 97, 0, 1, false},
      {"text, Append", 97, 1, 2, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    FontSpec.letterBase = r.letterBase;
    TestResetClipboard();
    PutText(u"held");
    PutDocument("{\\rtf1 held}");
    long live = TestLiveAllocations();
    TestFailAllocationAt(r.failing);
    PutTextOnClipboard(kFlat.c_str(), r.append);
    TestFailAllocationAt(0);
    EXPECT_EQ(Holds(CF_UNICODETEXT), !r.emptied);
    EXPECT_EQ(Holds(RtfFormat()), !r.emptied);
    EXPECT_EQ(TestLiveAllocations(), r.emptied ? live - 2 : live) << "nothing is kept but the clipboard's";
  }
}

}  // namespace
