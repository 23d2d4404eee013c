// The Choose Font dialog: the device's faces, a fixed list of sizes, the
// letter base, and a preview of the 27 letters in the chosen face and size.
// It edits the FontSpec it is given, and only on OK; its caller applies the
// choice to the views.
#include <cstring>

#include "shell/resource_ids.h"
#include "shell/shell_state.h"

// State shared by the dialog's functions for one opening: the linked face records, the next free
// record of the current block, the preview font, the description being built and the FontSpec
// being edited. FreeFaceList zeroes all of it.
FontDialogState FontDialog;

namespace {

// Face records are allocated this many at a time, in one block.
const int kFaceBlock = 25;
// The sizes offered. A stored size missing from the list is added to it only when it is below the
// first size, which takes in negative heights.
const LONG kSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};
// "%d" of any LONG, with its zero.
const int kNumberText = 12;

void FormatNumber(LONG value, WCHAR* out) {
  WCHAR digits[kNumberText];
  int n = 0;
  // Negating in unsigned arithmetic gives the magnitude even of the most negative LONG, which has
  // no positive counterpart in LONG.
  unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    // Digits are gathered least significant first and written out reversed: -305 gathers 5, 0, 3
    // and gives "-305".
    digits[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int k = 0;
  if (value < 0) out[k++] = u'-';
  while (n > 0) out[k++] = digits[--n];
  out[k] = 0;
}

// A size as the list shows it: its digits, with the sign of a character
// height kept, so that a stored negative size survives the dialog.
LONG ParseNumber(const WCHAR* text) {
  bool negative = *text == u'-';
  if (negative) ++text;
  LONG value = 0;
  for (; *text != 0; ++text)
    if (*text >= u'0' && *text <= u'9' && value < 100000000) value = value * 10 + (*text - u'0');
  return negative ? -value : value;
}

// A base with no button gives 0, and then no radio button is checked.
int BaseButton(LONG base) {
  switch (base) {
    case 97: return IDC_BASE_97;
    case 224: return IDC_BASE_224;
    case DEFAULT_LETTER_BASE: return IDC_BASE_5D0;
    default: return 0;
  }
}

void DeletePreviewFont() {
  if (FontDialog.previewFont != nullptr) DeleteObject(FontDialog.previewFont);
  FontDialog.previewFont = nullptr;
}

// The size list's selection, when it has one.
bool SelectedSize(HWND dialog, LONG* size) {
  HWND sizes = GetDlgItem(dialog, IDC_FONT_SIZES);
  LRESULT at = SendMessageW(sizes, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL is negative when nothing is selected; *size is then left untouched.
  if (at < 0) return false;
  LRESULT length = SendMessageW(sizes, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
  // Text that would not fit the buffer with its terminator is refused.
  if (length < 0 || length >= kNumberText) return false;
  WCHAR text[kNumberText] = {};
  SendMessageW(sizes, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  *size = ParseNumber(text);
  return true;
}

void FillSizeList(HWND dialog, LONG size) {
  HWND sizes = GetDlgItem(dialog, IDC_FONT_SIZES);
  WCHAR text[kNumberText];
  SendMessageW(sizes, LB_RESETCONTENT, 0, 0);
  if (size != 0 && size < kSizes[0]) {
    FormatNumber(size, text);
    SendMessageW(sizes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  for (LONG listed : kSizes) {
    FormatNumber(listed, text);
    SendMessageW(sizes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  if (size != 0) {
    FormatNumber(size, text);
    // LB_SELECTSTRING from -1 searches the whole list for an item that begins with the text.
    SendMessageW(sizes, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  }
}

void FillFaceList(HWND dialog, const WCHAR* face) {
  HWND faces = GetDlgItem(dialog, IDC_FONT_FACES);
  SendMessageW(faces, LB_RESETCONTENT, 0, 0);
  for (const FaceRecord* r = FontDialog.faces; r != nullptr; r = r->next)
    SendMessageW(faces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->faceName));
  SendMessageW(faces, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
}

const FaceRecord* FindFaceRecord(const WCHAR* name) {
  for (const FaceRecord* r = FontDialog.faces; r != nullptr; r = r->next)
    if (std::memcmp(r->faceName, name, sizeof r->faceName) == 0) return r;
  return nullptr;
}

void LayOut(HWND dialog, int w, int h) {
  // Leaves a margin of 7 on each side, gives the faces two-thirds of the width and the preview the
  // lowest third. With w 240 and h 300: W 226, H 286, c 150, r 190, so the faces are 143 by 183 at
  // (7,7), the sizes 76 by 131 at (157,59), the preview 226 by 96 at (7,190), and the base buttons
  // sit at y 7, 24 and 41.
  int W = w - 14, H = h - 14;
  int c = 2 * W / 3, r = 2 * H / 3;
  struct Place {
    int id, x, y, width, height;
  } places[] = {
      {IDC_FONT_FACES, 7, 7, c - 7, r - 7},     {IDC_FONT_SIZES, c + 7, 59, W - c, r - 59},
      {IDC_FONT_PREVIEW, 7, r, W, H - r},       {IDC_BASE_97, c + 7, 7, W - c, 10},
      {IDC_BASE_224, c + 7, 24, W - c, 10},     {IDC_BASE_5D0, c + 7, 41, W - c, 10},
  };
  for (const Place& p : places)
    if (HWND control = GetDlgItem(dialog, p.id)) MoveWindow(control, p.x, p.y, p.width, p.height, TRUE);
}

}  // namespace

void ResetFaceList() {
  FreeFaceList();
  // FreeFaceList zeroes faceTail with everything else, so it is pointed back at the head of the
  // list for appending.
  FontDialog.faceTail = &FontDialog.faces;
}

void FreeFaceList() {
  DeletePreviewFont();
  // A block's records lie in the list one after another, so a block can go
  // once the walk has left it.
  FaceRecord* block = nullptr;
  // Each next pointer is read before the block holding it can be freed. A block is freed on
  // reaching the first record of the following block, and the last block is freed after the walk.
  for (FaceRecord* r = FontDialog.faces; r != nullptr;) {
    FaceRecord* next = r->next;
    if (r->firstOfBlock) {
      LocalFree(block);
      block = r;
    }
    r = next;
  }
  LocalFree(block);
  // Zeroing the whole state also drops fontSpec and faceTail.
  std::memset(&FontDialog, 0, sizeof FontDialog);
}

// The enumeration callback. Returning 1 goes on to the next face; 0 stops the enumeration, so a
// failed allocation ends it with the faces gathered so far.
int AddFaceRecord(const LOGFONTW* face, const TEXTMETRICW* metrics, DWORD, LPARAM) {
  if (face == nullptr || metrics == nullptr) return 1;
  if (FontDialog.recordsLeft == 0) {
    // LPTR zero-fills the block, so every name ends with a zero and the last record's next is
    // null.
    auto* block = static_cast<FaceRecord*>(LocalAlloc(LPTR, kFaceBlock * sizeof(FaceRecord)));
    if (block == nullptr) return 0;
    block->firstOfBlock = 1;
    FontDialog.nextRecord = block;
    FontDialog.recordsLeft = kFaceBlock;
  }
  FaceRecord* r = FontDialog.nextRecord++;
  --FontDialog.recordsLeft;
  // At most LF_FACESIZE - 1 units are copied, which leaves the final zero in place.
  for (int k = 0; k < LF_FACESIZE - 1 && face->lfFaceName[k] != 0; ++k) r->faceName[k] = face->lfFaceName[k];
  r->charSet = metrics->tmCharSet;
  // faceTail is null after FreeFaceList's memset and falls back to the head of the list.
  if (FontDialog.faceTail == nullptr) FontDialog.faceTail = &FontDialog.faces;
  *FontDialog.faceTail = r;
  FontDialog.faceTail = &r->next;
  return 1;
}

void SetPreviewLetters(HWND dialog, LONG base) {
  // Any stored base, however large, wraps to the 16-bit units it names.
  WCHAR letters[28];
  // 27 code units counting down from base + 26 to base; the casts wrap any base modulo 65536.
  for (int k = 0; k < 27; ++k) letters[k] = static_cast<WCHAR>(static_cast<unsigned long>(base) + 26u - k);
  letters[27] = 0;
  SetDlgItemTextW(dialog, IDC_FONT_PREVIEW, letters);
}

void InitFontDialog(HWND dialog, struct FontSpec* fontSpec) {
  HWND parent = GetParent(dialog);
  // The parent's device context is used only to enumerate the faces, and is released once they are
  // gathered.
  HDC surface = GetDC(parent);
  InitDialogShell(dialog, DIALOG_SHELL_FLAGS);
  ResetFaceList();
  FontDialog.fontSpec = fontSpec;
  // A spec with no base gets the default before the preview and the radio buttons are set from it.
  if (fontSpec->letterBase == 0) fontSpec->letterBase = DEFAULT_LETTER_BASE;
  SetPreviewLetters(dialog, fontSpec->letterBase);
  if (int button = BaseButton(fontSpec->letterBase)) CheckRadioButton(dialog, IDC_BASE_97, IDC_BASE_5D0, button);
  // ResetFaceList has just emptied the list, so the faces are enumerated again at each opening.
  if (FontDialog.faces == nullptr) EnumFontFamiliesW(surface, nullptr, AddFaceRecord, 0);
  if (surface != nullptr) ReleaseDC(parent, surface);
  FillFaceList(dialog, fontSpec->faceName);
  FillSizeList(dialog, fontSpec->size);
  SetFocus(GetDlgItem(dialog, IDC_FONT_FACES));
}

void UpdateFontChoice(HWND dialog, int mode) {
  LOGFONTW& description = FontDialog.description;
  HWND faces = GetDlgItem(dialog, IDC_FONT_FACES);
  LRESULT at = SendMessageW(faces, LB_GETCURSEL, 0, 0);
  LRESULT length = SendMessageW(faces, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
  // The selected name is read only when one is selected and it fits lfFaceName with its
  // terminator, and the array is zeroed first for FindFaceRecord's whole-array compare.
  if (at >= 0 && length >= 0 && length < LF_FACESIZE) {
    std::memset(description.lfFaceName, 0, sizeof description.lfFaceName);
    SendMessageW(faces, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(description.lfFaceName));
  }
  // With no size selected, lfHeight keeps the value it had before.
  SelectedSize(dialog, &description.lfHeight);

  if (mode == FONT_LIST_CHANGED && description.lfFaceName[0] != 0) {
    const FaceRecord* r = FindFaceRecord(description.lfFaceName);
    // Picking a face of the Hebrew character set checks the default base and shows its letters,
    // unless that base was already checked.
    if (r != nullptr && r->charSet == HEBREW_CHARSET && IsDlgButtonChecked(dialog, IDC_BASE_5D0) != BST_CHECKED) {
      CheckDlgButton(dialog, IDC_BASE_224, BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_BASE_97, BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_BASE_5D0, BST_CHECKED);
      SetPreviewLetters(dialog, DEFAULT_LETTER_BASE);
    }
  }

  if (mode == FONT_APPLY) {
    DeletePreviewFont();
    struct FontSpec* fontSpec = FontDialog.fontSpec;
    if (fontSpec == nullptr) return;
    // Only what was chosen overwrites the spec: a nonzero height, a checked base and a non-empty
    // face name.
    if (description.lfHeight != 0) fontSpec->size = description.lfHeight;
    if (IsDlgButtonChecked(dialog, IDC_BASE_224) == BST_CHECKED)
      fontSpec->letterBase = 224;
    else if (IsDlgButtonChecked(dialog, IDC_BASE_97) == BST_CHECKED)
      fontSpec->letterBase = 97;
    else if (IsDlgButtonChecked(dialog, IDC_BASE_5D0) == BST_CHECKED)
      fontSpec->letterBase = DEFAULT_LETTER_BASE;
    if (description.lfFaceName[0] != 0) std::memcpy(fontSpec->faceName, description.lfFaceName, sizeof fontSpec->faceName);
    return;
  }

  // The new font goes on the preview before the old one is deleted, so the
  // edit never holds a dead font; a size no font can have leaves the
  // preview in the dialog's own font.
  LOGFONTW asked{};
  // Only the height and face are asked for; every other LOGFONTW field stays zero.
  asked.lfHeight = description.lfHeight;
  std::memcpy(asked.lfFaceName, description.lfFaceName, sizeof asked.lfFaceName);
  HFONT previous = FontDialog.previewFont;
  FontDialog.previewFont = CreateFontIndirectW(&asked);
  HFONT shown = FontDialog.previewFont != nullptr
                    ? FontDialog.previewFont
                    : reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  SendDlgItemMessageW(dialog, IDC_FONT_PREVIEW, WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
  if (previous != nullptr) DeleteObject(previous);
}

BOOL FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFontDialog(dialog, reinterpret_cast<struct FontSpec*>(lParam));
      // FALSE, because InitFontDialog has already set the focus on the face list.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The choice is written back before FreeFaceList zeroes the fontSpec pointer it needs.
          UpdateFontChoice(dialog, FONT_APPLY);
          FreeFaceList();
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          FreeFaceList();
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_FONT_FACES:
        case IDC_FONT_SIZES:
          UpdateFontChoice(dialog, FONT_LIST_CHANGED);
          return FALSE;
        case IDC_BASE_97:
        case IDC_BASE_224:
        case IDC_BASE_5D0: {
          // The preview shows the letters of the button just clicked.
          LONG base = LOWORD(wParam) == IDC_BASE_97 ? 97 : LOWORD(wParam) == IDC_BASE_224 ? 224 : DEFAULT_LETTER_BASE;
          SetPreviewLetters(dialog, base);
          UpdateFontChoice(dialog, FONT_BASE_CHANGED);
          return FALSE;
        }
        default:
          return FALSE;
      }
    case WM_SIZE:
      LayOut(dialog, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_ACTIVATE:
      // Hides the taskbar each time the dialog becomes active.
      if (LOWORD(wParam) == WA_ACTIVE && TaskbarWindow != nullptr) ShowWindow(TaskbarWindow, SW_HIDE);
      return FALSE;
    case WM_DESTROY:
      // The dialog may end without OK or Cancel (its owner went): nothing
      // of it may outlive it.
      FreeFaceList();
      return TRUE;
    default:
      return FALSE;
  }
}

int RunFontDialog(HWND owner, struct FontSpec* fontSpec) {
  HRSRC found = FindResourceW(ProgramInstance, MAKEINTRESOURCEW(IDD_CHOOSE_FONT), RT_DIALOG);
  const void* bytes = found != nullptr ? LockResource(LoadResource(ProgramInstance, found)) : nullptr;
  // Returns -1 when the dialog template can't be loaded; OnCommand acts only on IDOK.
  if (bytes == nullptr) return -1;
  // lParam carries the FontSpec through to WM_INITDIALOG.
  return DialogBoxIndirectParamW(ProgramInstance, static_cast<const DLGTEMPLATE*>(bytes), owner, FontDialogProc,
                                 reinterpret_cast<LPARAM>(fontSpec));
}
