// Writes the seed corpora of the fuzz targets, taken from the built-in book:
//   uncompress/  D (two bytes, big-endian) and the stream of each resource
//   container/   each resource as stored
//   book_source/ the book source cut at its side lines, and the test fixtures
//   layout/      a pane (width, height, top line, hit start, hit end: two
//                bytes each, big-endian; one byte of options) and an article
//   index_list/  a box, options, operations and bookmarks (as
//                tests/index/index_exercise.h reads them) and the stored index
//   search/      a start offset (two bytes, big-endian), a pattern's length
//                (one byte), the pattern, and an article
//   menubar/     a menu-bar description's length (two bytes, big-endian), the
//                description, and a menu resource
//   dialog_template/ dialog templates as the resources hold them
//   registry/    a registry file
//   settings/    registry files with each of the reader's values at its
//                edges and of every wrong type
//   instance/    the records between processes: each kind of request, a reply
//   instance_listener/ requests as another process sends them, each after
//                its length (two bytes, big-endian)
//   scenario/    every command, and the scenario files given as scenario=PATH
//   resource_pack/ packs of a few resources of each kind
//   ui_resource/ a kind byte, then a bitmap, an icon, a string or an
//                accelerator table
//   x11_clipboard/ another program's answers to a fetch (x11_clipboard_fuzz.cpp)
//   export/      options, an old document and an old text (each after its
//                length, two bytes, big-endian), and an article
// Arguments after the book source: folders whose files are book source
// fixtures, or TARGET=PATH for a file or folder of seeds of one target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/stored.h"
#include "platform/controls/dialog_template.h"
#include "platform/gdi/bitmap_resource.h"
#include "platform/instance/protocol.h"
#include "platform/memory.h"
#include "platform/resource.h"
#include "platform/resource_pack.h"
#include "platform/window/ui_resources.h"
#include "tests/platform/menus/menus_fixture.h"

namespace fs = std::filesystem;

namespace {

uint8_t ByteAt(const std::vector<uint8_t>& v, size_t at) { return at < v.size() ? v[at] : 0; }

bool Write(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void Append(std::vector<uint8_t>* to, const std::vector<uint8_t>& more) { to->insert(to->end(), more.begin(), more.end()); }

void Put16Big(std::vector<uint8_t>* to, size_t n) {
  to->push_back(static_cast<uint8_t>(n >> 8));
  to->push_back(static_cast<uint8_t>(n));
}

// Each kind of request, those about a window about this one.
std::vector<instance::Request> EachRequest(uint64_t process, uint64_t window) {
  std::vector<instance::Request> r(5);
  r[0].anyClass = r[0].anyTitle = false;
  r[0].className = r[0].title = u"Lumora";
  r[1].ask = instance::Ask::kSend;
  r[1].message = 0x0111;  // WM_COMMAND 119
  r[1].wParam = 119;
  r[2].ask = instance::Ask::kForeground;
  r[3].ask = instance::Ask::kSetForeground;
  r[4].ask = instance::Ask::kParent;
  for (size_t i : {1, 3, 4}) {
    r[i].process = process;
    r[i].window = window;
  }
  return r;
}

// The UI resource kinds the ui_resource target reads, in its order.
std::vector<std::vector<uint8_t>> UiResources() {
  std::string error;
  std::vector<std::vector<uint8_t>> out(4);
  IndexedBitmap bitmap;
  bitmap.width = 17;
  bitmap.height = 3;
  bitmap.bitsPixel = 4;
  bitmap.palette = {0xC0C0C0, 0x000000, 0xFF0000};
  for (int i = 0; i < bitmap.width * bitmap.height; ++i) bitmap.indices.push_back(static_cast<uint8_t>(i % 3));
  EncodeBitmapResource(bitmap, &out[0], &error);
  IconImage icon;
  icon.width = icon.height = 4;
  for (int i = 0; i < 16; ++i) icon.pixels.push_back(i % 4 == 0 ? 0 : 0x80FF0000u | static_cast<uint32_t>(i));
  EncodeIconResource(icon, &out[1], &error);
  EncodeStringResource(u"Korvel \u05D0\u05D1", &out[2], &error);
  EncodeAcceleratorTable({{0x01 | 0x08, 'Q', 40005}, {0x01, 0x72, 117}, {0, 'd', 119}}, &out[3], &error);
  return out;
}

int WriteMoreSeeds(const fs::path& out) {
  int written = 0;
  for (const char* d : {"scenario", "resource_pack", "ui_resource", "x11_clipboard", "instance_listener"})
    fs::create_directories(out / d);

  const char kCommands[] =
      "# every command\ntap 1 2\npress 0 0\nmove 32767 5\nrelease 3 4\nkey Ctrl+Alt+F3\nkey vk_next\n"
      "char a\\sb\\n\ncommand 40006\nidle\nscreenshot out.png\nexpect window Probe|\nexpect window |Title\n"
      "expect window Lumora\nexpect messagebox Not Found!\nanswer no\nanswer 6\n";
  written += Write(out / "scenario" / "commands", kCommands, sizeof kCommands - 1);

  std::vector<std::vector<uint8_t>> ui = UiResources();
  for (size_t kind = 0; kind < ui.size(); ++kind) {
    std::vector<uint8_t> seed{static_cast<uint8_t>(kind)};
    Append(&seed, ui[kind]);
    written += Write(out / "ui_resource" / ("kind" + std::to_string(kind)), seed.data(), seed.size());
  }

  // Packs: none at all; the UI kinds; a few small stored resources.
  std::vector<PackResource> resources;
  const uint16_t kTypes[4] = {2, 3, 6, 9};
  for (size_t kind = 0; kind < ui.size(); ++kind) resources.push_back({kTypes[kind], 7, ui[kind]});
  std::vector<std::vector<PackResource>> packs{{}, resources, {}};
  for (int id : {1001, 1002, 32767}) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (found == nullptr) continue;
    const uint8_t* r = static_cast<const uint8_t*>(LoadResource(nullptr, found));
    DWORD size = std::min<DWORD>(SizeofResource(nullptr, found), 600);
    packs[2].push_back({10, static_cast<uint16_t>(id), std::vector<uint8_t>(r, r + size)});
  }
  for (size_t i = 0; i < packs.size(); ++i) {
    std::vector<uint8_t> pack;
    std::string error;
    if (BuildResourcePack(packs[i], &pack, &error))
      written += Write(out / "resource_pack" / ("pack" + std::to_string(i)), pack.data(), pack.size());
  }

  // instance_listener/: window 1 is the main window, 2 a child, 3 the taskbar.
  std::vector<instance::Request> asks = EachRequest(0, 1);
  instance::Request childParent = asks[4], toTaskbar = asks[1], pointer = asks[1];
  childParent.window = 2;
  toTaskbar.window = 3;
  toTaskbar.message = 0x0400;
  pointer.message = 0x000C;  // WM_SETTEXT: a pointer, refused
  pointer.lParam = 0x1000;
  asks.insert(asks.end(), {childParent, toTaskbar, pointer});
  std::vector<uint8_t> all;
  for (size_t i = 0; i < asks.size(); ++i) {
    std::vector<uint8_t> record = instance::EncodeRequest(asks[i]), seed;
    Put16Big(&seed, record.size());
    Append(&seed, record);
    Append(&all, seed);
    written += Write(out / "instance_listener" / ("request" + std::to_string(i)), seed.data(), seed.size());
  }
  written += Write(out / "instance_listener" / "all", all.data(), all.size());

  // x11_clipboard/: a property is type, format, "left after", length, data.
  auto property = [](uint8_t type, uint8_t format, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> p{type, format, 0};
    Put16Big(&p, data.size());
    Append(&p, data);
    return p;
  };
  auto atoms = [](std::vector<uint32_t> list) {
    std::vector<uint8_t> data;
    for (uint32_t a : list)
      for (int k = 0; k < 4; ++k) data.push_back(static_cast<uint8_t>(a >> (8 * k)));
    return data;
  };
  // Atom numbers as the target gives them: 100 + the atom's place.
  std::vector<uint8_t> listed{0, 255};  // TARGETS: data, of a type given in full: XA_ATOM
  Append(&listed, atoms({4}));
  listed.push_back(32);
  listed.push_back(0);
  std::vector<uint8_t> list = atoms({101, 105, 107, 103});
  Put16Big(&listed, list.size());
  Append(&listed, list);
  std::vector<uint8_t> both = listed;
  both.push_back(0);  // text/rtf: data
  Append(&both, property(7, 8, Bytes("{\\rtf1\\ansi hello}")));
  both.push_back(0);  // UTF8_STRING: data
  Append(&both, property(5, 8, Bytes("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xff text")));
  Append(&both, atoms({107, 0x1234, 103, 0x99}));  // a MULTIPLE request
  written += Write(out / "x11_clipboard" / "both", both.data(), both.size());
  std::vector<uint8_t> pieces{1, 0};  // TARGETS refused; text/rtf: data
  Append(&pieces, property(4, 32, atoms({4096})));  // INCR
  for (const char* piece : {"{\\rtf1 ", "", "pieces}"}) {
    if (*piece == 0) {
      pieces.push_back(1);  // a notice without a piece
      continue;
    }
    pieces.push_back(2);
    Append(&pieces, property(7, 8, Bytes(piece)));
  }
  pieces.push_back(2);
  Append(&pieces, property(7, 8, {}));  // the empty piece ends it
  pieces.push_back(2);                   // UTF8_STRING: no answer
  written += Write(out / "x11_clipboard" / "pieces", pieces.data(), pieces.size());
  return written;
}

// One registry file per value and form: the value alone in its key, beside
// a side to show.
int WriteSettingsSeeds(const fs::path& folder) {
  fs::create_directories(folder);
  const char* const settings[] = {"FontName", "SearchString", "FontSize", "FontAsciiBase", "LastPosition", "Flags",
                                  "Lesson", "BottomSection", "BottomSectionLastPosition", "Bookmarks"};
  const char* const switches[] = {"IgnoreActivate", "FullScreen", "AllowSipInHebrewSearch", "MenuBarOnBottom",
                                  "SurroundingGutter"};
  std::string manyBookmarks = "hex:";
  for (int i = 0; i < 600; ++i) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "%02x,00,", 1 + 2 * (i * 7 % 110));
    manyBookmarks += entry;
  }
  manyBookmarks += "00,00";
  const std::string forms[] = {
      "dword:00000000", "dword:00000001", "dword:00000007", "dword:0000000c", "dword:0000003c", "dword:0000003d",
      "dword:00000090", "dword:00000091", "dword:ffffff70", "dword:000005d0", "dword:000000e0", "dword:00000061",
      "dword:0000d7e5", "dword:0000d7e6", "dword:0000ffe3", "dword:0000ffff", "dword:00010005", "dword:7fffffff",
      "dword:80000000", "dword:ffffffff", "sz:\"\"", "sz:\"37\"", "sz:\"1a\"", "sz:\"4294967297\"",
      "sz:\"David CLM\"", "sz:\"" + std::string(40, 'x') + "\"", "hex:", "hex:41", "hex:41,00,42",
      "hex:05,00,07,00", "hex:05,00,01,00,05,00,00,00", "hex:dd,00,03,00,ff,ff,00,00", manyBookmarks,
      "hex(7):41,00,00,00", "hex(0):"};
  int written = 0;
  auto write = [&](const char* key, const char* name, size_t form) {
    std::string text = std::string("[Software\\Varnatek\\Lumora]\n\"Lesson\"=dword:00000007\n[") + key + "]\n\"" +
                       name + "\"=" + forms[form] + "\n";
    written += Write(folder / (std::string(name) + "-" + std::to_string(form)), text.data(), text.size());
  };
  for (const char* name : settings)
    for (size_t form = 0; form < std::size(forms); ++form) write("Software\\Varnatek\\Lumora", name, form);
  for (const char* name : switches)
    for (size_t form = 0; form < std::size(forms); ++form) write("Software\\Varnatek", name, form);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR BOOK_SOURCE [FIXTURE_DIR…]\n");
    return 2;
  }
  fs::path out = argv[1];
  for (const char* d : {"uncompress", "container", "book_source", "layout", "index_list", "search"})
    fs::create_directories(out / d);

  int written = 0;
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE + 1; ++n) {
    int id = n > LAST_ARTICLE ? 32767 : 1000 + n;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (found == nullptr) continue;
    const uint8_t* r = static_cast<const uint8_t*>(LoadResource(nullptr, found));
    DWORD size = SizeofResource(nullptr, found);
    if (size < CONTAINER_HEADER) continue;
    std::string name = std::to_string(id);
    written += Write(out / "container" / name, r, size);
    unsigned c = static_cast<unsigned>(r[6] << 8 | r[7]);
    if (CONTAINER_HEADER + c > size) continue;
    std::vector<uint8_t> seed = {r[8], r[9]};
    seed.insert(seed.end(), r + CONTAINER_HEADER, r + CONTAINER_HEADER + c);
    written += Write(out / "uncompress" / name, seed.data(), seed.size());
  }

  // Panes of both views' sizes, a few scroll positions and highlights, both faces.
  const uint8_t panes[][11] = {
      {0, 227, 0, 132, 0, 0, 0, 0, 0, 0, 0x00},    {0, 227, 0, 120, 0, 3, 0, 40, 0, 60, 0x21},
      {1, 224, 2, 88, 0, 1, 0, 12, 0, 30, 0x45},   {0, 40, 0, 60, 0, 9, 0, 100, 0, 90, 0x12},
  };
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
    BYTE* article = FetchStored(n, nullptr);
    if (article == nullptr) continue;
    const uint8_t* pane = panes[n % 4];
    std::vector<uint8_t> seed(pane, pane + 11);
    seed.insert(seed.end(), article, article + StoredLength(article));
    LocalFree(article);
    written += Write(out / "layout" / std::to_string(n), seed.data(), seed.size());
    // A piece of the article's own text as the pattern, with a wildcard of
    // each kind, searched from the start and from the middle.
    size_t d = seed.size() - 11, from = n % 2 ? 0 : d / 2;
    std::string piece;
    for (size_t k = d / 3; k < d && piece.size() < 6 && ByteAt(seed, 11 + k) != 0; ++k)
      piece += static_cast<char>(ByteAt(seed, 11 + k));
    if (piece.size() > 2) piece[1] = n % 3 == 0 ? '*' : '?';
    std::vector<uint8_t> search = {static_cast<uint8_t>(from >> 8), static_cast<uint8_t>(from),
                                   static_cast<uint8_t>(piece.size())};
    search.insert(search.end(), piece.begin(), piece.end());
    search.insert(search.end(), seed.begin() + 11, seed.end());
    written += Write(out / "search" / std::to_string(n), search.data(), search.size());
  }

  // index_list/: the stored index in the dialog's box and in narrow ones,
  // alone and behind a bookmark group, tapped, scrolled, resized.
  fs::create_directories(out / "index_list");
  if (BYTE* index = FetchStored(INDEX_NUMBER, nullptr)) {
    const std::vector<uint8_t> heads[] = {
        {0, 227, 1, 12, 0, 0, 0x00, 0, 4, 0, 100, 5, 1, 3, 5, 4, 100, 100, 0, 110, 40},
        {0, 240, 0, 200, 0, 0, 0x0B, 3, 3, 0, 110, 2, 2, 41, 0, 1, 255, 7, 9, 0, 5, 0, 0x01, 0x40},
        {0, 30, 0, 90, 2, 2, 0x31, 0, 3, 3, 10, 45, 0, 20, 2, 1, 2, 4},
        {255, 250, 0, 40, 0, 0, 0x19, 1, 2, 6, 0, 0, 7, 0xFE, 0xBF, 0xDB, 0},
    };
    for (size_t i = 0; i < std::size(heads); ++i) {
      std::vector<uint8_t> seed = heads[i];
      seed.insert(seed.end(), index, index + StoredLength(index));
      written += Write(out / "index_list" / ("stored" + std::to_string(i)), seed.data(), seed.size());
    }
    LocalFree(index);
  }
  // export/: some articles under each option, onto nothing, onto an old
  // document and text, and onto a document that ends without its brace.
  fs::create_directories(out / "export");
  const std::string oldDocuments[] = {"", "{\\rtf1\\ansi\\uc1 old\\u1488?\\par}\r\n", "{\\rtf1 open \r\n"};
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; n += 23) {
    BYTE* article = FetchStored(n, nullptr);
    if (article == nullptr) continue;
    const std::string& old = oldDocuments[n % 3];
    const char16_t oldText[] = u"old\r\n";
    std::vector<uint8_t> seed = {static_cast<uint8_t>(n % 8), 0, static_cast<uint8_t>(old.size())};
    seed.insert(seed.end(), old.begin(), old.end());
    seed.insert(seed.end(), {0, static_cast<uint8_t>(sizeof oldText)});
    seed.insert(seed.end(), reinterpret_cast<const uint8_t*>(oldText),
                reinterpret_cast<const uint8_t*>(oldText) + sizeof oldText);
    seed.insert(seed.end(), article, article + StoredLength(article));
    LocalFree(article);
    written += Write(out / "export" / std::to_string(n), seed.data(), seed.size());
  }

  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  // Pieces of the source from one "## " line to the next: small inputs that
  // hold every kind of line the parser meets.
  size_t start = 0;
  int piece = 0;
  while (start < text.size() && piece < 400) {
    size_t next = text.find("\n## ", start + 1);
    size_t end = next == std::string::npos ? text.size() : next + 1;
    written += Write(out / "book_source" / ("piece" + std::to_string(piece++)), text.data() + start, end - start);
    start = end;
  }
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      fs::path target = out / arg.substr(0, eq), from = arg.substr(eq + 1);
      fs::create_directories(target);
      std::vector<fs::path> files;
      if (fs::is_directory(from)) {
        for (const auto& entry : fs::directory_iterator(from))
          if (entry.is_regular_file()) files.push_back(entry.path());
      } else if (fs::is_regular_file(from)) {
        files.push_back(from);
      }
      for (const fs::path& f : files) {
        fs::copy_file(f, target / f.filename(), fs::copy_options::overwrite_existing);
        ++written;
      }
      continue;
    }
    if (!fs::is_directory(argv[i])) continue;
    for (const auto& entry : fs::directory_iterator(argv[i])) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), out / "book_source" / entry.path().filename(),
                                                 fs::copy_options::overwrite_existing);
    }
  }
  // menubar/: the app's menu-bar description and menu, and variations.
  fs::create_directories(out / "menubar");
  std::vector<uint8_t> appMenu, smallMenu;
  std::string error;
  EncodeMenuResource(AppMenu(), &appMenu, &error);
  EncodeMenuResource({{0, 1, u"&One\bF1", {}}, {MF_SEPARATOR, 0, u"", {}}}, &smallMenu, &error);
  MenuBarDescription badIndex = AppMenuBar();
  badIndex.buttons[1].popup = 2;
  const std::pair<MenuBarDescription, const std::vector<uint8_t>*> menuBars[] = {
      {AppMenuBar(), &appMenu}, {badIndex, &appMenu}, {MenuBarDescription{}, &smallMenu}};
  for (size_t i = 0; i < std::size(menuBars); ++i) {
    const auto& [description, menu] = menuBars[i];
    std::vector<uint8_t> bar = EncodeMenuBarDescription(description);
    std::vector<uint8_t> seed = {static_cast<uint8_t>(bar.size() >> 8), static_cast<uint8_t>(bar.size())};
    seed.insert(seed.end(), bar.begin(), bar.end());
    seed.insert(seed.end(), menu->begin(), menu->end());
    written += Write(out / "menubar" / ("seed" + std::to_string(i)), seed.data(), seed.size());
  }
  // dialog_template/: a dialog with no items, one with each kind of item.
  fs::create_directories(out / "dialog_template");
  DialogTemplate bare;
  bare.style = 0x90C80840;
  bare.exStyle = 0x80000000;
  bare.width = bare.height = 160;
  bare.caption = u"Choose Section";
  bare.pointSize = 8;
  bare.face = u"System";
  DialogTemplate full = bare;
  full.caption = u"Lumora";
  const uint16_t classes[] = {DIALOG_CLASS_STATIC, DIALOG_CLASS_EDIT, DIALOG_CLASS_BUTTON,
                              DIALOG_CLASS_LISTBOX, DIALOG_CLASS_SCROLLBAR, DIALOG_CLASS_NAMED};
  for (uint16_t c : classes) {
    DialogItem item;
    item.classNumber = c;
    item.className = c == DIALOG_CLASS_NAMED ? u"Custom" : u"";
    item.id = static_cast<uint16_t>(1000 + c);
    item.x = item.y = 7;
    item.width = 50;
    item.height = 10;
    item.text = u"Text";
    full.items.push_back(item);
  }
  full.items[0].text.clear();
  full.items[0].resourceId = 119;
  for (const DialogTemplate* d : {&bare, &full}) {
    std::vector<uint8_t> bytes;
    if (EncodeDialogTemplate(*d, &bytes, &error))
      written += Write(out / "dialog_template" / (d == &bare ? "bare" : "full"), bytes.data(), bytes.size());
  }
  // registry/: a file as the program writes it, every kind of value.
  fs::create_directories(out / "registry");
  const char kRegistry[] =
      "; registry\n[Software\\Varnatek]\n\"FullScreen\"=dword:00000001\n"
      "[Software\\Varnatek\\Lumora]\n\"Flags\"=dword:d1140040\n\"FontName\"=sz:\"David \\\"CLM\\\" \\u0001\"\n"
      "\"Bookmarks\"=hex:05,00,00,00,00,00,00,00\n\"Odd\"=hex(1):41,00,42\n[Odd ^005C key]\n";
  written += Write(out / "registry" / "file", kRegistry, sizeof kRegistry - 1);
  written += WriteSettingsSeeds(out / "settings");
  fs::create_directories(out / "instance");
  std::vector<instance::Request> requests = EachRequest(0x0123456789ABCDEF, 0x40000);
  for (size_t i = 0; i < requests.size(); ++i) {
    std::vector<uint8_t> bytes = instance::EncodeRequest(requests[i]);
    written += Write(out / "instance" / ("request" + std::to_string(i)), bytes.data(), bytes.size());
  }
  std::vector<uint8_t> reply = instance::EncodeReply(instance::Reply{instance::Answer::kResult, 1, 4119});
  written += Write(out / "instance" / "reply", reply.data(), reply.size());
  written += WriteMoreSeeds(out);
  std::printf("fuzz_seeds: %d seeds in %s\n", written, out.c_str());
  return written > 0 ? 0 : 1;
}
