// The wildcard matcher over one article: the order in which paragraphs and
// positions are searched, the star and the question mark, literal
// wildcards, start offsets on every kind of byte, and paragraph boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "search/matcher.h"

namespace {

struct Para {
  BYTE flags;
  BYTE parameter;
  std::string text;
};

// The stored bytes of an article: each record's flags, parameter, text and
// zero, then the zero flags byte that ends the article.
std::vector<BYTE> Article(const std::vector<Para>& paras) {
  std::vector<BYTE> bytes;
  for (const Para& p : paras) {
    bytes.push_back(p.flags);
    bytes.push_back(p.parameter);
    bytes.insert(bytes.end(), p.text.begin(), p.text.end());
    bytes.push_back(0);
  }
  bytes.push_back(0);
  return bytes;
}

// Where paragraph `index`'s text begins in Article(paras).
int TextAt(const std::vector<Para>& paras, size_t index) {
  int at = 0;
  for (size_t i = 0; i < index; ++i) at += 3 + static_cast<int>(paras[i].text.size());
  return at + 2;
}

struct Hit {
  int end;  // offset of the last byte, 0 for none
  int length;
  bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) { return os << "{end " << h.end << ", length " << h.length << "}"; }

Hit Find(const std::vector<BYTE>& article, int start, const std::string& pattern) {
  // An exact heap copy: a look past the article's end is a sanitizer finding.
  std::vector<BYTE> exact(article);
  int length = -1;
  WORD end = FindInArticle(exact.data(), static_cast<unsigned>(exact.size()), static_cast<WORD>(start),
                           pattern.c_str(), &length);
  return {end, length};
}

const BYTE kText = 0xB1;  // a main-text paragraph
const BYTE kRtl = 0x91;
const BYTE kRule = 0x87;

// A start and the hit it must give, in one paragraph list. `para` and `at`
// place the hit's last byte: byte `at` of paragraph `para`'s text; para -1
// for no hit. `start` counts from the text of paragraph `startPara`, or is
// an absolute offset when startPara is -1.
struct Case {
  const char* name;
  std::vector<Para> paras;
  std::string pattern;
  int startPara, start;
  int para, at, length;
};

const std::vector<Para> kTwo = {{kText, 0, "xxabyyycdzz"}, {kText, 0, "abcd"}};

const Case kCases[] = {
    // One byte: every occurrence, the highest stored offset first.
    {"one byte from the end of its paragraph", {{kText, 0, "axbxc"}}, "x", 0, 4, 0, 3, 1},
    {"one byte just before the later occurrence", {{kText, 0, "axbxc"}}, "x", 0, 2, 0, 1, 1},
    {"one byte on the occurrence itself", {{kText, 0, "axbxc"}}, "x", 0, 3, 0, 3, 1},
    {"one byte before the first occurrence: the next paragraph", {{kText, 0, "axbxc"}, {kText, 0, "qx"}}, "x", 0, 0,
     1, 1, 1},
    // The pattern is compared in stored order.
    {"stored order", {{kRtl, 0, "dcba"}}, "cb", 0, 3, 0, 2, 2},
    {"reading order is not stored order", {{kRtl, 0, "dcba"}}, "bc", 0, 3, -1, 0, 0},
    // The star: the shortest run, the nearest prefix, possibly nothing.
    {"star from the a to the d", kTwo, "ab*cd", -1, 0, 0, 8, 7},
    {"star takes the nearer of two prefixes", {{kText, 0, "abxabyycd"}}, "ab*cd", 0, 8, 0, 8, 6},
    {"star matches nothing", {{kText, 0, "abcd"}}, "ab*cd", 0, 3, 0, 3, 4},
    {"two stars", {{kText, 0, "axbyc"}}, "a*b*c", 0, 4, 0, 4, 5},
    {"star with no prefix anywhere", {{kText, 0, "xxbyc"}}, "a*c", 0, 4, -1, 0, 0},
    {"star prefix only after the star's byte", {{kText, 0, "cxa"}}, "a*c", 0, 2, -1, 0, 0},
    // The question mark: any one byte, but not at the anchor.
    {"question mark over a letter", {{kText, 0, "abc"}}, "a?c", 0, 2, 0, 2, 3},
    {"question mark over a space", {{kText, 0, "a c"}}, "a?c", 0, 2, 0, 2, 3},
    {"question mark anchor is literal", {{kText, 0, "abc"}}, "ab?", 0, 2, -1, 0, 0},
    {"question mark anchor meets itself", {{kText, 0, "ab?"}}, "ab?", 0, 2, 0, 2, 3},
    {"star anchor is literal", {{kText, 0, "abc"}}, "ab*", 0, 2, -1, 0, 0},
    {"star anchor meets itself", {{kText, 0, "xab*"}}, "ab*", 0, 3, 0, 3, 3},
    // Literal wildcards in the text.
    {"star facing a star is that byte", {{kText, 0, "a*c"}}, "a*c", 0, 2, 0, 2, 3},
    {"question mark facing itself", {{kText, 0, "a?c"}}, "a?c", 0, 2, 0, 2, 3},
    {"leading star finds nothing without a literal star", {{kText, 0, "xxab"}}, "*ab", 0, 3, -1, 0, 0},
    {"leading star meets a literal star", {{kText, 0, "x*ab"}}, "*ab", 0, 3, 0, 3, 3},
    // A missing prefix does not stop the paragraph: further back, the star
    // may meet a literal star.
    {"missing prefix, then a literal star further back", {{kText, 0, "az*byb"}}, "a?*b", 0, 5, 0, 3, 4},
    {"star runs over a literal star", {{kText, 0, "ab*cxc"}}, "b*c", 0, 5, 0, 5, 5},
    // Start offsets on the bytes around a text.
    {"start on the flags byte", {{kText, 0, "xq"}, {kText, 0, "qyq"}}, "q", 1, -2, 1, 2, 1},
    {"start on the parameter byte", {{kText, 0, "xq"}, {kText, 0, "qyq"}}, "q", 1, -1, 1, 2, 1},
    {"start on the zero after the text", {{kText, 0, "qyq"}, {kText, 0, "q"}}, "q", 0, 3, 0, 2, 1},
    {"start at 0 searches the first paragraph first", {{kText, 0, "q"}, {kText, 0, "q"}}, "q", -1, 0, 0, 0, 1},
    {"start past the last paragraph", {{kText, 0, "q"}}, "q", -1, 7, -1, 0, 0},
    {"start on the end of the article", {{kText, 0, "q"}}, "q", -1, 4, -1, 0, 0},
    // The parameter byte and the zero are never text.
    {"the parameter byte is not text", {{kText, 'a', "bc"}}, "ab", 0, 1, -1, 0, 0},
    {"a hit never takes the previous paragraph's text", {{kText, 0, "xa"}, {kText, 0, "bc"}}, "ab", -1, 0, -1, 0, 0},
    {"a hit needing bytes before the text is none", {{kText, 0, "bq"}}, "zbq", 0, 1, -1, 0, 0},
    {"question mark never reaches before the text", {{kText, 0, "bq"}}, "?bq", 0, 1, -1, 0, 0},
    // Rules have no text, and are passed over.
    {"rule then text", {{kRule, 160, ""}, {kText, 0, "q"}}, "q", -1, 0, 1, 0, 1},
    {"start on a rule", {{kText, 0, "q"}, {kRule, 40, ""}, {kText, 0, "yq"}}, "q", 1, 0, 2, 1, 1},
    {"empty pattern finds nothing", {{kText, 0, "abc"}}, "", -1, 0, -1, 0, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Matches : public ::testing::TestWithParam<Case> {};

TEST_P(Matches, HitEndAndLength) {
  const Case& c = GetParam();
  std::vector<BYTE> article = Article(c.paras);
  int start = c.startPara >= 0 ? TextAt(c.paras, static_cast<size_t>(c.startPara)) + c.start : c.start;
  Hit want = c.para >= 0 ? Hit{TextAt(c.paras, static_cast<size_t>(c.para)) + c.at, c.length} : Hit{0, 0};
  EXPECT_EQ(Find(article, start, c.pattern), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Matches, ::testing::ValuesIn(kCases), ByCaseName());

// A text cut short by the end of the data (no zero, no end mark) is searched
// up to its last byte, and nothing after the data is read.
TEST(Matcher, TextCutShortByTheData) {
  std::vector<BYTE> article = {kText, 0, 'a', 'b', 0, kText, 0, 'x', 'a', 'b'};
  EXPECT_EQ(Find(article, 0, "ab"), (Hit{3, 2}));
  EXPECT_EQ(Find(article, 5, "ab"), (Hit{9, 2}));
  EXPECT_EQ(Find(article, 9, "ab"), (Hit{9, 2}));
  EXPECT_EQ(Find(article, 10, "ab"), (Hit{9, 2})) << "the end of the data is where its zero would be";
  EXPECT_EQ(Find(article, 11, "ab"), (Hit{0, 0}));
  EXPECT_EQ(Find(article, 0xFFFF, "b"), (Hit{0, 0}));
  std::vector<BYTE> flagsOnly = {kText};
  EXPECT_EQ(Find(flagsOnly, 0, "a"), (Hit{0, 0}));
}

// Only SEARCH_PATTERN_MAX bytes of a pattern are read.
TEST(Matcher, PatternIsReadUpToItsLimit) {
  std::string text(40, 'a');
  std::vector<BYTE> article = Article({{kText, 0, text}});
  std::string longer(40, 'a');
  EXPECT_EQ(Find(article, 0, longer), (Hit{2 + 39, SEARCH_PATTERN_MAX}));
  int length = 0;
  const BYTE* t = article.data() + 2;
  EXPECT_EQ(MatchBackward(t, t, SEARCH_PATTERN_MAX + 1, t + 39, &length), nullptr);
  EXPECT_EQ(MatchBackward(t, t, 3, t - 1, &length), nullptr) << "from before the text";
}

// Many stars over a long paragraph in which the first prefix never occurs:
// every star step fails, and must not be retried from every position.
TEST(Matcher, ManyStarsOverALongParagraphEnd) {
  std::string pattern = "x";
  for (int i = 0; i < 15; ++i) pattern += "*a";
  std::vector<BYTE> article = Article({{kText, 0, std::string(60000, 'a')}});
  EXPECT_EQ(Find(article, 0, pattern), (Hit{0, 0}));
  article = Article({{kText, 0, "x" + std::string(60000, 'a')}});
  EXPECT_EQ(Find(article, 0, pattern), (Hit{60002, 60001}));
}

}  // namespace
