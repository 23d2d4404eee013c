/*
 * Turns a parsed book into its stored resources. Each article and the index is encoded into its
 * uncompressed layout, compressed, and wrapped in a container with a big-endian header and a zero
 * trailer. CompileBook yields the articles in source order, main then commentary for each side,
 * followed by the index. VerifyCompiledBook expands every container with the reader's decoder and
 * checks both the bytes and that the stream ends exactly at D. BookResources then lists the
 * containers as raw-data resources for the pack.
 */
#include "tools/book/book_resources.h"

#include "content/decompress.h"
#include "platform/memory.h"
#include "tools/book/book_text.h"
#include "tools/book/compress.h"

namespace book {

namespace {

// Tag words for the index container; an article uses its number plus kArticleTagBase for both
// tags.
constexpr uint16_t kIndexTag1 = 1;
constexpr uint16_t kIndexTag2 = 255;
constexpr uint16_t kArticleTagBase = 20;
// Index ids: a group is 0x8000 with a 14-bit number counting down from 0x3FFE, so group 0 is
// 0xBFFE and group 1 is 0xBFFD; a side is 0x4000 with 2k+1, so side 0 is 0x4001 and side 1 is
// 0x4003.
constexpr uint16_t kFirstGroupNumber = 0x3FFE;
constexpr uint16_t kGroupId = 0x8000;
constexpr uint16_t kArticleId = 0x4000;
constexpr uint8_t kGroupLevel = 1;
constexpr uint8_t kSideLevel = 2;
constexpr size_t kArticleEndZeros = 3;
constexpr size_t kIndexEndZeros = 5;

// Writes the low 16 bits of value, high byte first; any higher bits are dropped.
void PutBig16(std::vector<uint8_t>* out, size_t value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

void PutText(std::vector<uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

// The entry id is written low byte first, unlike the big-endian container header; the label
// follows in display order, NUL-terminated.
void PutEntry(std::vector<uint8_t>* out, uint16_t id, uint8_t flags, uint8_t level, const std::string& label) {
  out->push_back(static_cast<uint8_t>(id));
  out->push_back(static_cast<uint8_t>(id >> 8));
  out->push_back(flags);
  out->push_back(level);
  PutText(out, DisplayOrder(label));
}

unsigned GetBig16(const uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

// Fills item->stream and item->container; on failure the diagnostic points at the item's source
// line, column 1, and the container stays as it was.
bool CompileItem(CompiledItem* item, uint16_t tag1, uint16_t tag2, bool fast, std::vector<Diagnostic>* diagnostics) {
  if (fast) item->stream = CompressPalmDocFast(item->data.data(), item->data.size());
  // The smallest stream when asked for, or when the quick one does not fit.
  if (!fast || item->stream.size() > kMaxCompressed) item->stream = CompressPalmDoc(item->data.data(), item->data.size());
  if (item->stream.size() > kMaxCompressed) {
    std::string what = item->number == kIndexResource ? "the index" : "article " + std::to_string(item->number);
    diagnostics->push_back({item->line, 1, what + " compresses to " + std::to_string(item->stream.size()) +
                                               " bytes: a container holds at most " +
                                               std::to_string(kMaxCompressed)});
    return false;
  }
  item->container = WrapContainer(tag1, tag2, item->stream, item->data.size());
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeArticle(const SourceArticle& article) {
  std::vector<uint8_t> out;
  // Sized with the parser's own formula: three bytes per record plus its text, and the three end
  // zeros.
  out.reserve(StoredArticleSize(article));
  for (const SourceRecord& r : article.records) {
    out.push_back(r.flags);
    out.push_back(r.parameter);
    // Only records carrying kRtlFlag are reordered for display; the others are stored as written.
    PutText(&out, (r.flags & kRtlFlag) != 0 ? DisplayOrder(r.text) : r.text);
  }
  out.insert(out.end(), kArticleEndZeros, 0);
  return out;
}

std::vector<uint8_t> EncodeIndex(const BookSource& book) {
  std::vector<uint8_t> out;
  out.reserve(IndexStreamSize(book));
  // `side` carries across groups: after group g's entry come all not-yet-written sides whose group
  // index is at most g, so every side follows the entry of its own group.
  size_t side = 0;
  for (size_t g = 0; g < book.groups.size(); ++g) {
    PutEntry(&out, static_cast<uint16_t>(kGroupId | ((kFirstGroupNumber - g) & 0x3FFF)), kGroupEntryFlags,
             kGroupLevel, book.groups[g].label);
    for (; side < book.sides.size() && book.sides[side].group <= static_cast<int>(g); ++side) {
      uint16_t id = static_cast<uint16_t>(kArticleId | (2 * side + 1));
      PutEntry(&out, id, kSideEntryFlags, kSideLevel, book.sides[side].label);
    }
  }
  out.insert(out.end(), kIndexEndZeros, 0);
  return out;
}

std::vector<uint8_t> WrapContainer(uint16_t tag1, uint16_t tag2, const std::vector<uint8_t>& stream,
                                   size_t expanded) {
  std::vector<uint8_t> out;
  out.reserve(kContainerHeader + stream.size() + kContainerTrailer);
  // L counts the four words after it plus the stream: a 100-byte stream gives L = 108 and a
  // container of 10 + 100 + 4 = 114 bytes.
  PutBig16(&out, stream.size() + 8);
  PutBig16(&out, tag1);
  PutBig16(&out, tag2);
  PutBig16(&out, stream.size());
  PutBig16(&out, expanded);
  out.insert(out.end(), stream.begin(), stream.end());
  out.insert(out.end(), kContainerTrailer, 0);
  return out;
}

bool ExpandContainer(const std::vector<uint8_t>& container, std::vector<uint8_t>* data) {
  if (container.size() < kContainerHeader) return false;
  // C and D sit at offsets 6 and 8; L and the tag words are not read here.
  unsigned compressed = GetBig16(container.data() + 6);
  unsigned expanded = GetBig16(container.data() + 8);
  // C must fit in what follows the header; the four trailer bytes may count toward it.
  if (compressed > container.size() - kContainerHeader) return false;
  int error = 0;
  // Only the null result is checked; the block is taken as D bytes long and released with
  // LocalFree after copying.
  BYTE* block = UnCompress(container.data() + kContainerHeader, compressed, expanded, &error);
  if (block == nullptr) return false;
  data->assign(block, block + expanded);
  LocalFree(block);
  return true;
}

bool CompileBook(const BookSource& source, CompiledBook* book, std::vector<Diagnostic>* diagnostics, bool fast) {
  book->items.clear();
  // The side count is checked here too, since the numbering below assumes exactly kSideCount
  // sides.
  if (source.sides.size() != static_cast<size_t>(kSideCount)) {
    diagnostics->push_back({1, 1, "the book has " + std::to_string(source.sides.size()) + " sides, not " +
                                      std::to_string(kSideCount)});
    return false;
  }
  bool ok = true;
  book->items.reserve(kArticleCount + 1);
  for (size_t k = 0; k < source.sides.size(); ++k) {
    for (const SourceArticle* article : {&source.sides[k].main, &source.sides[k].commentary}) {
      CompiledItem item;
      // Numbers follow push order: side k's main is 2k+1 and its commentary 2k+2. Side 0's main is
      // number 1, resource 1001, tag 21.
      item.number = static_cast<int>(book->items.size()) + 1;
      item.resourceId = static_cast<uint16_t>(kArticleResourceBase + item.number);
      item.line = article->line;
      item.records = article->records.size();
      item.data = EncodeArticle(*article);
      uint16_t tag = static_cast<uint16_t>(item.number + kArticleTagBase);
      // CompileItem runs before `&& ok`, so every item is compiled and every overflow reported
      // even after one fails; failed items are still kept.
      ok = CompileItem(&item, tag, tag, fast, diagnostics) && ok;
      book->items.push_back(std::move(item));
    }
  }
  CompiledItem index;
  index.number = kIndexResource;
  index.resourceId = kIndexResource;
  index.line = source.groups.empty() ? 1 : source.groups.front().line;
  index.records = source.groups.size() + source.sides.size();
  index.data = EncodeIndex(source);
  ok = CompileItem(&index, kIndexTag1, kIndexTag2, fast, diagnostics) && ok;
  book->items.push_back(std::move(index));
  return ok;
}

bool VerifyCompiledBook(const CompiledBook& book, std::string* error) {
  for (const CompiledItem& item : book.items) {
    std::vector<uint8_t> data;
    bool ok = ExpandContainer(item.container, &data) && data == item.data;
    // The stream must also end there: asked for one byte more, it runs dry.
    if (ExpandedSize(item.stream.data(), static_cast<unsigned>(item.stream.size()),
                     static_cast<unsigned>(item.data.size() + 1)) != item.data.size())
      ok = false;
    if (!ok) {
      *error = "resource " + std::to_string(item.resourceId) + " does not expand to exactly its own data";
      return false;
    }
  }
  return true;
}

// Linear search through the items; numbers are unique as CompileBook assigns them.
const CompiledItem* FindItem(const CompiledBook& book, int number) {
  for (const CompiledItem& item : book.items) {
    if (item.number == number) return &item;
  }
  return nullptr;
}

std::vector<PackResource> BookResources(const CompiledBook& book) {
  std::vector<PackResource> resources;
  resources.reserve(book.items.size());
  for (const CompiledItem& item : book.items) resources.push_back({kRawDataType, item.resourceId, item.container});
  return resources;
}

}  // namespace book
