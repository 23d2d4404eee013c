// UnCompress against the plain reference decoder, on the book's own streams
// and on many damaged copies of them: both must agree on success, and on
// the bytes whenever they succeed.
#include <gtest/gtest.h>

#include <vector>

#include "content/decompress.h"
#include "content/stored.h"
#include "platform/memory.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "random.h"
#include "reference_decoder.h"

namespace {

// A raw stream and the expanded length D it is decoded to.
struct Stream {
  std::vector<uint8_t> bytes;
  unsigned expanded;
};

// Reads the RCDATA resources from 1000 + FIRST_ARTICLE to 1000 + LAST_ARTICLE, plus one extra
// step. Resources that are missing, shorter than CONTAINER_HEADER, or whose C runs past their end
// are skipped.
std::vector<Stream> BookStreams() {
  std::vector<Stream> streams;
  for (int id = 1000 + FIRST_ARTICLE; id <= 1000 + LAST_ARTICLE + 1; ++id) {
    // The extra step after the last article loads resource 32767, which the fetch tests reach
    // through INDEX_NUMBER.
    int rid = id == 1000 + LAST_ARTICLE + 1 ? 32767 : id;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(rid), RT_RCDATA);
    if (found == nullptr) continue;
    const uint8_t* r = static_cast<const uint8_t*>(LoadResource(nullptr, found));
    DWORD size = SizeofResource(nullptr, found);
    if (size < CONTAINER_HEADER) continue;
    // C and D are big-endian words at header bytes 6 to 7 and 8 to 9.
    unsigned c = r[6] << 8 | r[7], d = r[8] << 8 | r[9];
    if (CONTAINER_HEADER + c > size) continue;
    streams.push_back({std::vector<uint8_t>(r + CONTAINER_HEADER, r + CONTAINER_HEADER + c), d});
  }
  return streams;
}

// Applies one of six kinds of damage picked by Below(6). Empty streams are left alone by the cases
// that index into them.
void Mutate(Random* rnd, Stream* s) {
  std::vector<uint8_t>& b = s->bytes;
  switch (rnd->Below(6)) {
    case 0:  // flip one byte
      if (!b.empty()) b[rnd->Below(b.size())] = static_cast<uint8_t>(rnd->Next());
      break;
    case 1:  // cut the stream short
      // The cut can leave zero bytes.
      b.resize(rnd->Below(b.size() + 1));
      break;
    case 2:  // drop one byte
      if (!b.empty()) b.erase(b.begin() + static_cast<long>(rnd->Below(b.size())));
      break;
    case 3:  // insert a back-reference token byte
      // The inserted byte falls between 0x80 and 0xBF, the first byte of a back-reference, so
      // whatever byte follows becomes its second byte.
      b.insert(b.begin() + static_cast<long>(rnd->Below(b.size() + 1)),
               static_cast<uint8_t>(0x80 | rnd->Below(0x40)));
      break;
    case 4:  // ask for a different length
      // The new D is 1 plus Below(D + 16), so it can be shorter or longer than the old D but never
      // 0.
      s->expanded = static_cast<unsigned>(1 + rnd->Below(s->expanded + 16));
      break;
    default:  // several byte flips near one place
      // xor 0x80 moves a byte between the 0x00 to 0x7F range and the 0x80 to 0xFF range, which
      // changes how the decoder reads it.
      for (int i = 0; i < 4 && !b.empty(); ++i) b[rnd->Below(b.size())] ^= 0x80;
      break;
  }
}

// Both decoders must succeed or fail together. On success the D bytes and the 0 after them must
// match. On failure the code must be STORE_BAD_STREAM, since D is never 0 and the pointer is never
// null.
void ExpectSameAsReference(const Stream& s) {
  int error = 0;
  BYTE* got = UnCompress(s.bytes.empty() ? reinterpret_cast<const BYTE*>("") : s.bytes.data(),
                         static_cast<unsigned>(s.bytes.size()), s.expanded, &error);
  ReferenceResult want = ReferenceDecode(s.bytes.data(), s.bytes.size(), s.expanded);
  ASSERT_EQ(got != nullptr, want.ok);
  if (got != nullptr) {
    ASSERT_EQ(std::vector<uint8_t>(got, got + s.expanded), want.out);
    ASSERT_EQ(got[s.expanded], 0);
    LocalFree(got);
  } else {
    ASSERT_EQ(error, STORE_BAD_STREAM);
  }
}

}  // namespace

TEST(UnCompressDifferential, AgreesWithTheReferenceOnDamagedBookStreams) {
  std::vector<Stream> streams = BookStreams();
  ASSERT_EQ(streams.size(), 221u) << "the build embeds a whole book";
  // A fixed seed makes every run damage the streams in the same way.
  Random rnd{20261211};
  long live = TestLiveAllocations();
  for (const Stream& original : streams) {
    ExpectSameAsReference(original);
    for (int round = 0; round < 40; ++round) {
      Stream s = original;
      int mutations = 1 + static_cast<int>(rnd.Below(3));
      for (int m = 0; m < mutations; ++m) Mutate(&rnd, &s);
      SCOPED_TRACE(round);
      ExpectSameAsReference(s);
      // An ASSERT inside the helper only leaves the helper, so the test checks for a fatal failure
      // to stop here.
      if (HasFatalFailure()) return;
    }
    // Failing decodes each record a message box; clearing the record per stream keeps it from
    // growing.
    TestClearMessageBoxes();
  }
  EXPECT_EQ(TestLiveAllocations(), live);
}

// Random streams of 0 to 39 bytes with D from 1 to 80.
TEST(UnCompressDifferential, AgreesWithTheReferenceOnRandomBytes) {
  Random rnd{7};
  for (int round = 0; round < 20000; ++round) {
    Stream s;
    s.bytes.resize(rnd.Below(40));
    for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(rnd.Next());
    s.expanded = static_cast<unsigned>(1 + rnd.Below(80));
    SCOPED_TRACE(round);
    ExpectSameAsReference(s);
    if (HasFatalFailure()) return;
    if (round % 1000 == 0) TestClearMessageBoxes();
  }
  TestClearMessageBoxes();
}
