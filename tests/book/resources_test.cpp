// The stored bytes: article records, the index stream, the containers and
// the pack, checked against the readers' own walks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book_test_support.h"
#include "content/stored.h"
#include "index/entry_stream.h"
#include "platform/memory.h"
#include "platform/resource_pack.h"
#include "platform/testing.h"
#include "tools/book/book_resources.h"
#include "tools/book/book_text.h"

namespace {

using namespace std::string_literals;
using booktest::AsString;

book::CompiledBook SmallBook() { return booktest::CompileText(booktest::ReadFile(booktest::DataPath("small.book"))); }

// WrapContainer takes two header values, the stream and the data size, and emits five big-endian
// 16-bit words: stream size plus 8, the two values, the stream size, and the data size. Then come
// the stream and four zero bytes. For a 5-byte stream the first word is 5 + 8 = 13 (0x000D). In
// the second call a data size of 300 becomes 0x01 0x2C.
TEST(bookResources, ContainerHeaderIsBigEndianWithTheTrailingZeros) {
  std::vector<uint8_t> stream = {'a', 0x80, 0x08, 0x12, 0x34};
  EXPECT_EQ(AsString(book::WrapContainer(21, 21, stream, 0x1234)),
            "\x00\x0D\x00\x15\x00\x15\x00\x05\x12\x34"s + "a\x80\x08\x12\x34" + "\0\0\0\0"s);
  EXPECT_EQ(AsString(book::WrapContainer(1, 255, stream, 300)).substr(0, 10), "\x00\x0D\x00\x01\x00\xFF\x00\x05\x01\x2C"s);
}

// WithFillerSides supplies the remaining sides, so only side 1's articles here are checked byte
// for byte. Item 0 holds the main article and item 1 the commentary.
TEST(bookResources, ArticleRecordsInDisplayOrderWithTheirEndMark) {
  book::CompiledBook compiled = booktest::CompileText(booktest::WithFillerSides(
      "# ג\n## א\n### main\n"
      "! אב\n"
      "אב (12)\nג\n"
      "{flags=0x21 param=0x05} A(1\n"
      "{flags=0x30 param=0x00} אב\n"
      "--- 50\n"
      "{flags=0x07 param=0xD2}\n"
      "### commentary\n! ג\n> ד\nה\n"));
  ASSERT_EQ(compiled.items.size(), 221u);
  // RTL records (flags bit 0x10) are reversed, brackets turned, the number kept.
  EXPECT_EQ(AsString(compiled.items[0].data),
            "\xDC\0ba\0"s "\xB1\0c (12) ba\0"s "\x21\x05" "A(1\0"s "\x30\0ba\0"s "\x87\x32\0"s "\x07\xD2\0"s "\0\0\0"s);
  EXPECT_EQ(AsString(compiled.items[1].data), "\xDC\0c\0\x51\0d\0\xB2\0e\0\0\0\0"s);
  // Counts the six records of the main article; the trailing end bytes are not counted.
  EXPECT_EQ(compiled.items[0].records, 6u);
}

// Item i (0 to 219) is article number i + 1 with resource id 1001 + i. Item 220 is the index, with
// number and id 32767. Each container must match the fields shown by the WrapContainer test, and
// the reader must restore the plain data from it.
TEST(bookResources, EveryContainerHasItsHeaderAndOpensInTheReader) {
  book::CompiledBook compiled = SmallBook();
  ASSERT_EQ(compiled.items.size(), 221u);
  for (size_t i = 0; i < compiled.items.size(); ++i) {
    const book::CompiledItem& item = compiled.items[i];
    SCOPED_TRACE(item.resourceId);
    bool isIndex = i == 220;
    EXPECT_EQ(item.number, isIndex ? 32767 : static_cast<int>(i) + 1);
    EXPECT_EQ(static_cast<size_t>(item.resourceId), isIndex ? 32767 : 1001 + i);
    const std::vector<uint8_t>& c = item.container;
    // 10 header bytes and 4 trailing zero bytes, so the container is 14 bytes longer than its
    // stream.
    ASSERT_EQ(c.size(), item.stream.size() + 14);
    auto word = [&](size_t at) { return static_cast<size_t>(c[at] << 8 | c[at + 1]); };
    EXPECT_EQ(word(0), item.stream.size() + 8);
    // Articles store number + 20 in both words, so article 1 gets 21 and 21, as in the header test
    // above; the index stores 1 and 255.
    EXPECT_EQ(word(2), static_cast<size_t>(isIndex ? 1 : item.number + 20));
    EXPECT_EQ(word(4), static_cast<size_t>(isIndex ? 255 : item.number + 20));
    EXPECT_EQ(word(6), item.stream.size());
    EXPECT_EQ(word(8), item.data.size());
    EXPECT_EQ(std::vector<uint8_t>(c.begin() + 10, c.end() - 4), item.stream);
    EXPECT_EQ(AsString({c.end() - 4, c.end()}), "\0\0\0\0"s);
    int error = 0;
    // OpenContainer allocates the decoded block, which is released with LocalFree after the
    // comparison.
    BYTE* block = OpenContainer(c.data(), static_cast<DWORD>(c.size()), &error);
    ASSERT_NE(block, nullptr) << error;
    EXPECT_EQ(std::vector<uint8_t>(block, block + item.data.size()), item.data);
    LocalFree(block);
  }
  std::string error;
  // Cleared first so that only message boxes raised during VerifyCompiledBook are counted.
  TestClearMessageBoxes();
  EXPECT_TRUE(book::VerifyCompiledBook(compiled, &error)) << error;
  EXPECT_TRUE(TestMessageBoxes().empty()) << "the check of each stream's end shows nothing";
}

// The index stream is a run of entries ended by five zero bytes. Each group entry comes right
// before the first side it holds.
TEST(bookResources, IndexListsGroupsThenTheirSides) {
  book::CompiledBook compiled = SmallBook();
  const std::vector<uint8_t>& data = book::FindItem(compiled, book::kIndexResource)->data;
  // Group "חלק 1" and side "דף 1", both stored in display order.
  EXPECT_EQ(AsString(data).substr(0, 19), "\xFE\xBF\x8C\x01" "1 xmh\0"s "\x01\x40\x01\x02" "1 td\0"s);
  EXPECT_EQ(AsString(data).substr(data.size() - 5), "\0\0\0\0\0"s);

  unsigned offset = 0;
  IndexEntry e;
  int side = 0;
  int groups = 0;
  while (NextIndexEntry(data.data(), static_cast<unsigned>(data.size()), &offset, &e)) {
    std::string text(reinterpret_cast<const char*>(data.data()) + e.textOffset, e.textLength);
    // The small fixture puts groups before sides 1, 41 and 81, so a group entry may appear only
    // when 0, 40 or 80 sides have been read.
    if (side == 0 || side == 40 || side == 80) {
      if (e.id & IE_GROUP_ID) {
        SCOPED_TRACE(groups);
        EXPECT_EQ(e.id, 0xBFFE - groups);
        EXPECT_EQ(e.flags, 0x8C);
        EXPECT_EQ(e.level, 1);
        EXPECT_EQ(book::DisplayOrder(text), "hmx " + std::to_string(groups + 1));
        ++groups;
        continue;
      }
    }
    ++side;
    SCOPED_TRACE(side);
    // Side ids are odd numbers with bit 0x4000 set: side 1 is 0x4001 and side 2 is 0x4003.
    EXPECT_EQ(e.id, 0x4000 | (2 * side - 1));
    EXPECT_EQ(e.flags, 0x01);
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(book::DisplayOrder(text), "dt " + std::to_string(side));
  }
  EXPECT_EQ(groups, 3);
  EXPECT_EQ(side, 110);
  // NextIndexEntry stops at the five-byte end mark without consuming it.
  EXPECT_EQ(offset, data.size() - 5);
}

TEST(bookResources, PackHoldsExactlyTheContainers) {
  book::CompiledBook compiled = SmallBook();
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(BuildResourcePack(book::BookResources(compiled), &pack, &error)) << error;
  PackView view;
  ASSERT_TRUE(OpenResourcePack(pack.data(), pack.size(), &view, &error)) << error;
  EXPECT_EQ(view.count, 221u);
  for (const book::CompiledItem& item : compiled.items) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Looks up each container under type 10 and its own resource id; the stored bytes must be the
    // container unchanged.
    ASSERT_TRUE(FindPackResource(view, 10, item.resourceId, &bytes, &size)) << item.resourceId;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), item.container);
  }
}

// 3-byte windows that never repeat: a de Bruijn sequence of order 3.
std::vector<int> NoRepeatedTriples(int symbols) {
  // a holds the current word, indexed 1 to 3. out receives the concatenated Lyndon words whose
  // length divides 3, which together give all symbols^3 triples once each.
  std::vector<int> out, a(4 * symbols, 0);
  auto db = [&](auto&& self, int t, int p) -> void {
    if (t > 3) {
      // Only words of length 1 or 3 go into the sequence; length 2 does not divide 3.
      if (3 % p == 0) out.insert(out.end(), a.begin() + 1, a.begin() + p + 1);
      return;
    }
    // Either repeat the symbol p places back and keep the period p, or raise it, which makes the
    // word up to t a new Lyndon word of period t.
    a[t] = a[t - p];
    self(self, t + 1, p);
    for (int j = a[t - p] + 1; j < symbols; ++j) {
      a[t] = j;
      self(self, t + 1, t);
    }
  };
  db(db, 1, 1);
  return out;
}

TEST(bookResources, StreamTooLargeForItsContainerIsAnError) {
  // 65,535 bytes with nothing to share, in 200 records whose flags and
  // parameter bytes each need a literal run: the stream outgrows the data.
  const std::string punctuation = "!#$%&*+,-./:;?";
  // 27 letters and 14 punctuation marks give 41 symbols, so the sequence has 41^3 = 68,921
  // entries. That is more than the 64,932 text characters drawn from it below.
  std::vector<int> symbols = NoRepeatedTriples(27 + static_cast<int>(punctuation.size()));
  std::vector<int> flags;
  // Of the 128 flags with bit 0x80 set, 64 have bit 0x10 clear (not reversed). Of those, 56 do not
  // end in 7, since low bits 7 mark a textless rule. So flags.size() is 56.
  for (int f = 0x80; f < 0x100; ++f) {
    if ((f & 0x10) == 0 && (f & 7) != 7) flags.push_back(f);
  }
  std::string main;
  size_t next = 0;
  for (int r = 0; r < 200; ++r) {
    char header[40];
    std::snprintf(header, sizeof header, "{flags=0x%02X param=0x%02X} ", flags[r % flags.size()],
                  0x80 + r / static_cast<int>(flags.size()));
    main += header;
    // 132 * 325 + 68 * 324 = 64,932 text bytes. Adding 200 records * 3 bytes and 3 end bytes gives
    // exactly 65,535.
    size_t length = r < 132 ? 325 : 324;
    for (size_t i = 0; i < length; ++i, ++next) {
      int s = symbols[next];
      if (s < 27) {
        book::AppendUtf8(book::kFirstLetter + s, &main);
      } else {
        main += punctuation[s - 27];
      }
    }
    main += '\n';
  }
  book::BookSource source;
  std::vector<book::Diagnostic> diagnostics;
  ASSERT_TRUE(book::ParseBookSource(booktest::WithFillerSides("# ג\n## א\n### main\n" + main + "### commentary\nפ\n"),
                                    &source, &diagnostics));
  // The article sits exactly at the stored-size limit, so parsing succeeds and only compression
  // can fail.
  ASSERT_EQ(book::StoredArticleSize(source.sides[0].main), 65535u);
  book::CompiledBook compiled;
  EXPECT_FALSE(book::CompileBook(source, &compiled, &diagnostics));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].line, 3);
  EXPECT_NE(diagnostics[0].message.find("article 1 compresses to"), std::string::npos) << diagnostics[0].message;
}

}  // namespace
