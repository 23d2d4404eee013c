// lumora-ui: the reader's own interface resources (menu, menu-bar
// description, strings, toolbar strip, icon, logo, index icons, accelerators,
// About box, Choose Font), added to the compiled book's pack to make the
// program's pack.
//
//   lumora-ui --book BOOK.pack --pack OUT.pack --source OUT.cpp
//   lumora-ui --toolbar-png OUT.png     the toolbar strip, four times as large
//   lumora-ui --icons DIR               the program icon for the desktop's icon
//                                       theme: DIR/NxN/apps/lumora.png
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/controls/dialog_template.h"
#include "platform/menus.h"
#include "platform/menus/menu_resource.h"
#include "platform/gdi/png.h"
#include "platform/resource_pack.h"
#include "resources/ui/choose_section_template.h"
#include "resources/ui/dialog_items.h"
#include "resources/ui/font_dialog_template.h"
#include "resources/ui/pictures.h"
#include "resources/ui/search_resources.h"
#include "shell/resource_ids.h"
#include "tools/book/book_output.h"

namespace {

using ui::Shown;

// Resource type numbers as Win32 numbers them: RT_BITMAP 2, RT_ICON 3, RT_MENU 4, RT_DIALOG 5,
// RT_STRING 6, RT_ACCELERATOR 9, RT_RCDATA 10.
constexpr uint16_t kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kAccelerator = 9, kRcData = 10;
// The 16-bit form of -1, the id given to controls the code never addresses.
constexpr uint16_t kNoId = 0xFFFF;

// The shortcut texts after \b name the same keys that Accelerators binds. UiResources builds this
// tree twice, once to encode it and once for the menu-bar check.
std::vector<MenuTemplateItem> MainMenu() {
  const MenuTemplateItem sep{MF_SEPARATOR, 0, u"", {}};
  return {{MF_POPUP, 0, u"&Go",
           {{0, IDM_ABOUT, u"&About", {}},
            {0, IDM_CHECK_UPDATES, u"Check For &Updates", {}},
            sep,
            {0, IDM_FONT, u"F&ont\bCtrl+F", {}},
            {0, IDM_REVERSE, u"Re&verse", {}},
            sep,
            {0, IDM_INDEX, u"&Index\bCtrl+D", {}},
            {0, IDM_BOOKMARK, u"&Bookmark", {}},
            {0, IDM_PREVIOUS_ARTICLE, u"&Previous Article", {}},
            {0, IDM_NEXT_ARTICLE, u"&Next Article", {}},
            sep,
            {0, IDM_SEARCH, u"&Search\bAlt+F3", {}},
            {0, IDM_SEARCH_AGAIN, u"Search A&gain\bF3", {}},
            sep,
            {0, IDM_COPY, u"&Copy\bCtrl+C", {}},
            {0, IDM_APPEND, u"&Append to ClipBoard\bCtrl+E", {}},
            sep,
            {0, IDM_EXIT, u"E&xit\bCtrl+Q", {}}}},
          {MF_POPUP, 0, u"&Korvel",
           {{0, IDM_RATIO_1_4, u"1/&4 Screen", {}},
            {0, IDM_RATIO_1_3, u"1/&3 Screen", {}},
            {0, IDM_RATIO_1_2, u"1/&2 Screen", {}},
            {0, IDM_RATIO_2_3, u"2/3 Screen", {}},
            {0, IDM_RATIO_3_4, u"3/4 Screen", {}},
            {0, IDM_RATIO_NONE, u"&None", {}}}}};
}

MenuBarDescription MenuBar() {
  // TBSTYLE_AUTOSIZE sizes each button to its label; TBSTYLE_DROPDOWN marks it as opening a popup.
  const uint16_t dropDown = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
  MenuBarDescription d;
  d.menuId = IDR_MAIN_MENU;
  // One button per popup of MainMenu, in the same order, using the two string ids that UiResources
  // stores.
  d.buttons = {{kMenuBarNoImage, IDM_GO_MENU, TBSTATE_ENABLED, dropDown, IDS_GO, 0, 0},
               {kMenuBarNoImage, IDM_KORVEL_MENU, TBSTATE_ENABLED, dropDown, IDS_KORVEL, 0, 1}};
  return d;
}

std::vector<AcceleratorEntry> Accelerators() {
  // FVIRTKEY makes the key field a virtual-key code, in which letters are their uppercase ASCII
  // codes, hence 'F' rather than 'f'. F3 alone and Alt+F3 differ only by FALT.
  const uint16_t ctrl = FVIRTKEY | FCONTROL;
  return {{ctrl, 'F', IDM_FONT},
          {ctrl, 'D', IDM_INDEX},
          {FVIRTKEY | FALT, VK_F3, IDM_SEARCH},
          {FVIRTKEY, VK_F3, IDM_SEARCH_AGAIN},
          {ctrl, 'C', IDM_COPY},
          {ctrl, 'E', IDM_APPEND},
          {ctrl, 'Q', IDM_EXIT}};
}

// The About box, 130 by 85 dialog units. The name's static ends at x 88 (7 + 81), exactly where
// the logo begins.
DialogTemplate AboutBox() {
  // The static control takes the bitmap's own size.
  DialogItem logo = Shown(DIALOG_CLASS_STATIC, SS_BITMAP, 88, 7, 0, 0, kNoId, u"");
  logo.resourceId = IDB_LOGO;
  return {.style = WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT,
          .exStyle = WS_EX_CAPTIONOKBTN,
          .width = 130,
          .height = 85,
          .caption = u"Lumora",
          .pointSize = 8,
          .face = u"System",
          .items = {
              // Two lines: the name is wider than the room left of the logo.
              Shown(DIALOG_CLASS_STATIC, SS_LEFT | SS_NOPREFIX, 7, 7, 81, 16, kNoId, u"Tamrel (with Korvel) Lumora"),
              logo,
              Shown(DIALOG_CLASS_STATIC, SS_LEFT, 7, 24, 45, 8, kNoId, std::u16string(u"Version ") + PRODUCT_VERSION),
              Shown(DIALOG_CLASS_STATIC, SS_LEFT, 7, 41, 80, 8, kNoId, u"Text with commentary"),
              Shown(DIALOG_CLASS_BUTTON, BS_OWNERDRAW | WS_TABSTOP, 7, 58, 100, 8, IDC_VENDOR_LINK, VENDOR_SITE_URL),
          }};
}

// The search dialog and its letter keyboard.
template <class Add>
bool SearchResources(Add& add, std::vector<uint8_t>* b, std::string* error) {
  // Add is the lambda from UiResources, passed as a template parameter because a lambda's type has
  // no name. It copies b as b stands when called; each encoder's output is already there, since
  // arguments are evaluated before add's body runs.
  IndexedBitmap keyboard;
  if (!ui::LetterKeyboard(&keyboard, error)) {
    *error = "resource " + std::to_string(IDB_KEYBOARD) + ": " + *error;
    return false;
  }
  // && stops at the first failure, so the dialog is encoded only after the bitmap was stored.
  return add(kBitmap, IDB_KEYBOARD, EncodeBitmapResource(keyboard, b, error)) &&
         add(kDialog, IDD_SEARCH, EncodeDialogTemplate(ui::SearchDialog(), b, error));
}

// Each resource, encoded, or false with the reason.
bool UiResources(std::vector<PackResource>* out, std::string* error) {
  // One buffer shared by every encoder. add pushes a copy of it, so each stored resource keeps its
  // own bytes while b is reused.
  std::vector<uint8_t> b;
  auto add = [&](uint16_t type, uint16_t id, bool encoded) {
    if (!encoded) {
      *error = "resource " + std::to_string(id) + " of type " + std::to_string(type) + ": " + *error;
      return false;
    }
    out->push_back({type, id, b});
    return true;
  };
  if (!add(kMenu, IDR_MAIN_MENU, EncodeMenuResource(MainMenu(), &b, error))) return false;
  // The bar is checked against the same menu tree just encoded, before its description is stored.
  if (!CheckMenuBarAgainstMenu(MenuBar(), MainMenu(), error)) return false;
  // This encoder returns its bytes and takes no error place, so the matching add below passes
  // true. It shares IDR_MAIN_MENU with the menu under a different type.
  b = EncodeMenuBarDescription(MenuBar());
  bool ok = add(kRcData, IDR_MAIN_MENU, true) && add(kString, IDS_GO, EncodeStringResource(u"Go", &b, error)) &&
            add(kString, IDS_KORVEL, EncodeStringResource(u"Korvel", &b, error)) &&
            add(kBitmap, IDB_TOOLBAR, EncodeBitmapResource(ui::ToolbarStrip(), &b, error)) &&
            add(kIcon, IDI_PROGRAM, EncodeIconResource(ui::ProgramIcon(), &b, error)) &&
            add(kBitmap, IDB_LOGO, EncodeBitmapResource(ui::Logo(), &b, error)) &&
            add(kAccelerator, IDA_MAIN, EncodeAcceleratorTable(Accelerators(), &b, error)) &&
            add(kDialog, IDD_ABOUT, EncodeDialogTemplate(AboutBox(), &b, error)) &&
            add(kDialog, IDD_CHOOSE_FONT, EncodeDialogTemplate(ui::ChooseFontTemplate(), &b, error));
  // The three index icons take consecutive ids from IDB_INDEX_ICONS, in IndexIcon's order: plus
  // box, minus box, document. An earlier failure skips the loop.
  for (int i = 0; ok && i < 3; ++i)
    ok = add(kBitmap, static_cast<uint16_t>(IDB_INDEX_ICONS + i), EncodeBitmapResource(ui::IndexIcon(i), &b, error));
  ok = ok && add(kDialog, IDD_CHOOSE_SECTION, EncodeDialogTemplate(ui::ChooseSectionTemplate(), &b, error));
  // The keyboard, drawn last, is the only resource here that can fail for want of an installed
  // face.
  return ok && SearchResources(add, &b, error);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  // Reads the whole file. Reaching the end sets only eofbit, so bad() alone marks a read error.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) *error = "cannot read " + path;
  return !in.bad();
}

// Reads the book pack, lists its resources and appends the interface resources. The result is
// built into one pack, written both as a file and as C++ source embedding it.
bool WriteProgramPack(const std::string& bookPath, const std::string& packPath, const std::string& sourcePath,
                      std::string* error) {
  std::vector<uint8_t> book;
  PackView view;
  if (!ReadFile(bookPath, &book, error)) return false;
  if (!OpenResourcePack(book.data(), book.size(), &view, error)) {
    *error = bookPath + ": " + *error;
    return false;
  }
  std::vector<PackResource> resources = ListPackResources(view);
  std::vector<uint8_t> pack;
  // UiResources appends to the book's list, so the new pack holds the book's resources followed by
  // the interface's.
  if (!UiResources(&resources, error) || !BuildResourcePack(std::move(resources), &pack, error)) return false;
  return book::WriteOutputFiles({{packPath, std::string(pack.begin(), pack.end())},
                                 {sourcePath, book::EmbeddingSource(pack, "the program's resources")}},
                                error);
}

bool WriteToolbarPng(const std::string& path, std::string* error) {
  // Each strip pixel becomes a kScale square: pixel (2, 1) fills x 8 to 11 and y 4 to 7.
  constexpr int kScale = 4;
  IndexedBitmap strip = ui::ToolbarStrip();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(dc, strip.width * kScale, strip.height * kScale);
  HGDIOBJ old = SelectObject(dc, picture);
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x) {
      // Palette entries are 0xRRGGBB: 0x102030 gives RGB(0x10, 0x20, 0x30).
      uint32_t c = strip.palette[strip.indices[static_cast<size_t>(y) * strip.width + x]];
      HBRUSH brush = CreateSolidBrush(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
      RECT r{x * kScale, y * kScale, (x + 1) * kScale, (y + 1) * kScale};
      FillRect(dc, &r, brush);
      // One brush per pixel, deleted at once, so none outlive the loop.
      DeleteObject(brush);
    }
  // The DC's first bitmap is put back before the picture is saved and deleted.
  SelectObject(dc, old);
  bool ok = SavePng(picture, path, error);
  DeleteObject(picture);
  DeleteDC(dc);
  return ok;
}

// The sizes the desktops look for in the hicolor theme.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WriteIconPng(const IconImage& icon, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgba;
  for (uint32_t p : icon.pixels)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(p >> shift));
  png_image image;
  // libpng's simplified API needs the structure zeroed and its version set before writing.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.width);
  image.height = static_cast<png_uint_32>(icon.height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 lets libpng use width times four. On failure, image.message holds libpng's
  // reason.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    *error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

bool WriteIcons(const std::string& folder, std::string* error) {
  for (int size : kIconSizes) {
    // Each size gets its own folder: 48 gives 48x48/apps/lumora.png.
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(folder) / name / "apps";
    std::error_code failed;
    // The error_code form does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(dir, failed);
    if (failed) {
      *error = "cannot make " + dir.string() + ": " + failed.message();
      return false;
    }
    // Stops at the first failure; sizes already written stay on disk.
    if (!WriteIconPng(ui::ProgramIconAt(size), (dir / "lumora.png").string(), error)) return false;
  }
  return true;
}

constexpr const char kUsage[] =
    "usage: lumora-ui --book BOOK.pack --pack OUT.pack --source OUT.cpp\n"
    "       lumora-ui --toolbar-png OUT.png\n"
    "       lumora-ui --icons DIR\n";

}  // namespace

int main(int argc, char** argv) {
  std::string book, pack, source, png, icons;
  // After the program name, arguments come in option-value pairs, so an even argc means a value is
  // missing.
  bool bad = argc % 2 == 0;
  for (int i = 1; !bad && i + 1 < argc; i += 2) {
    std::string option = argv[i];
    // A repeated option keeps its last value, and an empty value counts as the option being
    // absent.
    if (option == "--book") book = argv[i + 1];
    else if (option == "--pack") pack = argv[i + 1];
    else if (option == "--source") source = argv[i + 1];
    else if (option == "--toolbar-png") png = argv[i + 1];
    else if (option == "--icons") icons = argv[i + 1];
    else bad = true;
  }
  // Exactly one mode must be chosen. Building needs book, pack and source and nothing else; each
  // other mode needs its single option alone. For example, --icons out gives argc 3 and selects
  // theme.
  bool build = !book.empty() && !pack.empty() && !source.empty() && png.empty() && icons.empty();
  bool picture = !png.empty() && book.empty() && pack.empty() && source.empty() && icons.empty();
  bool theme = !icons.empty() && book.empty() && pack.empty() && source.empty() && png.empty();
  if (bad || (!build && !picture && !theme)) {
    std::fputs(kUsage, stderr);
    // Exit codes are 2 for usage, 1 for a failed run and 0 for success.
    return 2;
  }
  std::string error;
  bool done = build ? WriteProgramPack(book, pack, source, &error)
              : picture ? WriteToolbarPng(png, &error)
                        : WriteIcons(icons, &error);
  if (!done) {
    std::fprintf(stderr, "lumora-ui: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
