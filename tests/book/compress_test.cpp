// The PalmDoc LZ77 encoder: every stream expands back through the reader's
// decoder, is never larger than a greedy parse, and is the true optimum.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "book_test_support.h"
#include "case_name.h"
#include "content/decompress.h"
#include "platform/memory.h"
#include "tools/book/compress.h"

namespace {

// Parameterised cases print as their row's name.
template <class Row>
  requires requires(const Row& r) { r.name; }
// Found through argument-dependent lookup because the row types share this unnamed namespace;
// types without a name member keep gtest's own printer.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

using namespace std::string_literals;
using booktest::Token;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The encoder that looks for the smallest stream; the fast encoder is called by name where it is
// tested.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& d) { return CompressPalmDoc(d.data(), d.size()); }

// The reader's decoder is given the exact expanded size. A null block gives an empty vector, which
// fails the comparison for any non-empty input; the block is copied out and then freed with
// LocalFree.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& stream, size_t expanded) {
  int error = 0;
  BYTE* block = UnCompress(stream.data(), static_cast<unsigned>(stream.size()), static_cast<unsigned>(expanded), &error);
  if (block == nullptr) return {};
  std::vector<uint8_t> out(block, block + expanded);
  LocalFree(block);
  return out;
}

// A fixed seed gives the same bytes on every run. With no alphabet, each byte is the low 8 bits of
// a draw, so every value can occur; otherwise a character is picked by the draw modulo the
// alphabet's size.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, const std::string& alphabet = "") {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) {
    b = alphabet.empty() ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(alphabet[random() % alphabet.size()]);
  }
  return out;
}

// A block, then filler with no 3-byte repeat of it, then the block again
// `distance` bytes after its first copy.
std::vector<uint8_t> FarRepeat(size_t distance) {
  std::vector<uint8_t> block = Bytes("#REPEATED#");
  std::vector<uint8_t> out = block;
  for (size_t i = block.size(); i < distance; ++i) out.push_back(static_cast<uint8_t>('0' + i % 10));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

struct StreamRow {
  std::string name;
  std::vector<uint8_t> data;
};

std::vector<StreamRow> StreamRows() {
  std::vector<StreamRow> rows;
  // Bytes from the edges of each kind of token as ReadTokens reads them: 0x00 and 0x09 to 0x7F
  // stand alone, 0x01 to 0x08 and 0x80 and above must go into a run.
  for (int b : {0x00, 0x01, 0x08, 0x09, 0x20, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
    rows.push_back({"single_" + std::to_string(b), {static_cast<uint8_t>(b)}});
  }
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  rows.push_back({"all_byte_values", all});
  std::vector<uint8_t> twice = all;
  twice.insert(twice.end(), all.begin(), all.end());
  rows.push_back({"all_byte_values_twice", twice});
  rows.push_back({"run_of_one_letter", std::vector<uint8_t>(1000, 'a')});
  rows.push_back({"run_of_0x01", std::vector<uint8_t>(100, 0x01)});
  rows.push_back({"run_of_zero", std::vector<uint8_t>(37, 0x00)});
  std::vector<uint8_t> high;
  for (int r = 0; r < 3; ++r)
    for (int b = 0x80; b < 0x100; ++b) high.push_back(static_cast<uint8_t>(b));
  rows.push_back({"high_bytes_repeated", high});
  rows.push_back({"two_runs", Bytes(std::string(49, 'y') + std::string(50, 'x'))});
  std::string periodTwo;
  for (int i = 0; i < 60; ++i) periodTwo += "ab";
  rows.push_back({"overlapping_copy", Bytes(periodTwo)});
  rows.push_back({"space_pairs_and_edges", Bytes(" a b c ? @ \x7F \x80  ~ ")});
  rows.push_back({"space_at_end", Bytes("abc ")});
  rows.push_back({"repeat_at_2047", FarRepeat(2047)});
  rows.push_back({"repeat_at_2048", FarRepeat(2048)});
  rows.push_back({"random_bytes", RandomBytes(5000, 1)});
  rows.push_back({"random_bookcode", RandomBytes(5000, 2, "abcdefghijklmnopqrstuvwxyz{ ().:'\"")});
  // 65535 bytes, with every 97th one replaced by 0xB1, which cannot stand alone, so a long input
  // keeps needing runs throughout.
  std::vector<uint8_t> article = RandomBytes(65535, 3, "abcdefgh {}");
  for (size_t i = 0; i < article.size(); i += 97) article[i] = static_cast<uint8_t>(0xB1);
  rows.push_back({"largest_article", article});
  return rows;
}

class bookCompressStreams : public ::testing::TestWithParam<StreamRow> {};

TEST_P(bookCompressStreams, ExpandBackAndBeatGreedy) {
  const std::vector<uint8_t>& data = GetParam().data;
  std::vector<uint8_t> stream = Compress(data);
  EXPECT_EQ(Expand(stream, data.size()), data);
  // The stream is never larger than the greedy parse, and the same input always gives the same
  // stream.
  EXPECT_LE(stream.size(), booktest::GreedyCompress(data).size());
  EXPECT_EQ(Compress(data), stream) << "the same input must give the same stream";
  std::vector<uint8_t> fast = CompressPalmDocFast(data.data(), data.size());
  EXPECT_EQ(Expand(fast, data.size()), data) << "the fast path";
  // The fast stream must expand correctly but is never smaller than the smallest stream.
  EXPECT_GE(fast.size(), stream.size());
  for (const std::vector<uint8_t>* s : {&stream, &fast}) {
    for (const Token& t : booktest::ReadTokens(*s)) {
      if (t.kind != Token::kCopy) continue;
      // A copy's distance field has 11 bits, and distance 0 would refer to the byte being written,
      // so every copy in either stream must lie between 1 and 2047.
      EXPECT_GE(t.distance, 1u);
      EXPECT_LE(t.distance, 2047u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, bookCompressStreams, ::testing::ValuesIn(StreamRows()), ByCaseName());

struct ExactRow {
  std::string name;
  std::string data;
  std::string stream;
};

// Worked tokens: a copy is 0x8000 | distance << 3 | (length - 3), big-endian. "aaaa" is 'a' then
// distance 1, length 3: 0x8008. "abcabcabc" copies 6 bytes from 3 back: 0x801B. Thirty-two
// literals then distance 32: 0x8100. A space pair is the next byte | 0x80: " a" gives 0xE1, while
// '?' (0x3F) is below 0x40 and cannot pair.
const ExactRow kExact[] = {
    {"empty", ""s, ""s},
    {"literal", "A"s, "A"s},
    {"nul_is_a_literal", "\0"s, "\0"s},
    {"space_pair", " a"s, "\xE1"s},
    {"space_then_low_byte", " ?"s, " ?"s},
    {"low_byte_needs_a_run", "\x01"s, "\x01\x01"s},
    {"high_bytes_share_a_run", "\x80\x81"s, "\x02\x80\x81"s},
    {"copy_distance_one", "aaaa"s, "a\x80\x08"s},
    {"copy_overlaps_itself", "abcabcabc"s, "abc\x80\x1B"s},
    {"copy_of_zero_bytes", "\0\0\0\0"s, "\0\x80\x08"s},
    {"distance_high_bits", "0123456789ABCDEFGHIJKLMNOPQRSTUV012"s, "0123456789ABCDEFGHIJKLMNOPQRSTUV\x81\0"s},
    {"longest_copy", "zzzzzzzzzzz"s, "z\x80\x0F"s},
};

class bookCompressExact : public ::testing::TestWithParam<ExactRow> {};

TEST_P(bookCompressExact, GivesTheExpectedTokens) {
  const ExactRow& row = GetParam();
  EXPECT_EQ(booktest::AsString(Compress(Bytes(row.data))), row.stream);
}

INSTANTIATE_TEST_SUITE_P(Table, bookCompressExact, ::testing::ValuesIn(kExact), ByCaseName());

TEST(bookCompress, RepeatAtTheWindowEdgeIsCopiedAndBeyondItIsNot) {
  // Filler digits repeat every 10 bytes and give short copies; the 2040 threshold counts only the
  // copy of the repeated block.
  auto hasFarCopy = [](const std::vector<uint8_t>& data) {
    for (const Token& t : booktest::ReadTokens(Compress(data))) {
      if (t.kind == Token::kCopy && t.distance >= 2040) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasFarCopy(FarRepeat(2047)));
  EXPECT_FALSE(hasFarCopy(FarRepeat(2048)));
}

// The optimum by its definition: every token that may start at each
// position, matches found by trying every distance, best (bytes, tokens).
struct Cost {
  size_t bytes;
  size_t tokens;
  bool operator<(const Cost& o) const { return bytes != o.bytes ? bytes < o.bytes : tokens < o.tokens; }
};

// best(i) is the cheapest encoding of the bytes from i to the end, memoised per position. A
// literal costs 1 byte, a space pair 1 for two input bytes, a run of k bytes 1 + k, and a copy 2;
// the recursion is as deep as the input is long, which stays small in these tests.
Cost BruteForceOptimum(const std::vector<uint8_t>& d) {
  std::vector<std::optional<Cost>> memo(d.size() + 1);
  std::function<Cost(size_t)> best = [&](size_t i) -> Cost {
    if (i == d.size()) return {0, 0};
    if (memo[i]) return *memo[i];
    // Starting at SIZE_MAX means any candidate wins; a run of one byte is always possible, so a
    // real cost is always found.
    Cost result{SIZE_MAX, 0};
    auto consider = [&](size_t advance, size_t bytes) {
      Cost rest = best(i + advance);
      Cost c{rest.bytes + bytes, rest.tokens + 1};
      if (c < result) result = c;
    };
    if (booktest::IsSingleLiteral(d[i])) consider(1, 1);
    if (i + 1 < d.size() && d[i] == ' ' && d[i + 1] >= 0x40 && d[i + 1] <= 0x7F) consider(2, 1);
    // A run may hold any bytes, even ones that could stand alone as literals, so every length up
    // to 8 is tried.
    for (size_t k = 1; k <= 8 && i + k <= d.size(); ++k) consider(k, 1 + k);
    for (size_t length = 3; length <= 10 && i + length <= d.size(); ++length) {
      for (size_t back = 1; back <= 2047 && back <= i; ++back) {
        // Only whether some distance within the window matches matters, not which one, so the
        // first match stops the search; a distance shorter than the length compares overlapping
        // bytes, just as the decoder copies them one by one.
        if (std::equal(d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(i + length),
                       d.begin() + static_cast<std::ptrdiff_t>(i - back))) {
          consider(length, 2);
          break;
        }
      }
    }
    memo[i] = result;
    return result;
  };
  return best(0);
}

// Fatal assertions let the caller stop at the first wrong input with HasFatalFailure.
void ExpectOptimal(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> stream = Compress(data);
  Cost optimum = BruteForceOptimum(data);
  ASSERT_EQ(stream.size(), optimum.bytes);
  ASSERT_EQ(booktest::ReadTokens(stream).size(), optimum.tokens);
  ASSERT_EQ(Expand(stream, data.size()), data);
}

TEST(bookCompress, EveryShortInputGetsTheOptimum) {
  // Space, a letter and two bytes that need runs; each length n tries all 4^n inputs, taking each
  // byte from two bits of code, for 21844 inputs in all from length 1 to 7.
  const uint8_t alphabet[] = {' ', 'a', 0x02, 0xC5};
  for (size_t length = 1; length <= 7; ++length) {
    size_t count = size_t{1} << (2 * length);
    for (size_t code = 0; code < count; ++code) {
      std::vector<uint8_t> data(length);
      for (size_t i = 0; i < length; ++i) data[i] = alphabet[(code >> (2 * i)) & 3];
      SCOPED_TRACE(::testing::PrintToString(data));
      ExpectOptimal(data);
      // Stops at the first failure instead of reporting thousands of repeats of it.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(bookCompress, RandomInputsGetTheOptimum) {
  // Lengths from 10 to 99, cycling through the five alphabets; seed 11 keeps the inputs the same
  // on every run.
  const std::string alphabets[] = {"ab", "ab c", "a \x01\x90", "abcdefgh ()", "x"};
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    size_t length = 10 + random() % 90;
    uint32_t seed = static_cast<uint32_t>(random());
    std::vector<uint8_t> data = RandomBytes(length, seed, alphabets[i % 5]);
    SCOPED_TRACE(::testing::PrintToString(data));
    ExpectOptimal(data);
    if (HasFatalFailure()) return;
  }
}

}  // namespace

// The fast path a book compiled at start takes: every resource expands to
// exactly the bytes the smallest streams hold, for the small test book and
// the real books beside the project, and costs little in size.
TEST(bookCompress, TheFastPathKeepsEveryResourcesBytes) {
  std::vector<std::string> books = booktest::SharedBooks();
  books.insert(books.begin(), booktest::DataPath("small.book"));
  for (const std::string& path : books) {
    SCOPED_TRACE(path);
    std::string text = booktest::ReadFile(path);
    book::CompiledBook smallest = booktest::CompileText(text), fast = booktest::CompileText(text, true);
    ASSERT_EQ(fast.items.size(), smallest.items.size());
    std::string error;
    // The fast book must pass the compiler's own verification as well as the comparisons below.
    EXPECT_TRUE(book::VerifyCompiledBook(fast, &error)) << error;
    size_t smallestBytes = 0, fastBytes = 0;
    for (size_t i = 0; i < fast.items.size(); ++i) {
      // Compression must not change an item's bytes, and the fast stream must expand back to
      // exactly the smallest book's data.
      EXPECT_EQ(fast.items[i].data, smallest.items[i].data) << fast.items[i].number;
      EXPECT_EQ(Expand(fast.items[i].stream, fast.items[i].data.size()), smallest.items[i].data);
      smallestBytes += smallest.items[i].stream.size();
      fastBytes += fast.items[i].stream.size();
    }
    // The allowance is integer division: with 100000 bytes in the smallest streams, the fast
    // streams may reach 105000 bytes.
    EXPECT_LE(fastBytes, smallestBytes + smallestBytes / 20) << "more than 5% larger";
  }
}
