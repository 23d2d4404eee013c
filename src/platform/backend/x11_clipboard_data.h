// The bytes of the X11 CLIPBOARD selection, without a display: what another
// program's answers become (its TARGETS list, its data, whole or in
// incremental pieces), what the program offers, and the MULTIPLE requests
// of other programs. x11_clipboard.cpp talks to the server and calls these;
// tests and the fuzz target call them with bytes of their own. Internal to
// the platform.
#pragma once

#include <X11/X.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace x11clip {

using Bytes = std::vector<uint8_t>;
using Offers = std::map<Atom, Bytes>;  // target → bytes
using Formats = std::map<UINT, Bytes>;  // clipboard format → bytes

// More is refused, whole or incremental.
constexpr size_t kMaxBytes = size_t{64} << 20;

enum AtomId {
  kClipboard,
  kTargets,
  kTimestamp,
  kMultiple,
  kIncr,
  kUtf8,
  kTextPlainUtf8,
  kTextRtf,
  kApplicationRtf,
  kManager,
  kSaveTargets,
  kTransfer,
  kClock,
  kAtomCount
};
extern const char* const kAtomNames[kAtomCount];

// One property as XGetWindowProperty hands it out: items of 8, 16 or 32
// bits, the 32-bit ones as longs.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  Bytes bytes;
};

// Takes what XGetWindowProperty returned; false when it is not a whole
// property (bytes left after it), of no known format, or too large.
bool TakeProperty(Atom type, int format, unsigned long items, unsigned long after, const unsigned char* data,
                  Property* out);

enum class Answer { kData, kRefused, kSilent };
enum class Piece { kData, kNothing, kTimeout };

// The other program as a fetch sees it.
struct Owner {
  // Asks for the selection as one target: its answer, and the property on
  // kData.
  std::function<Answer(Atom target, Property* reply)> convert;
  // The next piece of an incremental transfer: kNothing for a notice that
  // brought none, kTimeout when none came in time.
  std::function<Piece(Property* piece)> nextPiece;
};

// What the owner holds, keyed by the first target of each kind (text/rtf
// for RTF, UTF8_STRING for text). An owner that does not answer in time
// ends the fetch with what was had.
Offers FetchOffers(const Atom* atoms, const Owner& owner);
// The atoms of a TARGETS answer; empty when it is not a list of atoms.
std::vector<Atom> TargetList(const Property& targets);
// The pieces of an incremental transfer, up to the empty one that ends it.
bool ReadIncrementally(const Owner& owner, Property* out);

// What was fetched as clipboard formats: the RTF (up to a NUL, then
// NUL-terminated) in the registered "Rich Text Format", the text as
// NUL-terminated UTF-16.
Formats FormatsOf(const Offers& fetched, const Atom* atoms);
// What the program offers for its clipboard formats.
Offers OffersOf(const Formats& formats, const Atom* atoms);

// A MULTIPLE request: pairs of target and property in a property of
// format 32; each target that cannot be given becomes None. False when the
// list is malformed.
bool AnswerMultiple(int format, unsigned long items, long* pairs, Atom multiple,
                    const std::function<bool(Atom target, Atom property)>& put);

// Lenient: a malformed sequence becomes U+FFFD; a NUL ends the text.
std::u16string FromUtf8(const Bytes& in);

}  // namespace x11clip
