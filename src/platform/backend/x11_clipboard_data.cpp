/*
 * Converts between the program's clipboard formats (UTF-16 text and a registered RTF format) and X
 * selection offers keyed by atom, and builds fetches and answers from them. Fetching goes through
 * the Owner's convert and nextPiece callbacks only: FetchOffers asks for TARGETS, then for the RTF
 * and text targets in turn, and incremental (INCR) answers are reassembled piece by piece.
 * TakeProperty bounds every property read at kMaxBytes. AnswerMultiple rewrites a MULTIPLE
 * request's pair list in place, leaving the property write to its caller.
 */
#include "platform/backend/x11_clipboard_data.h"

#include <algorithm>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/clipboard_bridge.h"
#include "platform/window/utf8.h"

namespace x11clip {

// Interned in this order into the atoms array, so each name's position is the AtomId that indexes
// it.
const char* const kAtomNames[kAtomCount] = {
    "CLIPBOARD",       "TARGETS",           "TIMESTAMP",    "MULTIPLE",          "INCR",
    "UTF8_STRING",     "text/plain;charset=utf-8",          "text/rtf",          "application/rtf",
    "CLIPBOARD_MANAGER", "SAVE_TARGETS",    "_LUMORA_TRANSFER", "_LUMORA_CLOCK"};

namespace {

const char16_t kRtfName[] = u"Rich Text Format";

// Xlib hands 32-bit property items back as longs, so each takes sizeof(long) bytes in memory; any
// format other than 16 or 32 counts as bytes.
size_t UnitOf(int format) { return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1; }

Bytes UpToNul(const Bytes& in) { return Bytes(in.begin(), std::find(in.begin(), in.end(), uint8_t{0})); }

// Registered formats are 0xC000 and up; only one registered under this name counts as RTF.
bool IsRtf(UINT format) { return format >= 0xC000 && ClipboardFormatName(format) == kRtfName; }

// One target, its incremental transfer included.
Answer Convert(const Atom* atoms, const Owner& owner, Atom target, Property* out) {
  Answer a = owner.convert(target, out);
  // An INCR answer announces that the data follows in pieces; a failed reassembly becomes a
  // refusal, so FetchOffers moves on to the next target.
  if (a != Answer::kData || out->type != atoms[kIncr]) return a;
  return ReadIncrementally(owner, out) ? Answer::kData : Answer::kRefused;
}

}  // namespace

bool TakeProperty(Atom type, int format, unsigned long items, unsigned long after, const unsigned char* data,
                  Property* out) {
  // A nonzero after means the property was larger than what was read, so it is refused rather than
  // cut short.
  if (type == None || after != 0 || (format != 8 && format != 16 && format != 32)) return false;
  size_t unit = UnitOf(format);
  // Comparing items with kMaxBytes / unit keeps items * unit from overflowing.
  if (items > kMaxBytes / unit || (items > 0 && data == nullptr)) return false;
  out->type = type;
  out->format = format;
  out->items = items;
  out->bytes.assign(data, data + items * unit);
  return true;
}

std::vector<Atom> TargetList(const Property& targets) {
  std::vector<Atom> list;
  // A list whose byte count disagrees with items comes back empty, which FetchOffers takes as
  // offering everything.
  if (targets.format != 32 || targets.bytes.size() != targets.items * sizeof(long)) return list;
  list.resize(targets.items);
  for (size_t i = 0; i < list.size(); ++i) {
    long a = 0;
    std::memcpy(&a, targets.bytes.data() + i * sizeof(long), sizeof a);
    list[i] = static_cast<Atom>(a);
  }
  return list;
}

// The owner sends the data in pieces, each after we deleted the last; an
// empty piece ends it. A notice for a piece we already took finds nothing.
bool ReadIncrementally(const Owner& owner, Property* out) {
  Bytes all;
  for (;;) {
    Property piece;
    Piece got = owner.nextPiece(&piece);
    if (got == Piece::kTimeout) return false;
    if (got == Piece::kNothing) continue;
    // Items come from the byte count: 10 bytes in format 8 give 10 items.
    if (piece.bytes.empty()) {
      out->type = piece.type;
      out->format = piece.format;
      out->items = all.size() / UnitOf(piece.format);
      out->bytes = std::move(all);
      return true;
    }
    if (all.size() + piece.bytes.size() > kMaxBytes) return false;
    all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
  }
}

Offers FetchOffers(const Atom* atoms, const Owner& owner) {
  Offers got;
  Property targets;
  Answer listed = Convert(atoms, owner, atoms[kTargets], &targets);
  // A silent owner is taken to be gone, so nothing more is asked of it.
  if (listed == Answer::kSilent) return got;
  std::vector<Atom> offered;
  if (listed == Answer::kData) offered = TargetList(targets);
  auto has = [&](Atom a) { return offered.empty() || std::find(offered.begin(), offered.end(), a) != offered.end(); };
  // RTF before text; within a kind the first name that yields 8-bit data wins and is stored under
  // the kind's first atom, so application/rtf data lands under text/rtf.
  const AtomId kinds[2][2] = {{kTextRtf, kApplicationRtf}, {kUtf8, kTextPlainUtf8}};
  for (const auto& kind : kinds) {
    for (AtomId id : kind) {
      Property p;
      if (!has(atoms[id])) continue;
      Answer a = Convert(atoms, owner, atoms[id], &p);
      if (a == Answer::kSilent) return got;
      if (a == Answer::kData && p.format == 8) {
        got[atoms[kind[0]]] = std::move(p.bytes);
        break;
      }
    }
  }
  return got;
}

Formats FormatsOf(const Offers& fetched, const Atom* atoms) {
  Formats formats;
  if (auto it = fetched.find(atoms[kTextRtf]); it != fetched.end()) {
    // Cut at the first NUL, then exactly one NUL appended.
    Bytes rtf = UpToNul(it->second);
    rtf.push_back(0);
    UINT format = RegisterClipboardFormatW(kRtfName);
    if (format != 0) formats[format] = std::move(rtf);
  }
  if (auto it = fetched.find(atoms[kUtf8]); it != fetched.end()) {
    std::u16string text = FromUtf8(it->second);
    // UTF-16 units plus a terminating NUL, two bytes each: "hé" gives 3 units, 6 bytes.
    Bytes units((text.size() + 1) * 2, 0);
    if (!text.empty()) std::memcpy(units.data(), text.data(), text.size() * 2);
    formats[CF_UNICODETEXT] = std::move(units);
  }
  return formats;
}

Offers OffersOf(const Formats& formats, const Atom* atoms) {
  Offers offers;
  for (const auto& [format, bytes] : formats) {
    if (format == CF_UNICODETEXT) {
      // An odd trailing byte is dropped; find returning npos leaves the size as it is.
      std::u16string text(bytes.size() / 2, u'\0');
      if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
      text.resize(std::min(text.size(), text.find(u'\0')));
      std::string utf8 = Utf16ToUtf8(text);
      offers[atoms[kUtf8]] = offers[atoms[kTextPlainUtf8]] = Bytes(utf8.begin(), utf8.end());
    } else if (IsRtf(format)) {
      offers[atoms[kTextRtf]] = offers[atoms[kApplicationRtf]] = UpToNul(bytes);
    }
  }
  return offers;
}

bool AnswerMultiple(int format, unsigned long items, long* pairs, Atom multiple,
                    const std::function<bool(Atom target, Atom property)>& put) {
  // An empty or odd-length list is refused whole.
  if (pairs == nullptr || format != 32 || items == 0 || items % 2 != 0) return false;
  for (unsigned long i = 0; i + 1 < items; i += 2) {
    Atom target = static_cast<Atom>(pairs[i]);
    if (target == multiple || !put(target, static_cast<Atom>(pairs[i + 1]))) pairs[i] = None;
  }
  return true;
}

std::u16string FromUtf8(const Bytes& in) {
  std::u16string out;
  size_t i = 0, n = in.size();
  while (i < n && in[i] != 0) {
    uint8_t b = in[i];
    // The lead byte gives the continuation count; a stray continuation byte or a lead from 0xF8 up
    // gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool good = extra >= 0 && i + static_cast<size_t>(extra) < n;
    for (int k = 1; good && k <= extra; ++k) {
      uint8_t t = in[i + static_cast<size_t>(k)];
      good = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // The && keeps kLeast from being indexed with -1; overlong forms (C0 80 gives 0, below 0x80),
    // values past 0x10FFFF and surrogates are rejected.
    good = good && cp >= kLeast[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!good) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so the following bytes are read again as leads.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      // U+1F600: 0x1F600 - 0x10000 = 0xF600, giving the pair D83D DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace x11clip
