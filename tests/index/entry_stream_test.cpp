#include <gtest/gtest.h>

#include <vector>

#include "index/entry_stream.h"
#include "index_test_support.h"

namespace {

struct Entry {
  int offset, id, flags, level, textLength;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.offset << ", 0x" << std::hex << e.id << ", 0x" << e.flags << std::dec << ", "
            << e.level << ", " << e.textLength << "}";
}

std::vector<Entry> Walk(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> exact(data);  // exact size: the sanitizers see any overrun
  std::vector<Entry> out;
  unsigned at = 0;
  IndexEntry e;
  while (NextIndexEntry(exact.data(), static_cast<unsigned>(exact.size()), &at, &e)) {
    EXPECT_EQ(e.textOffset, e.offset + 4);
    out.push_back({e.offset, e.id, e.flags, e.level, e.textLength});
    if (out.size() > data.size()) break;
  }
  return out;
}

}  // namespace

TEST(IndexEntryWalk, RecordsEndAtTheEndMarkOrTheData) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<Entry> want;
  } cases[] = {
      {"group, side and end mark",
       {0xFE, 0xBF, 0x8C, 1, 'a', 'b', 0, 0x01, 0x40, 0x01, 2, 'c', 0, 0, 0, 0, 0, 0},
       {{0, 0xBFFE, 0x8C, 1, 2}, {7, 0x4001, 0x01, 2, 1}}},
      {"end mark only", {0, 0, 0, 0, 0}, {}},
      {"flags zero ends even with an id", {0x77, 0x88, 0, 1, 'x', 0}, {}},
      {"header cut short", {0x77, 0x88, 0xC1}, {}},
      {"text runs to the end", {0x77, 0x88, 0xC1, 1, 'j', 'i'}, {{0, 0x8877, 0xC1, 1, 2}}},
      {"header exactly at the end", {0x77, 0x88, 0xC1, 1}, {{0, 0x8877, 0xC1, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(c.data), c.want);
  }
}

namespace {

using indextest::Block;
using indextest::Bytes;
using indextest::Data;
using indextest::Rec;
using indextest::StreamBytes;

// A stream whose data is `bytes` exactly: the sanitizers see any read past it.
struct StreamCase {
  const char* name;
  Bytes bytes;
  unsigned size;  // EntryStreamSize
  Bytes records;  // the records as a join writes them
};

const Bytes kTwo = StreamBytes({{0xBFFE, 0x8C, 1, "ab"}, {0x4001, 0x01, 2, "c"}}, false);

std::vector<StreamCase> StreamCases() {
  Bytes well = kTwo;
  Bytes cutText = kTwo;
  cutText.pop_back();  // the last text has no zero byte
  Bytes headerOnly = {0x77, 0x88, 0xC1, 1};
  auto with = [](Bytes b, std::initializer_list<BYTE> tail) {
    b.insert(b.end(), tail);
    return b;
  };
  return {
      {"end mark of five zeros", with(well, {0, 0, 0, 0, 0}), 13, well},
      {"end mark missing", well, 13, well},
      {"end mark cut to one zero", with(well, {0}), 13, well},
      {"end mark cut to two zeros", with(well, {0, 0}), 13, well},
      {"end mark cut to three zeros", with(well, {0, 0, 0}), 13, well},
      {"last text cut short", cutText, 13, well},
      {"a record cut in its header", with(well, {0x03, 0x40, 0x01}), 13, well},
      {"a header alone", headerOnly, 5, with(headerOnly, {0})},
      {"a header cut short", {0x77, 0x88, 0xC1}, 0, {}},
      {"nothing but the end mark", {0, 0, 0, 0, 0}, 0, {}},
      {"empty", {}, 0, {}},
  };
}

}  // namespace

// The size of a stream's records and a join of two never reach past the data
// of either, however its end is damaged, and the joined stream is whole: each
// text with its zero byte, one end mark of five zeros.
TEST(EntryStreams, SizeAndJoinStayInsideDamagedStreams) {
  const Bytes second = StreamBytes({{0xBFFD, 0x8C, 1, "xyz"}});
  const Bytes secondRecords(second.begin(), second.end() - ENTRY_END_MARK);
  for (const StreamCase& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    BYTE* first = Block(c.bytes);
    EXPECT_EQ(EntryStreamSize(first), c.size);
    BYTE* joined = JoinEntryStreams(first, Block(second));
    Bytes want = c.records;
    want.insert(want.end(), secondRecords.begin(), secondRecords.end());
    want.insert(want.end(), ENTRY_END_MARK, 0);
    EXPECT_EQ(Data(joined), want);
    EXPECT_EQ(EntryStreamSize(joined), want.size() - ENTRY_END_MARK);
    LocalFree(joined);
  }
  EXPECT_EQ(EntryStreamSize(nullptr), 0u);
}

// With one stream missing the other is the result as it is; a join that
// would pass the largest stream gives the second and frees the first.
TEST(EntryStreams, JoinWithoutAPartnerOrRoomGivesTheOtherStream) {
  BYTE* only = Block(kTwo);
  EXPECT_EQ(JoinEntryStreams(only, nullptr), only);
  EXPECT_EQ(JoinEntryStreams(nullptr, only), only);
  EXPECT_EQ(JoinEntryStreams(nullptr, nullptr), nullptr);
  LocalFree(only);

  // One record whose text fills the largest stream but for its header, zero
  // byte and end mark.
  Bytes big = StreamBytes({{0x4001, 0x01, 2, std::string(MAX_ENTRY_STREAM - 10, 'a')}});
  ASSERT_EQ(big.size(), MAX_ENTRY_STREAM);
  BYTE* second = Block(big);
  long before = TestLiveAllocations();
  BYTE* joined = JoinEntryStreams(Block(kTwo), second);
  EXPECT_EQ(joined, second);
  EXPECT_EQ(TestLiveAllocations(), before) << "the first stream is freed";
  LocalFree(joined);

  // No memory for the joined stream: the same.
  second = Block(kTwo);
  BYTE* first = Block(kTwo);
  TestFailAllocationAt(1);
  joined = JoinEntryStreams(first, second);
  TestFailAllocationAt(0);
  EXPECT_EQ(joined, second);
  LocalFree(joined);
}
