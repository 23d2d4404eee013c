// The RTF writer: the document's fixed parts, the body written from a
// flattened text rule by rule, the measuring pass against the writer, and
// the body read back by our own RTF reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "case_name.h"
#include "export/rtf.h"
#include "export_test_support.h"
#include "rtf_reader.h"

namespace {

using exporttest::ExportTest;

std::string Body(const std::u16string& text) {
  char* body = BuildRtfBody(text.c_str());
  std::string s(body);
  LocalFree(body);
  return s;
}

const std::string kEnd = "\\par\\par\r\n";

TEST(RtfDocument, FixedParts) {
  EXPECT_EQ(std::string(RtfHeader),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl\\red0\\green0\\blue0;"
            "\\red255\\green255\\blue255;\\red255\\green0\\blue0;}\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0"
            "\r\n");
  EXPECT_EQ(std::strlen(RtfHeader), 180u);
  EXPECT_EQ(std::string(RtfSeparator), "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n");
  EXPECT_EQ(std::strlen(RtfSeparator), 52u);
  EXPECT_EQ(std::string(RtfClosing), "}\r\n");
  EXPECT_EQ(std::string(RtfNoFallback), "\\uc0\r\n");
  // The header opens one group that the closing ends.
  rtf::Reading whole = rtf::Read(std::string(RtfHeader) + Body(u"\u05D0") + RtfClosing, 0, false);
  EXPECT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.text, u"\u05D0\n\n");
}

struct BodyCase {
  const char* name;
  std::u16string text;
  std::string body;  // before the closing "\par\par\r\n"
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

const BodyCase kBodyCases[] = {
    {"the mirrored first paragraph", u"\u05D1 \u05D0\r\n", "\\u1489  \\u1488" + kEnd},
    {"spaces after a letter code: one more, the code's delimiter", u"\u05D0   \u05D1", "\\u1488    \\u1489"},
    {"spaces after a plain character stay as many", u"(  )", "(  )"},
    {"spaces at the start", u"  .", "  ."},
    {"spaces after a line end", u".\r\n  .", "." + kEnd + "  ."},
    {"spaces at a paragraph's end", u"\u05D0  \r\n", "\\u1488   " + kEnd},
    {"a digit after a letter code is set apart", u"\u05D05", "\\u1488 5"},
    {"digits after a plain character join nothing", u"(12)", "(12)"},
    {"a digit after spaces after a letter code", u"\u05D0 5", "\\u1488  5"},
    {"a capital after a letter code ends it", u"\u05D0A", "\\u1488A"},
    {"punctuation after a letter code ends it", u"\u05D0.\u05D1\"(\u05D2:", "\\u1488.\\u1489\"(\\u1490:"},
    {"backslash and braces are escaped", u"\\{x}", "\\\\\\{x\\}"},
    {"a brace after a letter code", u"\u05D0}", "\\u1488\\}"},
    {"printable ASCII is itself", u"!~#:'\"?-", "!~#:'\"?-"},
    {"a run of line ends in any mix is one paragraph end", u"a\r\n\r\n\n\rb", "a" + kEnd + "b"},
    {"a lone CR ends a paragraph too", u"a\rb", "a" + kEnd + "b"},
    {"controls and DEL are codes", u"\t\x01\x7F", "\\u9\\u1\\u127"},
    {"Latin-1 letters", u"\u00E0\u00FA", "\\u224\\u250"},
    {"the last code below 32768", u"\u7FFF", "\\u32767"},
    {"codes from 32768 up are negative", u"\u8000\uFB2E\uFFFF", "\\u-32768\\u-1234\\u-1"},
    {"U+FB2C is written as three codes", u"\uFB2C", "\\u1513\\u1468\\u1473"},
    {"U+FB4B, vav with holam", u"\uFB4B", "\\u1493\\u1465"},
    {"U+FB2E and U+FB4C are not in the table", u"\uFB2E\uFB4C", "\\u-1234\\u-1204"},
    {"a decomposed form then a digit", u"\uFB305", "\\u1488\\u1468 5"},
    {"an empty text", u"", ""},
};

class RtfBody : public ExportTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(RtfBody, WritesEachUnitByItsRule) {
  const BodyCase& c = GetParam();
  std::string body = Body(c.text);
  EXPECT_EQ(body, c.body + kEnd);
  EXPECT_EQ(WriteRtfBody(c.text.c_str(), nullptr) >= body.size(), true);
  rtf::Reading back = rtf::Read(body);
  EXPECT_TRUE(back.ok) << back.error;
}

INSTANTIATE_TEST_SUITE_P(Table, RtfBody, ::testing::ValuesIn(kBodyCases), ByCaseName());

// Every unit value in every place a unit can stand: alone, after a letter
// code, after a plain character, before a digit, before spaces, and in a
// run of itself. The measure covers what is written, and the body reads
// back as the text.
TEST(RtfBodyEveryUnit, MeasureCoversAndReadsBack) {
  for (unsigned v = 1; v <= 0xFFFF; ++v) {
    char16_t u = static_cast<char16_t>(v);
    const std::u16string contexts[] = {
        {u},
        {u'\u05D0', u},
        {u'.', u},
        {u, u'7'},
        {u'\u05D0', u, u' ', u' ', u'1'},
        {u, u, u, u},
        {u'\u05D0', u, u'\u05D0', u, u'\u05D0', u, u'\u05D0', u},
        {u'\r', u, u'\n'},
    };
    for (const std::u16string& text : contexts) {
      unsigned measured = WriteRtfBody(text.c_str(), nullptr);
      std::vector<char> out(measured + 64, '\x7F');
      unsigned written = WriteRtfBody(text.c_str(), out.data());
      if (written > measured) {
        ADD_FAILURE() << "unit " << v << " in a text of " << text.size() << ": measured " << measured
                      << ", wrote " << written;
        return;
      }
      rtf::Reading back = rtf::Read(std::string_view(out.data(), written));
      if (!back.ok || back.text != rtf::ShownText(text)) {
        ADD_FAILURE() << "unit " << v << " in a text of " << text.size() << ": "
                      << (back.ok ? "reads back otherwise" : back.error) << ": "
                      << std::string(out.data(), written);
        return;
      }
    }
  }
}

// Long runs of each kind, where a per-run charge could fall short.
TEST(RtfBodyEveryUnit, MeasureCoversLongRuns) {
  for (char16_t u : {u' ', u'\r', u'\n', u'5', u'\\', u'\u05D0', u'\uFB2C', u'\u8000', u'\u2710'}) {
    for (size_t n : {1u, 2u, 100u, 5000u}) {
      std::u16string text(n, u);
      text.insert(text.begin(), u'\u05D0');
      unsigned measured = WriteRtfBody(text.c_str(), nullptr);
      std::vector<char> out(measured);
      EXPECT_LE(WriteRtfBody(text.c_str(), out.data()), measured) << "unit " << int(u) << " times " << n;
    }
  }
}


// The measure's own charges, from 13: a space run 2 then 1 a space, a
// printable byte 1, a line-end run 12, a code 5, 6 or 7 by its size, 6 a
// decomposed value. Digits and escapes are charged 2 for the byte put
// before them; a negative code 8 for its sign.
TEST(RtfMeasure, ChargesEachUnitItsCost) {
  const struct {
    std::u16string text;
    unsigned measured;
  } rows[] = {
      {u"", 13},
      {u"   ", 13 + 2 + 1 + 1},
      {u".:!~", 13 + 4},
      {u"\r\n\n\r", 13 + 12},
      {u"\u05D0\u00E0\u2000\u4E00", 13 + 6 + 5 + 6 + 7},
      {u"\uFB2C\uFB30", 13 + 18 + 12},
      {u"5\\{", 13 + 6},
      {u"\u8000", 13 + 8},
  };
  for (const auto& r : rows) EXPECT_EQ(WriteRtfBody(r.text.c_str(), nullptr), r.measured) << r.measured;
}
TEST(Decomposition, TheTableHoldsTheHebrewPresentationForms) {
  const struct {
    char16_t unit;
    std::vector<WORD> parts;
  } rows[] = {
      {u'\uFB2A', {0x05E9, 0x05C1}},         {u'\uFB2B', {0x05E9, 0x05C2}},
      {u'\uFB2C', {0x05E9, 0x05BC, 0x05C1}}, {u'\uFB2D', {0x05E9, 0x05BC, 0x05C2}},
      {u'\uFB30', {0x05D0, 0x05BC}},         {u'\uFB36', {0x05D6, 0x05BC}},
      {u'\uFB38', {0x05D8, 0x05BC}},         {u'\uFB3C', {0x05DC, 0x05BC}},
      {u'\uFB3E', {0x05DE, 0x05BC}},         {u'\uFB40', {0x05E0, 0x05BC}},
      {u'\uFB41', {0x05E1, 0x05BC}},         {u'\uFB43', {0x05E3, 0x05BC}},
      {u'\uFB44', {0x05E4, 0x05BC}},         {u'\uFB46', {0x05E6, 0x05BC}},
      {u'\uFB4A', {0x05EA, 0x05BC}},         {u'\uFB4B', {0x05D5, 0x05B9}},
      // Not in the table: the gaps, the forms from U+FB4C on, and every unit
      // up to U+05EA.
      {u'\uFB2E', {}},                       {u'\uFB2F', {}},
      {u'\uFB37', {}},                       {u'\uFB3D', {}},
      {u'\uFB3F', {}},                       {u'\uFB42', {}},
      {u'\uFB45', {}},                       {u'\uFB4C', {}},
      {u'\uFB4F', {}},                       {u'\u05EA', {}},
      {u'\u05D0', {}},                       {u'\0', {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.unit));
    const WORD* entry = FindDecomposition(r.unit);
    if (r.parts.empty()) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    std::vector<WORD> parts;
    for (int k = 1; k < 4 && entry[k] != 0; ++k) parts.push_back(entry[k]);
    EXPECT_EQ(parts, r.parts);
  }
  int entries = 0;
  while (DecompositionTable[entries][0] != 0) ++entries;
  EXPECT_EQ(entries, 27);
}

}  // namespace
