// Faces: fontconfig lists them once, FreeType opens, measures and renders
// them, and "Test Fixed" is built in (gdi.h defines it).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/gdi/font.h"

namespace gdi {

// Owns one FreeType face; FontInstances of the same file and index share it, and ~Face closes it
// when the last holder lets go.
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

namespace {

constexpr char16_t kTestFixed[] = u"Test Fixed";
// The cell height CellOf uses for lfHeight 0.
constexpr int kDefaultCell = 16;
// Glyphs with more coverage bytes than this, such as anything over 128 x 128, are not kept by
// GlyphOf.
constexpr size_t kMaxCachedGlyph = 128 * 128;

// One face fontconfig listed: the file and index FreeType opens it with, the style values Rank
// compares, and every family name it answers to; names[0] decides its Family.
struct FaceInfo {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int width = FC_WIDTH_NORMAL;
  int formatRank = 2;  // TrueType before CFF before the rest
  bool hebrew = false;
  std::vector<std::u16string> names;
};

// One entry per distinct first family name; hebrew when any of its faces covers the Hebrew
// letters.
struct Family {
  std::u16string name;
  bool hebrew = false;
  // What EnumerateFamilies gives for the family, found the first time it is
  // asked: finding it opens the face file, and a dialog listing the families
  // would otherwise open every file each time it opens.
  bool enumerated = false;
  LOGFONTW logFont{};
  TEXTMETRICW metrics{};
};

struct Catalogue {
  std::vector<FaceInfo> faces;
  std::vector<Family> families;  // sorted, Test Fixed among them
};

// Never destroyed, like the object table whose fonts use it.
FT_Library Library() {
  // Initialised on first call; when initialisation fails it stays null, OpenFace then opens
  // nothing, and every font falls back to Test Fixed.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// A lead byte's top bits give its count of continuation bytes, a byte that is not a continuation
// ends the character early, and code points from 0x10000 become surrogate pairs: U+1F600 gives
// 0xD83D 0xDE00.
std::u16string FromUtf8(const char* s) {
  std::u16string out;
  auto p = reinterpret_cast<const unsigned char*>(s);
  while (*p != 0) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Face names compare without regard to ASCII case, over the units a
// LOGFONTW can hold.
bool SameName(const std::u16string& a, const std::u16string& b) {
  // Compares at most 31 units, treating the shorter name as padded with zeros, so "Arial" matches
  // "arial", two empty names match, and names that agree in their first 31 units match whatever
  // follows.
  size_t n = std::min<size_t>(std::max(a.size(), b.size()), LF_FACESIZE - 1);
  for (size_t i = 0; i < n; ++i) {
    char16_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (Fold(x) != Fold(y)) return false;
  }
  return true;
}

bool CoversHebrew(FcCharSet* set) {
  // All 27 letters, alef to tav, must be present.
  for (FcChar32 c = 0x5D0; c <= 0x5EA; ++c)
    if (!FcCharSetHasChar(set, c)) return false;
  return true;
}

// Lower is better. A regular TrueType face scores 0 when regular is asked and |80 - 200| × 10 =
// 1200 when bold is; a slanted face where upright was asked adds 100000.
int Rank(const FaceInfo& f, bool bold, bool italic) {
  int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  bool slanted = f.slant != FC_SLANT_ROMAN;
  return std::abs(f.width - FC_WIDTH_NORMAL) * 1000 + (slanted != italic) * 100000 +
         std::abs(f.weight - wantWeight) * 10 + f.formatRank;
}

// Lists scalable faces once, keeping only those with a file and at least one family name;
// properties fontconfig does not report keep FaceInfo's defaults.
Catalogue Load() {
  Catalogue c;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                          FC_WIDTH, FC_CHARSET, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* text = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &text) != FcResultMatch) continue;
    FaceInfo f;
    f.file = reinterpret_cast<const char*>(text);
    FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &f.width);
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &text) == FcResultMatch) {
      std::string format = reinterpret_cast<const char*>(text);
      f.formatRank = format == "TrueType" ? 0 : format == "CFF" ? 1 : 2;
    }
    FcCharSet* chars = nullptr;
    f.hebrew = FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) == FcResultMatch && CoversHebrew(chars);
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &text) == FcResultMatch; ++n)
      f.names.push_back(FromUtf8(reinterpret_cast<const char*>(text)));
    if (!f.names.empty()) c.faces.push_back(std::move(f));
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Everything needed is copied out; fontconfig's own state goes at exit.
  std::atexit(FcFini);
  // Families go by their first name; the others still find them.
  std::map<std::u16string, Family> families;
  // Test Fixed has no face file but is listed as a Hebrew family; a real face whose first name is
  // exactly "Test Fixed" joins the same entry.
  families[kTestFixed] = {kTestFixed, true};
  for (const FaceInfo& f : c.faces) {
    Family& family = families[f.names[0]];
    family.name = f.names[0];
    family.hebrew = family.hebrew || f.hebrew;
  }
  // std::map iterates in key order, so families come out sorted by UTF-16 units, upper case before
  // lower.
  for (auto& [name, family] : families) c.families.push_back(family);
  return c;
}

Catalogue& TheCatalogue() {
  // Built on first use and never freed, so it outlives static destructors that might still reach
  // it.
  static Catalogue* catalogue = new Catalogue(Load());
  return *catalogue;
}

// Returns the face's own spelling of the matching name, which OpenFont reports in lfFaceName.
const std::u16string* NameOf(const FaceInfo& f, const std::u16string& name) {
  for (const std::u16string& n : f.names)
    if (SameName(n, name)) return &n;
  return nullptr;
}

// The best face of a family for the weight and slant, or nothing.
const FaceInfo* FindFace(const std::u16string& name, bool bold, bool italic) {
  const FaceInfo* best = nullptr;
  for (const FaceInfo& f : TheCatalogue().faces) {
    if (NameOf(f, name) != nullptr &&
        (best == nullptr || Rank(f, bold, italic) < Rank(*best, bold, italic)))
      best = &f;
  }
  return best;
}

// The face for a name that names nothing, or for no name: Hebrew text gets a
// book face, anything else the sans face; both cover the Hebrew letters.
const FaceInfo* DefaultFace(bool hebrewText, bool bold, bool italic) {
  const char16_t* preferred[] = {hebrewText ? u"David CLM" : u"DejaVu Sans", u"DejaVu Sans"};
  for (const char16_t* name : preferred)
    if (const FaceInfo* f = FindFace(name, bold, italic)) return f;
  // Next, the first Hebrew family in sorted order, skipping Test Fixed, which has no faces; last,
  // the first listed face of any kind.
  for (const Family& family : TheCatalogue().families)
    if (family.hebrew && family.name != kTestFixed)
      if (const FaceInfo* f = FindFace(family.name, bold, italic)) return f;
  const std::vector<FaceInfo>& faces = TheCatalogue().faces;
  return faces.empty() ? nullptr : &faces.front();
}

std::shared_ptr<Face> OpenFace(const FaceInfo& info) {
  // Weak references keyed by file and index: a face is shared while any instance holds it and
  // opened again after the last one drops it; entries are never erased.
  static auto* open = new std::map<std::pair<std::string, int>, std::weak_ptr<Face>>;
  std::weak_ptr<Face>& slot = (*open)[{info.file, info.index}];
  if (std::shared_ptr<Face> face = slot.lock()) return face;
  if (Library() == nullptr) return nullptr;
  auto face = std::make_shared<Face>();
  if (FT_New_Face(Library(), info.file.c_str(), info.index, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  // A face FreeType cannot scale is returned as null and closed here by ~Face; its slot stays
  // empty.
  if (!FT_IS_SCALABLE(face->face)) return nullptr;
  // With the Unicode charmap, FT_Get_Char_Index takes each UTF-16 unit as a code point.
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  slot = face;
  return face;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The cell height asked for: lfHeight > 0 is the cell, < 0 the em, 0 the
// default cell.
int CellOf(LONG height) { return height == 0 ? kDefaultCell : height > 0 ? height : -height; }

std::shared_ptr<FontInstance> Instance(const FaceInfo& info, const LOGFONTW& asked, bool bold) {
  std::shared_ptr<Face> face = OpenFace(info);
  if (!face) return nullptr;
  FT_Face f = face->face;
  // 2048 units when the face reports none.
  double units = f->units_per_EM > 0 ? f->units_per_EM : 2048;
  double ascender = f->ascender, descender = -f->descender;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // The OS/2 table's usWinAscent and usWinDescent win when the table exists and they sum above 0;
  // otherwise FreeType's ascender and descender are used.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascender = os2->usWinAscent;
    descender = os2->usWinDescent;
  }
  // Failing both, an 80/20 split of the em.
  if (ascender + descender <= 0) ascender = units * 0.8, descender = units * 0.2;
  int ppem, ascent, descent;
  // A height of 0 or more fixes the cell: cell 16 with units 2048, ascender 1900, descender 500
  // gives ppem round(32768 / 2400) = 14, ascent round(30400 / 2400) = 13, descent 3.
  if (asked.lfHeight >= 0) {
    int cell = CellOf(asked.lfHeight);
    ppem = std::max(1, Round(cell * units / (ascender + descender)));
    ascent = Round(cell * ascender / (ascender + descender));
    descent = cell - ascent;
  } else {
    ppem = -asked.lfHeight;
    ascent = Round(ascender * ppem / units);
    descent = std::max(0, Round(descender * ppem / units));
    ascent = std::max(ascent, 1);
  }
  // Bold is synthesised only when the chosen face is lighter than FC_WEIGHT_DEMIBOLD.
  bool synthetic = bold && info.weight < FC_WEIGHT_DEMIBOLD;
  // The instances made last are kept, with the glyphs they measured and drew:
  // a font made again, as each time a dialog opens, starts warm, as the
  // device's own font cache lets it.
  struct Kept {
    std::string file;
    int index, ppem, ascent, descent;
    bool synthetic;
    std::shared_ptr<FontInstance> instance;
  };
  constexpr size_t kKeptInstances = 16;
  static auto* kept = new std::vector<Kept>;
  // Most recent first. The key is file, index, ppem, ascent, descent and synthetic bold, not
  // lfHeight, so heights that round to the same metrics share one instance.
  for (size_t i = 0; i < kept->size(); ++i) {
    Kept& k = (*kept)[i];
    if (k.file == info.file && k.index == info.index && k.ppem == ppem && k.ascent == ascent &&
        k.descent == descent && k.synthetic == synthetic) {
      auto at = kept->begin() + static_cast<ptrdiff_t>(i);
      // Moves the hit to the front, keeping the others in order.
      std::rotate(kept->begin(), at, at + 1);
      return kept->front().instance;
    }
  }
  auto instance = std::make_shared<FontInstance>(face, ppem, ascent, descent, synthetic, info.hebrew);
  kept->insert(kept->begin(), {info.file, info.index, ppem, ascent, descent, synthetic, instance});
  // A seventeenth entry drops the least recently used; instances still held elsewhere live on.
  if (kept->size() > kKeptInstances) kept->pop_back();
  return instance;
}

}  // namespace

// Test Fixed, with h its cell height.
FontInstance::FontInstance(int h) {
  // With h 16: advance 8, ascent 12, descent 4, underline row 15; with h 1: advance 1, ascent 1,
  // descent 0.
  fixedAdvance_ = std::max(1, h / 2);
  TEXTMETRICW& m = metrics_;
  m.tmHeight = h;
  m.tmAscent = h - h / 4;
  m.tmDescent = h / 4;
  m.tmAveCharWidth = m.tmMaxCharWidth = fixedAdvance_;
  m.tmWeight = FW_NORMAL;
  m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20;
  m.tmLastChar = 0xFFFC;
  m.tmDefaultChar = m.tmBreakChar = 0x20;
  m.tmCharSet = HEBREW_CHARSET;
  underlineTop_ = h - 1;
  underlineHeight_ = 1;
}

FontInstance::FontInstance(std::shared_ptr<Face> face, int ppem, int ascent, int descent,
                           bool syntheticBold, bool hebrew)
    : face_(std::move(face)) {
  FT_Face f = face_->face;
  FT_Size size = nullptr;
  // Each instance has its own FT_Size, so instances sharing one face keep their own pixel sizes;
  // if none can be made, size_ stays null, LoadGlyph fails, every advance is 0 and nothing is
  // drawn.
  if (FT_New_Size(f, &size) == 0) {
    size_ = size;
    FT_Activate_Size(size);
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(ppem));
  }
  // Synthetic bold thickens each stem by about a twentieth of the em, at
  // least a pixel, and widens the advance as much.
  if (syntheticBold) emboldenStrength_ = 64 * std::max(1, Round(ppem / 20.0));
  // The thickening in whole pixels: ppem 30 gives strength 2 × 64, so 2 pixels added to the
  // average and maximum widths.
  int extra = emboldenStrength_ / 64;
  double scale = static_cast<double>(ppem) / (f->units_per_EM > 0 ? f->units_per_EM : 2048);
  TEXTMETRICW& m = metrics_;
  m.tmAscent = ascent;
  m.tmDescent = descent;
  m.tmHeight = ascent + descent;
  // The cell minus the em: cell 16 at ppem 14 gives 2.
  m.tmInternalLeading = std::max(0, m.tmHeight - ppem);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // Without an OS/2 average, the measured advance of 'x', which needs size_ and tmAscent already
  // set above.
  m.tmAveCharWidth = os2 != nullptr && os2->xAvgCharWidth > 0 ? Round(os2->xAvgCharWidth * scale) + extra
                                                               : Advance(u'x');
  m.tmMaxCharWidth = std::max<LONG>(Round(f->max_advance_width * scale) + extra, m.tmAveCharWidth);
  m.tmWeight = syntheticBold ? FW_BOLD : FW_NORMAL;
  m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20;
  m.tmLastChar = 0xFFFC;
  m.tmDefaultChar = m.tmBreakChar = 0x20;
  m.tmPitchAndFamily = 0x07;  // variable pitch, vector, TrueType
  m.tmCharSet = hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
  underlineHeight_ = std::max(1, Round(f->underline_thickness * scale));
  // underline_position is negative below the baseline, so the top is the baseline plus its depth
  // minus half the thickness, then clamped to lie within the cell.
  underlineTop_ = ascent + std::max(1, Round(-f->underline_position * scale)) - underlineHeight_ / 2;
  underlineTop_ = std::clamp(underlineTop_, 0, std::max(0, m.tmHeight - underlineHeight_));
}

FontInstance::~FontInstance() {
  if (size_ != nullptr) FT_Done_Size(static_cast<FT_Size>(size_));
}

// Activates this instance's size first, since the FT_Face is shared and the size is per instance.
// Embedded bitmaps are refused so outlines load and can be emboldened; the 26.6 advance is rounded
// to whole pixels by (x + 32) >> 6 plus the bold extra.
bool FontInstance::LoadGlyph(char16_t c, bool render, int* advance, Glyph* glyph) {
  if (size_ == nullptr) return false;
  FT_Face f = face_->face;
  FT_Activate_Size(static_cast<FT_Size>(size_));
  // Characters the face lacks map to glyph 0, whose advance and image are used.
  if (FT_Load_Glyph(f, FT_Get_Char_Index(f, c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  if (emboldenStrength_ > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_EmboldenXY(&slot->outline, emboldenStrength_, 0);
  *advance = static_cast<int>((slot->advance.x + 32) >> 6) + emboldenStrength_ / 64;
  if (!render) return true;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = slot->bitmap;
  glyph->left = slot->bitmap_left;
  // bitmap_top is measured up from the baseline; subtracting it from the ascent measures from the
  // cell top.
  glyph->top = metrics_.tmAscent - slot->bitmap_top;
  glyph->width = static_cast<int>(b.width);
  glyph->height = static_cast<int>(b.rows);
  glyph->coverage.assign(static_cast<size_t>(glyph->width) * glyph->height, 0);
  for (int y = 0; y < glyph->height; ++y) {
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < glyph->width; ++x) {
      // One-bit bitmaps become coverage 0 or 255, the high bit of each byte being the leftmost
      // pixel.
      uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255
                                                     : row[x];
      glyph->coverage[static_cast<size_t>(y) * glyph->width + x] = v;
    }
  }
  return true;
}

// Advances are kept in 256-entry pages made on demand, -1 meaning not yet measured; a failed load
// is stored as 0, so it is never retried.
int FontInstance::LoadAdvance(char16_t c) {
  std::unique_ptr<int32_t[]>& page = advances_[c >> 8];
  if (!page) {
    page = std::make_unique<int32_t[]>(256);
    std::fill(page.get(), page.get() + 256, -1);
  }
  int advance = 0;
  if (!LoadGlyph(c, false, &advance, nullptr)) advance = 0;
  page[c & 0xFF] = std::max(advance, 0);
  return page[c & 0xFF];
}

// A failed load is cached as an empty glyph that draws nothing. An oversized glyph goes to
// uncached_, so the reference holds only until the next oversized glyph replaces it.
const Glyph& FontInstance::GlyphOf(char16_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  int advance = 0;
  if (!LoadGlyph(c, true, &advance, &g)) g = Glyph{};
  // Glyphs of giant sizes are drawn afresh each time rather than kept.
  if (g.coverage.size() > kMaxCachedGlyph) {
    uncached_ = std::move(g);
    return uncached_;
  }
  return glyphs_.emplace(c, std::move(g)).first->second;
}

void FontInstance::DrawGlyph(const Target& t, int64_t x, int64_t y, char16_t c, uint32_t colour) {
  if (fixedAdvance_ > 0) {
    if (c == u' ') return;
    // A one-pixel box: from the cell's left edge to a column short of the
    // advance, from a row below the cell top to a row above its bottom.
    Box box{x, y + 1, x + std::max(1, fixedAdvance_ - 1), y + 1 + std::max(1, metrics_.tmHeight - 2)};
    Fill(t, {box.left, box.top, box.right, box.top + 1}, colour);
    Fill(t, {box.left, box.bottom - 1, box.right, box.bottom}, colour);
    Fill(t, {box.left, box.top, box.left + 1, box.bottom}, colour);
    Fill(t, {box.right - 1, box.top, box.right, box.bottom}, colour);
    return;
  }
  const Glyph& g = GlyphOf(c);
  // Clipping the glyph's box first keeps every coverage index inside the glyph and every write
  // inside the target.
  Box ink = Intersect({x + g.left, y + g.top, x + g.left + g.width, y + g.top + g.height}, t.clip);
  for (int64_t py = ink.top; py < ink.bottom; ++py) {
    const uint8_t* row = &g.coverage[static_cast<size_t>((py - y - g.top) * g.width)];
    for (int64_t px = ink.left; px < ink.right; ++px) {
      uint8_t a = row[px - x - g.left];
      if (a != 0) Blend(t.At(px, py), colour, a);
    }
  }
}

// The face name needs no terminator in all 32 units. A name matching Test Fixed skips the lookup;
// a known name gets its best face and that face's spelling; anything else gets DefaultFace and its
// first name; any face that fails to open ends in Test Fixed. The result is the request with only
// the face name replaced, cut to 31 units and zero-filled.
std::shared_ptr<FontInstance> OpenFont(const LOGFONTW& asked, LOGFONTW* chosen) {
  LOGFONTW result = asked;
  size_t length = 0;
  while (length < LF_FACESIZE && asked.lfFaceName[length] != 0) ++length;
  std::u16string name(asked.lfFaceName, length);
  // Weights from 600 count as bold.
  bool bold = asked.lfWeight >= 600, italic = asked.lfItalic != 0;
  std::shared_ptr<FontInstance> font;
  std::u16string face = kTestFixed;
  if (!SameName(name, kTestFixed)) {
    const FaceInfo* info = name.empty() ? nullptr : FindFace(name, bold, italic);
    if (info != nullptr) face = *NameOf(*info, name);
    else if ((info = DefaultFace(asked.lfCharSet == HEBREW_CHARSET, bold, italic)) != nullptr)
      face = info->names[0];
    if (info != nullptr) font = Instance(*info, asked, bold);
  }
  if (!font) {
    face = kTestFixed;
    font = std::make_shared<FontInstance>(CellOf(asked.lfHeight));
  }
  std::fill(std::begin(result.lfFaceName), std::end(result.lfFaceName), 0);
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), result.lfFaceName);
  *chosen = result;
  return font;
}

// A family's first enumeration opens it at normal weight and lfHeight 0, a 16-pixel cell, and
// caches the LOGFONTW and metrics, with lfHeight set to tmHeight and the character set taken from
// the family's hebrew flag.
int EnumerateFamilies(LPCWSTR family, FONTENUMPROCW callback, LPARAM param) {
  std::u16string wanted;
  if (family != nullptr)
    for (size_t i = 0; i < LF_FACESIZE && family[i] != 0; ++i) wanted.push_back(family[i]);
  int result = 1;
  for (Family& f : TheCatalogue().families) {
    if (family != nullptr && !SameName(f.name, wanted)) continue;
    if (!f.enumerated) {
      LOGFONTW asked{};
      asked.lfWeight = FW_NORMAL;
      std::copy_n(f.name.begin(), std::min<size_t>(f.name.size(), LF_FACESIZE - 1), asked.lfFaceName);
      std::shared_ptr<FontInstance> font = OpenFont(asked, &f.logFont);
      f.metrics = font->Metrics();
      f.logFont.lfHeight = f.metrics.tmHeight;
      f.logFont.lfCharSet = f.metrics.tmCharSet = f.hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
      f.enumerated = true;
    }
    // Returns the callback's last answer, stopping at 0; 1 when no family matched.
    result = callback(&f.logFont, &f.metrics, TRUETYPE_FONTTYPE, param);
    if (result == 0) break;
  }
  return result;
}

}  // namespace gdi
