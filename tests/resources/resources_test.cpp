// The program's resource pack as the build wrote it: the book's resources
// untouched, and the reader's own interface resources decoded field by field
// and used the way the shell uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gdi/bitmap_resource.h"
#include "platform/controls.h"
#include "platform/controls/dialog_template.h"
#include "platform/menus.h"
#include "platform/menus/menu_resource.h"
#include "platform/resource.h"
#include "platform/resource_pack.h"
#include "platform/window/testing.h"
#include "platform/window/ui_resources.h"
#include "png_picture.h"
#include "shell/resource_ids.h"

namespace {

// Resource type numbers for the pack lookups. A resource is found only under the type it was
// written as, so the same id can stand for two resources of different types.
constexpr uint16_t kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kAccelerator = 9, kRcData = 10;

// Reads the whole file as bytes. A file that cannot be opened records a non-fatal failure and
// yields an empty vector, so the checks that follow fail on their own instead of stopping the run.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A pack file held in memory and opened. The member initialiser fills bytes before the constructor
// body runs, so the view is opened over bytes.data() once the file is loaded.
struct Pack {
  explicit Pack(const char* path) : bytes(ReadFile(path)) {
    std::string error;
    // A pack that will not open records a failure with the reason but still constructs. Each test
    // then fails at its own lookup rather than at construction.
    EXPECT_TRUE(OpenResourcePack(bytes.data(), bytes.size(), &view, &error)) << path << ": " << error;
  }
  // The bytes of one resource; empty, with a failure, when it is missing.
  std::vector<uint8_t> Get(uint16_t type, uint16_t id) const {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // Looks the resource up by type and id. On success, data and size describe its bytes, which
    // are copied into the returned vector, so callers keep nothing that points into the pack.
    if (!FindPackResource(view, type, id, &data, &size)) {
      ADD_FAILURE() << "no resource " << id << " of type " << type;
      return {};
    }
    return {data, data + size};
  }
  std::vector<uint8_t> bytes;
  PackView view;
};

// The function-local static reads and opens the program pack once, on first use, and every later
// test shares it. LUMORA_PROGRAM_PACK names the file.
const Pack& Program() {
  static const Pack pack(LUMORA_PROGRAM_PACK);
  return pack;
}

// The book pack, opened once in the same way. Its resources are the reference that the program
// pack's copies are compared against.
const Pack& Book() {
  static const Pack pack(LUMORA_BOOK_PACK);
  return pack;
}

// ASCII text as UTF-8 for readable comparisons; the character 8 shows as "\b".
std::string Narrow(const std::u16string& text) {
  // Each UTF-16 unit is copied if it is below 0x80. The character 8 becomes the two characters
  // backslash and b, and anything else becomes '?'. For example u"F&ont\bCtrl+F" becomes
  // "F&ont\\bCtrl+F", as the menu test expects, while non-ASCII text never matches an ASCII
  // expectation exactly.
  std::string out;
  for (char16_t c : text) out += c == u'\b' ? std::string("\\b") : c < 0x80 ? std::string(1, char(c)) : "?";
  return out;
}

using Key = std::pair<uint16_t, uint16_t>;  // type, id

// Collects the (type, id) of every listed resource. The set sorts them and collapses duplicates,
// so two packs compare equal whatever order they list their resources in.
std::set<Key> Keys(const PackView& view) {
  std::set<Key> keys;
  for (const PackResource& r : ListPackResources(view)) keys.insert({r.type, r.id});
  return keys;
}

// The pack returned by EmbeddedResourcePack must equal the pack file byte for byte. ASSERT_NE
// stops the test before a vector is built from a null pointer.
TEST(ProgramPack, TheExecutableEmbedsThePackFileTheBuildWrote) {
  size_t size = 0;
  const uint8_t* embedded = EmbeddedResourcePack(&size);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(embedded, embedded + size), Program().bytes);
}

TEST(ProgramPack, HoldsEveryBookResourceUnchangedBesideTheInterface) {
  std::set<Key> book;
  // The book pack must hold exactly 221 RCDATA resources. n from 1 to 220 gives ids 1001 through
  // 1220, and 32767 is one more.
  for (uint16_t n = 1; n <= 220; ++n) book.insert({kRcData, static_cast<uint16_t>(1000 + n)});
  book.insert({kRcData, 32767});
  EXPECT_EQ(Keys(Book().view), book);
  // Every book resource must appear in the program pack under the same type and id with identical
  // bytes. SCOPED_TRACE names the id of any mismatch.
  for (const PackResource& r : ListPackResources(Book().view)) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(Program().Get(r.type, r.id), r.bytes);
  }
  // The program pack must be the book's keys plus exactly these interface keys, so an extra or a
  // missing resource fails. IDR_MAIN_MENU appears twice: once as the menu and once as the RCDATA
  // description of the menu bar.
  std::set<Key> all = book;
  all.insert({{kMenu, IDR_MAIN_MENU},
              {kRcData, IDR_MAIN_MENU},
              {kString, IDS_GO},
              {kString, IDS_KORVEL},
              {kBitmap, IDB_TOOLBAR},
              {kBitmap, IDB_LOGO},
              {kBitmap, IDB_INDEX_ICONS},
              {kBitmap, IDB_INDEX_ICONS + 1},
              {kBitmap, IDB_INDEX_ICONS + 2},
              {kIcon, IDI_PROGRAM},
              {kAccelerator, IDA_MAIN},
              {kDialog, IDD_ABOUT},
              {kDialog, IDD_CHOOSE_FONT},
              {kDialog, IDD_CHOOSE_SECTION},
              {kBitmap, IDB_KEYBOARD},
              {kDialog, IDD_SEARCH}});
  EXPECT_EQ(Keys(Program().view), all);
}

TEST(ProgramPack, MenuBarDescriptionIsTheseWords) {
  // The sixteen 16-bit words the RCDATA resource must hold. First come the id and 2, then one
  // group of seven words for each pop-up, naming its command and string id. The last word of each
  // group is 0 for the first pop-up and 1 for the second. The words are compared as they stand,
  // not interpreted.
  const uint16_t words[] = {IDR_MAIN_MENU, 2,
                            0xFFFE, IDM_GO_MENU, 4, 0x18, IDS_GO, 0, 0,
                            0xFFFE, IDM_KORVEL_MENU, 4, 0x18, IDS_KORVEL, 0, 1};
  std::vector<uint8_t> expected;
  // Each word is stored little-endian, low byte first. For example 0xFFFE becomes the bytes 0xFE,
  // 0xFF.
  for (uint16_t w : words) {
    expected.push_back(static_cast<uint8_t>(w & 0xFF));
    expected.push_back(static_cast<uint8_t>(w >> 8));
  }
  EXPECT_EQ(Program().Get(kRcData, IDR_MAIN_MENU), expected);
}

// One line an item: "popup TEXT", "ID TEXT" indented under its pop-up, or
// "separator"; any other flag is shown.
void MenuLines(const std::vector<MenuTemplateItem>& items, const std::string& indent,
               std::vector<std::string>* lines) {
  for (const MenuTemplateItem& item : items) {
    std::string line = indent;
    // kind keeps only the pop-up and separator bits. An item with both bits set matches neither
    // branch and prints as an id item.
    uint16_t kind = item.flags & (MF_POPUP | MF_SEPARATOR);
    if (kind == MF_POPUP) line += "popup " + Narrow(item.text);
    else if (kind == MF_SEPARATOR) line += "separator";
    else line += std::to_string(item.id) + " " + Narrow(item.text);
    // Any flag outside the two kind bits appends the whole flags value in decimal. A grayed or
    // checked item therefore fails to match its expected line.
    if (item.flags & ~(MF_POPUP | MF_SEPARATOR)) line += " flags " + std::to_string(item.flags);
    // Children under a non-pop-up, an id on a pop-up or separator, and text on a separator are
    // spelled out, so an odd item cannot pass looking like a normal one.
    if (kind != MF_POPUP && !item.items.empty()) line += " with items";
    if (kind != 0 && item.id != 0) line += " id " + std::to_string(item.id);
    if (kind == MF_SEPARATOR && !item.text.empty()) line += " text " + Narrow(item.text);
    lines->push_back(line);
    // Children are listed after their parent with two more spaces of indent. An item with no
    // children adds nothing here.
    MenuLines(item.items, indent + "  ", lines);
  }
}

// The first pop-up holds 18 entries and the second 6, separators included. These are the counts
// the menu-bar test expects of the built menus.
TEST(ProgramPack, MenuHasEveryItemInOrder) {
  const std::vector<std::string> expected = {
      "popup &Go",
      "  40004 &About",
      "  129 Check For &Updates",
      "  separator",
      "  40006 F&ont\\bCtrl+F",
      "  122 Re&verse",
      "  separator",
      "  119 &Index\\bCtrl+D",
      "  123 &Bookmark",
      "  110 &Previous Article",
      "  109 &Next Article",
      "  separator",
      "  116 &Search\\bAlt+F3",
      "  117 Search A&gain\\bF3",
      "  separator",
      "  40007 &Copy\\bCtrl+C",
      "  40009 &Append to ClipBoard\\bCtrl+E",
      "  separator",
      "  40005 E&xit\\bCtrl+Q",
      "popup &Korvel",
      "  414 1/&4 Screen",
      "  413 1/&3 Screen",
      "  412 1/&2 Screen",
      "  423 2/3 Screen",
      "  434 3/4 Screen",
      "  401 &None",
  };
  std::vector<uint8_t> bytes = Program().Get(kMenu, IDR_MAIN_MENU);
  std::vector<MenuTemplateItem> menu;
  std::string error;
  // ASSERT stops the test on a decode failure, so lines from a partial menu are never compared.
  ASSERT_TRUE(DecodeMenuResource(bytes.data(), bytes.size(), &menu, &error)) << error;
  std::vector<std::string> lines;
  MenuLines(menu, "", &lines);
  EXPECT_EQ(lines, expected);
}

TEST(ProgramPack, AcceleratorsAreTheseKeys) {
  using Row = std::tuple<int, int, int>;  // flags, key, command
  // Two entries share the key 0x72 and differ only in FALT, so flags must be compared along with
  // the key.
  const int ctrl = FVIRTKEY | FCONTROL;
  std::vector<Row> expected = {{ctrl, 'F', IDM_FONT},
                               {ctrl, 'D', IDM_INDEX},
                               {FVIRTKEY | FALT, 0x72, IDM_SEARCH},
                               {FVIRTKEY, 0x72, IDM_SEARCH_AGAIN},
                               {ctrl, 'C', IDM_COPY},
                               {ctrl, 'E', IDM_APPEND},
                               {ctrl, 'Q', IDM_EXIT}};
  std::vector<uint8_t> bytes = Program().Get(kAccelerator, IDA_MAIN);
  std::vector<AcceleratorEntry> entries;
  std::string error;
  ASSERT_TRUE(DecodeAcceleratorTable(bytes.data(), bytes.size(), &entries, &error)) << error;
  std::vector<Row> got;
  for (const AcceleratorEntry& e : entries) got.emplace_back(e.flags, e.key, e.command);
  // Both lists are sorted as (flags, key, command) tuples. The table's order then does not matter,
  // but the number of entries and any duplicates still do.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

TEST(ProgramPack, StringsAreTheMenuBarsTexts) {
  const std::pair<uint16_t, const char16_t*> strings[] = {{IDS_GO, u"Go"}, {IDS_KORVEL, u"Korvel"}};
  for (const auto& [id, text] : strings) {
    SCOPED_TRACE(id);
    std::vector<uint8_t> bytes = Program().Get(kString, id);
    std::u16string got;
    std::string error;
    // Each string is decoded to UTF-16 and compared through Narrow, so a failure prints readable
    // text.
    ASSERT_TRUE(DecodeStringResource(bytes.data(), bytes.size(), &got, &error)) << error;
    EXPECT_EQ(Narrow(got), Narrow(text));
  }
}

// A missing or undecodable bitmap records a failure naming its id and returns a default
// IndexedBitmap, which the caller's size checks then reject.
IndexedBitmap Bitmap(uint16_t id) {
  std::vector<uint8_t> bytes = Program().Get(kBitmap, id);
  IndexedBitmap b;
  std::string error;
  EXPECT_TRUE(DecodeBitmapResource(bytes.data(), bytes.size(), &b, &error)) << id << ": " << error;
  return b;
}

uint32_t Colour(const IndexedBitmap& b, int x, int y) {
  // Indices are row-major with width entries per row, and each index selects a palette colour. For
  // example, (17, 2) in the 96-wide strip reads index 2*96+17 = 209. There is no bounds check, so
  // callers keep x below width and y below height.
  return b.palette[b.indices[static_cast<size_t>(y) * b.width + x]];
}

TEST(ProgramPack, BitmapsHaveTheirSizeAndDepth) {
  struct Row {
    uint16_t id;
    int width, height, bits;
  };
  // The expected width, height and bits per pixel of each bitmap. The toolbar strip is the only
  // one that is not 1 bit deep.
  const Row rows[] = {{IDB_TOOLBAR, 96, 16, 4},
                      {IDB_LOGO, 63, 40, 1},
                      {IDB_INDEX_ICONS, 9, 9, 1},
                      {IDB_INDEX_ICONS + 1, 9, 9, 1},
                      {IDB_INDEX_ICONS + 2, 9, 9, 1},
                      {IDB_KEYBOARD, 154, 95, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    IndexedBitmap b = Bitmap(r.id);
    EXPECT_EQ(b.width, r.width);
    EXPECT_EQ(b.height, r.height);
    EXPECT_EQ(b.bitsPixel, r.bits);
  }
}

// The 96 by 16 strip holds six 16 by 16 images side by side, with image i in columns i*16 through
// i*16+15. Each image must contain the grey 0xC0C0C0, at least one other colour, and differ from
// every earlier image.
TEST(ProgramPack, ToolbarImagesAreSixDifferentPicturesOnTheSeeThroughGrey) {
  constexpr uint32_t kGround = 0xC0C0C0;
  IndexedBitmap strip = Bitmap(IDB_TOOLBAR);
  ASSERT_EQ(strip.width, 96);
  ASSERT_EQ(strip.height, 16);
  // The pixels are gathered row by row, so two images compare equal only when every pixel matches.
  std::vector<std::vector<uint32_t>> images(6);
  for (int i = 0; i < 6; ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) images[i].push_back(Colour(strip, i * 16 + x, y));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    std::set<uint32_t> colours(images[i].begin(), images[i].end());
    EXPECT_TRUE(colours.count(kGround)) << "the button never shows through";
    EXPECT_GE(colours.size(), 2u) << "nothing but ground";
    // Because j runs below i, each pair is compared once: 15 comparisons for six images.
    for (int j = 0; j < i; ++j) EXPECT_NE(images[i], images[j]) << "the same as image " << j;
  }
}

// The picture as rows of '#' (black) and '.' (white); '?' for anything else.
std::vector<std::string> Rows(const IndexedBitmap& b) {
  // Only exact palette colours 0x000000 and 0xFFFFFF map to '#' and '.'. A near-black or grey
  // pixel shows as '?' and fails the comparison.
  std::vector<std::string> rows;
  for (int y = 0; y < b.height; ++y) {
    std::string row;
    for (int x = 0; x < b.width; ++x) {
      uint32_t c = Colour(b, x, y);
      row += c == 0x000000 ? '#' : c == 0xFFFFFF ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ProgramPack, IndexIconsArePlusMinusAndDocument) {
  // Three 9 by 9 pictures: a box with a plus, a box with a minus, and a document outline with a
  // folded corner. They are checked in id order, starting at IDB_INDEX_ICONS.
  const std::vector<std::string> pictures[] = {
      {"#########", "#.......#", "#...#...#", "#...#...#", "#.#####.#", "#...#...#", "#...#...#", "#.......#",
       "#########"},
      {"#########", "#.......#", "#.......#", "#.......#", "#.#####.#", "#.......#", "#.......#", "#.......#",
       "#########"},
      {".#####...", ".#...##..", ".#...#.#.", ".#...####", ".#......#", ".#.####.#", ".#......#", ".#.####.#",
       ".########"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rows(Bitmap(static_cast<uint16_t>(IDB_INDEX_ICONS + i))), pictures[i]);
  }
}

TEST(ProgramPack, LogoIsBlackOnWhite) {
  // Flattening all rows into one string lets one search find any non-black-or-white pixel and
  // another confirm that something is black.
  std::vector<std::string> rows = Rows(Bitmap(IDB_LOGO));
  std::string all;
  for (const std::string& row : rows) all += row;
  EXPECT_EQ(all.find('?'), std::string::npos);
  EXPECT_NE(all.find('#'), std::string::npos);
  // White is the ground: every corner.
  ASSERT_EQ(rows.size(), 40u);
  for (const std::string& row : {rows.front(), rows.back()}) {
    EXPECT_EQ(row.front(), '.');
    EXPECT_EQ(row.back(), '.');
  }
}

// The icon must be 32 by 32. Its corners must have alpha 0 and its centre alpha 255. At least
// three distinct opaque pixel values rule out a flat block of one colour.
TEST(ProgramPack, IconIsAnOpaquePictureWithClearCorners) {
  std::vector<uint8_t> bytes = Program().Get(kIcon, IDI_PROGRAM);
  IconImage icon;
  std::string error;
  ASSERT_TRUE(DecodeIconResource(bytes.data(), bytes.size(), &icon, &error)) << error;
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  // Alpha is the pixel's top byte, read by shifting right 24. The row stride is a fixed 32 because
  // the size was asserted just above.
  auto alpha = [&icon](int x, int y) { return icon.pixels[static_cast<size_t>(y) * 32 + x] >> 24; };
  const std::pair<int, int> corners[] = {{0, 0}, {31, 0}, {0, 31}, {31, 31}};
  for (const auto& [x, y] : corners) EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
  EXPECT_EQ(alpha(16, 16), 255u);
  std::set<uint32_t> opaque;
  for (uint32_t p : icon.pixels)
    if (p >> 24 == 255) opaque.insert(p);
  EXPECT_GE(opaque.size(), 3u);
}

// The desktop's icons, one a size, drawn by the build: at 32 the program's
// icon itself; at every other size a picture of its own, with clear corners
// and an opaque middle, smoothed edges, and (twice as large or more) not
// the 32 one stretched: its blocks of pixels differ within.
TEST(DesktopIcons, EachSizeIsDrawnAtThatSize) {
  std::vector<uint8_t> bytes = Program().Get(kIcon, IDI_PROGRAM);
  IconImage icon;
  std::string error;
  ASSERT_TRUE(DecodeIconResource(bytes.data(), bytes.size(), &icon, &error)) << error;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    Picture p;
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    // Reading with alpha gives At values of the form 0xAARRGGBB, the layout the 32 case compares
    // against the icon's pixels.
    ASSERT_TRUE(ReadPng(LUMORA_ICON_DIR "/" + name + "/apps/lumora.png", &p, true));
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    auto alpha = [&p](int x, int y) { return static_cast<unsigned long>(p.At(x, y)) >> 24; };
    // The four corners: x and y each take 0 and size-1.
    for (int x : {0, size - 1})
      for (int y : {0, size - 1}) EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
    EXPECT_EQ(alpha(size / 2, size / 2), 255u);
    // At 32, every pixel must equal the decoded icon. i % 32 gives x and i / 32 gives y, so i = 33
    // is (1, 1). ASSERT stops at the first difference instead of reporting up to 1024 failures,
    // and continue skips the smoothing and stretch checks.
    if (size == 32) {
      for (int i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(static_cast<uint32_t>(p.At(i % 32, i / 32)), icon.pixels[i]) << "pixel " << i;
      continue;
    }
    // partly counts the pixels whose alpha lies strictly between 0 and 255, that is, the edges
    // that are blended rather than hard.
    int partly = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) partly += alpha(x, y) != 0 && alpha(x, y) != 255;
    EXPECT_GT(partly, 0) << "no smoothed edge";
    // Cuts the image into step by step blocks, with step = size/32: 2 at 64, 4 at 128, 8 at 256.
    // Each pixel in a block is compared with the block's top-left pixel; k starts at 1 to skip
    // that pixel, and k % step and k / step walk the block. Scaling the 32 icon up by a whole
    // factor, pixel by pixel, makes every block uniform and mixed 0. The test needs more than size
    // differing pixels, for example more than 64 at size 64.
    if (size >= 64) {
      int step = size / 32, mixed = 0;
      for (int y = 0; y + step <= size; y += step)
        for (int x = 0; x + step <= size; x += step)
          for (int k = 1; k < step * step; ++k) mixed += p.At(x + k % step, y + k / step) != p.At(x, y);
      EXPECT_GT(mixed, size) << "the 32 icon stretched";
    }
  }
}

// A missing or undecodable template records a failure and returns a default DialogTemplate, which
// the caller's field checks then reject.
DialogTemplate TemplateOf(uint16_t id) {
  std::vector<uint8_t> bytes = Program().Get(kDialog, id);
  DialogTemplate d;
  std::string error;
  EXPECT_TRUE(DecodeDialogTemplate(bytes.data(), bytes.size(), &d, &error)) << error;
  return d;
}

// One expected dialog item. cls is compared with classNumber. resource is compared with
// resourceId: IDB_LOGO or IDB_KEYBOARD on the bitmap statics, 0 elsewhere.
struct Item {
  uint16_t cls;
  uint32_t style;
  int16_t x, y, width, height;
  uint16_t id;
  const char* text;
  uint16_t resource;
};

void ExpectItems(const DialogTemplate& d, const std::vector<Item>& items) {
  // The count is asserted first, so indexing both vectors by i stays in range.
  ASSERT_EQ(d.items.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const DialogItem& got = d.items[i];
    const Item& want = items[i];
    EXPECT_EQ(got.classNumber, want.cls);
    EXPECT_EQ(got.style, want.style);
    // No item in any template may carry an extended style.
    EXPECT_EQ(got.exStyle, 0u);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(Narrow(got.text), want.text);
    EXPECT_EQ(got.resourceId, want.resource);
  }
}

TEST(ProgramPack, AboutBoxTemplate) {
  DialogTemplate d = TemplateOf(IDD_ABOUT);
  EXPECT_EQ(Narrow(d.caption), "Lumora");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(Narrow(d.face), "System");
  EXPECT_EQ(d.width, 130);
  EXPECT_EQ(d.height, 85);
  EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT));
  EXPECT_EQ(d.exStyle, static_cast<uint32_t>(WS_EX_CAPTIONOKBTN));

  const uint32_t shown = WS_VISIBLE | WS_CHILD;
  // The five items must appear in this order. The plain statics use id 0xFFFF. The bitmap static
  // is given 0 by 0, and the on-screen test below expects it shown at the logo's 63 by 40.
  ExpectItems(d, {
      {DIALOG_CLASS_STATIC, SS_LEFT | SS_NOPREFIX | shown, 7, 7, 81, 16, 0xFFFF, "Tamrel (with Korvel) Lumora", 0},
      {DIALOG_CLASS_STATIC, SS_BITMAP | shown, 88, 7, 0, 0, 0xFFFF, "", IDB_LOGO},
      {DIALOG_CLASS_STATIC, SS_LEFT | shown, 7, 24, 45, 8, 0xFFFF, "Version 1.84a", 0},
      {DIALOG_CLASS_STATIC, SS_LEFT | shown, 7, 41, 80, 8, 0xFFFF, "Text with commentary", 0},
      {DIALOG_CLASS_BUTTON, BS_OWNERDRAW | WS_TABSTOP | shown, 7, 58, 100, 8, IDC_VENDOR_LINK,
       "https://varnatek.example", 0},
  });
  // The link shows the address it opens and the updates come from.
  ASSERT_EQ(d.items.size(), 5u);
  // The size is asserted before items[4] is indexed. The raw UTF-16 text must equal
  // VENDOR_SITE_URL itself, not just its narrowed form.
  EXPECT_EQ(d.items[4].text, VENDOR_SITE_URL);
}

// The full-screen dialogs: caption, System 8, size, a popup with a caption,
// system menu and the caption's OK button.
TEST(ProgramPack, FullScreenDialogTemplates) {
  struct Row {
    uint16_t id;
    const char* caption;
    int16_t width, height;
    size_t items;
  } rows[] = {{IDD_CHOOSE_FONT, "Choose Font", 152, 167, 5},
              // No controls: the dialog itself is the index's surface.
              {IDD_CHOOSE_SECTION, "Choose Section", 160, 160, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    DialogTemplate d = TemplateOf(r.id);
    EXPECT_EQ(Narrow(d.caption), r.caption);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(Narrow(d.face), "System");
    EXPECT_EQ(d.width, r.width);
    EXPECT_EQ(d.height, r.height);
    // Both dialogs must carry exactly these style and extended-style values, given as numbers.
    EXPECT_EQ(d.style, 0x90C80840u);
    EXPECT_EQ(d.exStyle, 0x80000000u);
    EXPECT_EQ(d.items.size(), r.items);
  }
}

// The font dialog's own boxes hold only until its first WM_SIZE; the button
// for base 97 is not among them.
TEST(ProgramPack, ChooseFontTemplate) {
  DialogTemplate d = TemplateOf(IDD_CHOOSE_FONT);
  const uint32_t shown = WS_VISIBLE | WS_CHILD;
  // The two list boxes share these flags. Only the face list adds LBS_SORT.
  const uint32_t list = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_TABSTOP | shown;
  ExpectItems(d, {
      {DIALOG_CLASS_LISTBOX, LBS_SORT | list, 7, 7, 107, 94, IDC_FONT_FACES, "", 0},
      {DIALOG_CLASS_LISTBOX, list, 120, 44, 25, 56, IDC_FONT_SIZES, "", 0},
      {DIALOG_CLASS_EDIT, ES_MULTILINE | ES_RIGHT | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | shown, 7, 106, 138,
       50, IDC_FONT_PREVIEW, "", 0},
      {DIALOG_CLASS_BUTTON, BS_AUTORADIOBUTTON | shown, 116, 19, 29, 10, IDC_BASE_224, "224", 0},
      {DIALOG_CLASS_BUTTON, BS_AUTORADIOBUTTON | shown, 116, 31, 29, 10, IDC_BASE_5D0, "5D0", 0},
  });
}

TEST(ProgramPack, SearchDialogTemplate) {
  DialogTemplate d = TemplateOf(IDD_SEARCH);
  EXPECT_EQ(Narrow(d.caption), "Lumora");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(Narrow(d.face), "System");
  EXPECT_EQ(d.width, 126);
  EXPECT_EQ(d.height, 131);
  EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT));
  EXPECT_EQ(d.exStyle, static_cast<uint32_t>(WS_EX_CAPTIONOKBTN));
  const uint32_t shown = WS_VISIBLE | WS_CHILD;
  ExpectItems(d, {
      {DIALOG_CLASS_STATIC, SS_CENTER | SS_NOPREFIX | shown, 7, 7, 112, 8, 0xFFFF, "Search", 0},
      {DIALOG_CLASS_EDIT, ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | shown, 7, 21, 112, 43, 1013, "", 0},
      {DIALOG_CLASS_STATIC, SS_BITMAP | shown, 7, 71, 0, 0, 0xFFFF, "", IDB_KEYBOARD},
  });
}

// The resources at work on the headless screen, as the shell uses them.
class InUse : public ::testing::Test {
 protected:
  // Each test starts from a reset window system and leaves one behind it, so windows and classes
  // do not carry over from one test to the next.
  void SetUp() override { TestResetWindowSystem(); }
  void TearDown() override { TestResetWindowSystem(); }
};

// Converts the window's screen rectangle into the parent's client coordinates by converting its
// two corners separately.
RECT WindowRectIn(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

TEST_F(InUse, AboutBoxFitsTheScreenAndEveryTextFitsItsControl) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  // The template is loaded through the resource calls the shell uses. The dialog is then created
  // with no owner and no dialog procedure.
  const auto* about = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(nullptr, found)));
  HWND dialog = CreateDialogIndirectParamW(nullptr, about, nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  RECT outer{}, client{};
  GetWindowRect(dialog, &outer);
  GetClientRect(dialog, &client);
  EXPECT_GE(outer.left, 0);
  EXPECT_GE(outer.top, 0);
  EXPECT_LE(outer.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(outer.bottom, GetSystemMetrics(SM_CYSCREEN));

  std::vector<RECT> placed;
  HDC dc = CreateCompatibleDC(nullptr);
  // Walks the dialog's children in window order. placed keeps every earlier rectangle, so each
  // pair of children is checked for overlap once.
  for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr; item = GetWindow(item, GW_HWNDNEXT)) {
    RECT r = WindowRectIn(item, dialog);
    SCOPED_TRACE(testing::Message() << "item at " << r.left << "," << r.top);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << "reaches " << r.right << "," << r.bottom << " of " << client.right << "," << client.bottom;
    for (const RECT& other : placed)
      EXPECT_FALSE(r.left < other.right && other.left < r.right && r.top < other.bottom && other.top < r.bottom)
          << "overlaps the item at " << other.left << "," << other.top;
    placed.push_back(r);
    char16_t text[128] = {};
    int length = GetWindowTextW(item, text, 128);
    // A bitmap static must hold an image and show at exactly 63 by 40. continue skips the text
    // measuring, which has nothing to measure here.
    if ((GetWindowLongW(item, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
      EXPECT_NE(SendMessageW(item, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
      EXPECT_EQ(r.right - r.left, 63);
      EXPECT_EQ(r.bottom - r.top, 40);
      continue;
    }
    // As the controls draw it: broken at spaces, every line within the control.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)));
    // needed starts at the control's width and zero height. DT_CALCRECT with DT_WORDBREAK wraps
    // the text to that width and sets bottom to the height it needs. right grows past the width
    // only when a single word cannot fit.
    RECT needed{0, 0, r.right - r.left, 0};
    DrawTextW(dc, text, length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EXPECT_LE(needed.right, r.right - r.left) << Narrow(text);
    EXPECT_LE(needed.bottom, r.bottom - r.top) << Narrow(text);
  }
  DeleteDC(dc);
  // Five children, the same count as the template holds.
  EXPECT_EQ(placed.size(), 5u);
  DestroyWindow(dialog);
}

TEST_F(InUse, MenuBarAndToolbarBuildFromThePack) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ResourcesTestMain";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND main = CreateWindowExW(0, u"ResourcesTestMain", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = main;
  // The menu bar is built from the RCDATA description, which shares its id with the menu.
  info.nToolBarId = IDR_MAIN_MENU;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  HWND bar = info.hwndMB;
  // One bar button per pop-up.
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  // The item counts include separators and match the lines in MenuHasEveryItemInOrder.
  const std::pair<UINT, int> popups[] = {{IDM_GO_MENU, 18}, {IDM_KORVEL_MENU, 6}};
  for (const auto& [command, items] : popups) {
    SCOPED_TRACE(command);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, command));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), items);
  }
  // All six images come from the strip: the next strip starts after them.
  EXPECT_EQ(CommandBar_AddBitmap(bar, nullptr, IDB_TOOLBAR, 6, 16, 16), 0);
  // A second add of the same strip starts numbering at 6, where the first add's images end.
  EXPECT_EQ(CommandBar_AddBitmap(bar, nullptr, IDB_TOOLBAR, 6, 16, 16), 6);
  // The accelerator table and the icon load by id from the same embedded resources.
  HACCEL accelerators = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDA_MAIN));
  EXPECT_NE(accelerators, nullptr);
  EXPECT_NE(LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_PROGRAM)), nullptr);
  DestroyWindow(main);
}

}  // namespace
