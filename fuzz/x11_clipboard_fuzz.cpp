// What other programs offer on the X11 clipboard, driven without a display
// through the same decoding the desktop backend uses. The input plays the
// clipboard's owner, one answer after another:
//   answer      one byte: 0 data, 1 refused, 2 no answer (then a property)
//   property    type (one byte: below 13 one of the clipboard's atoms, else
//               four more bytes), format (one byte), "bytes left after it"
//               (one byte, 0 or not), length (two bytes, big-endian), data;
//               32-bit items come as four bytes each, widened as Xlib does
//   piece       one byte: 0 none in time, 1 a notice without one, else a
//               property
// What the fetch makes of it reaches the clipboard, whose blocks must hold
// what was fetched; the rest of the input is a MULTIPLE request of another
// program, answered from what the program would offer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/x11_clipboard_data.h"
#include "platform/clipboard.h"
#include "platform/clipboard_bridge.h"
#include "platform/memory.h"

using namespace x11clip;

namespace {

Atom g_atoms[kAtomCount];
Formats g_fetched;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t* b) {
    if (at_ >= size_) return false;
    *b = data_[at_++];
    return true;
  }
  bool Bytes(size_t n, std::vector<uint8_t>* out) {
    if (size_ - at_ < n) return false;
    out->assign(data_ + at_, data_ + at_ + n);
    at_ += n;
    return true;
  }
  size_t Left() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// False when the input ends first; *taken says whether it is a property.
bool NextProperty(Input& in, Property* out, bool* taken) {
  uint8_t t = 0, format = 0, after = 0, hi = 0, lo = 0;
  if (!in.Byte(&t)) return false;
  Atom type = t;
  if (t < kAtomCount) {
    type = g_atoms[t];
  } else {
    std::vector<uint8_t> raw;
    if (!in.Bytes(4, &raw)) return false;
    type = static_cast<Atom>(raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24);
  }
  std::vector<uint8_t> data;
  if (!in.Byte(&format) || !in.Byte(&after) || !in.Byte(&hi) || !in.Byte(&lo) || !in.Bytes(hi << 8 | lo, &data))
    return false;
  unsigned long items = format == 32 ? data.size() / 4 : format == 16 ? data.size() / 2 : data.size();
  std::vector<uint8_t> handed;  // as Xlib hands it out: 32-bit items as longs
  if (format == 32) {
    for (unsigned long i = 0; i < items; ++i) {
      long v = static_cast<int32_t>(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 |
                                    static_cast<uint32_t>(data[4 * i + 3]) << 24);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
      handed.insert(handed.end(), p, p + sizeof v);
    }
  } else if (format == 16) {
    for (unsigned long i = 0; i < items; ++i) {
      short v = static_cast<short>(data[2 * i] | data[2 * i + 1] << 8);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
      handed.insert(handed.end(), p, p + sizeof v);
    }
  } else {
    handed = data;
  }
  *taken = TakeProperty(type, format, items, after, handed.data(), out);
  return true;
}

Owner OwnerFrom(Input& in) {
  Owner owner;
  owner.convert = [&in](Atom, Property* reply) {
    uint8_t answer = 0;
    if (!in.Byte(&answer) || answer % 3 == 2) return Answer::kSilent;
    if (answer % 3 == 1) return Answer::kRefused;
    bool taken = false;
    if (!NextProperty(in, reply, &taken)) return Answer::kSilent;
    return taken ? Answer::kData : Answer::kRefused;
  };
  owner.nextPiece = [&in](Property* piece) {
    uint8_t kind = 0;
    if (!in.Byte(&kind) || kind == 0) return Piece::kTimeout;
    if (kind == 1) return Piece::kNothing;
    bool taken = false;
    if (!NextProperty(in, piece, &taken)) return Piece::kTimeout;
    return taken ? Piece::kData : Piece::kNothing;
  };
  return owner;
}

bool Fetch(std::map<UINT, std::vector<uint8_t>>* formats) {
  *formats = g_fetched;
  return true;
}

void Publish(const std::map<UINT, std::vector<uint8_t>>&) {}

const ClipboardBridge kBridge{Publish, Fetch};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int i = 0; i < kAtomCount; ++i) g_atoms[i] = static_cast<Atom>(100 + i);
  Input in(data, size);
  Offers fetched = FetchOffers(g_atoms, OwnerFrom(in));
  for (const auto& [target, bytes] : fetched)
    if ((target != g_atoms[kTextRtf] && target != g_atoms[kUtf8]) || bytes.size() > kMaxBytes) std::abort();
  g_fetched = FormatsOf(fetched, g_atoms);

  // The clipboard holds what was fetched, each block as it came.
  UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
  SetClipboardBridge(&kBridge);
  if (!OpenClipboard(nullptr)) std::abort();
  for (const auto& [format, bytes] : g_fetched) {
    if (format != CF_UNICODETEXT && format != rtf) std::abort();
    HANDLE block = GetClipboardData(format);
    if (block == nullptr || LocalSize(block) != bytes.size() || std::memcmp(block, bytes.data(), bytes.size()) != 0)
      std::abort();
    // Both end in a zero, the text in a zero unit; the RTF has no other zero.
    size_t zeros = format == rtf ? 1 : 2;
    if (bytes.size() < zeros || bytes.size() % zeros != 0 || bytes.back() != 0 || bytes[bytes.size() - zeros] != 0)
      std::abort();
    if (format == rtf && std::memchr(bytes.data(), 0, bytes.size() - 1) != nullptr) std::abort();
  }
  CloseClipboard();
  SetClipboardBridge(nullptr);

  // Offered back, the text reads as it was fetched.
  Offers offers = OffersOf(g_fetched, g_atoms);
  if (auto text = g_fetched.find(CF_UNICODETEXT); text != g_fetched.end()) {
    std::u16string units(reinterpret_cast<const char16_t*>(text->second.data()), text->second.size() / 2 - 1);
    if (FromUtf8(offers[g_atoms[kUtf8]]) != units.substr(0, units.find(u'\0'))) std::abort();
  }

  // Another program's MULTIPLE request, from what is left.
  std::vector<uint8_t> rest;
  in.Bytes(in.Left() / sizeof(long) * sizeof(long), &rest);
  std::vector<long> pairs(rest.size() / sizeof(long));
  if (!pairs.empty()) std::memcpy(pairs.data(), rest.data(), rest.size());
  std::vector<long> before = pairs;
  bool answered = AnswerMultiple(32, pairs.size(), pairs.data(), g_atoms[kMultiple], [&](Atom target, Atom) {
    return offers.count(target) != 0;
  });
  if (answered != (!pairs.empty() && pairs.size() % 2 == 0)) std::abort();
  for (size_t i = 0; answered && i + 1 < pairs.size(); i += 2) {
    Atom target = static_cast<Atom>(before[i]);
    bool given = target != g_atoms[kMultiple] && offers.count(target) != 0;
    if (pairs[i] != (given ? before[i] : static_cast<long>(None)) || pairs[i + 1] != before[i + 1]) std::abort();
  }
  return 0;
}
