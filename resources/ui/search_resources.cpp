/*
 * Builds the search dialog's template and its one-bit keyboard picture. LetterKeyboard inks the
 * grid and space bar from geometry alone. Once the face is found installed, it has DrawLetter
 * render each cell's letter in turn on a full-size scratch bitmap in a memory DC. Each letter's
 * dark pixels are copied into the picture at the same coordinates, so lines and letters end up in
 * one index array. The first failing letter stops the run, with its reason left in error.
 */
#include "resources/ui/search_resources.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "resources/ui/dialog_items.h"
#include "shell/resource_ids.h"
#include "shell/search_keyboard.h"

namespace ui {
namespace {

// Palette indices: LetterKeyboard's palette puts black at 0 and white at 1.
constexpr uint8_t kInk = 0, kPaper = 1;
constexpr int kGridBottom = KEYBOARD_LETTER_ROWS * KEYBOARD_CELL_HEIGHT;  // the line under the letters
constexpr int kGridRight = KEYBOARD_COLUMNS * KEYBOARD_CELL_WIDTH;      // the right border column

int FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The bounds are inclusive, so the closing line at kGridBottom and the border column at kGridRight
// are drawn too.
bool OnGrid(int x, int y) {
  bool letters = y <= kGridBottom && x <= kGridRight;
  bool row = y % KEYBOARD_CELL_HEIGHT == 0, column = x % KEYBOARD_CELL_WIDTH == 0;
  return letters && (row || column);
}

// The space bar's outline over its cell columns, down to the last row, and
// a small open bracket in its middle, the sign of a space.
bool OnSpaceBar(int x, int y) {
  int left = KEYBOARD_SPACE_FIRST_COLUMN * KEYBOARD_CELL_WIDTH;
  int right = (KEYBOARD_SPACE_LAST_COLUMN + 1) * KEYBOARD_CELL_WIDTH;
  int bottom = KEYBOARD_HEIGHT - 1;
  if (y < kGridBottom || x < left || x > right) return false;
  if (x == left || x == right || y == bottom) return true;
  // The bracket is 17 pixels wide, from middle - 8 to middle + 8. Its sides rise five rows, from
  // bottom - 6 to bottom - 10, leaving the top open.
  int middle = (left + right) / 2;
  bool bracketFloor = y == bottom - 6 && std::abs(x - middle) <= 8;
  bool bracketSides = std::abs(x - middle) == 8 && y >= bottom - 10 && y <= bottom - 6;
  return bracketFloor || bracketSides;
}

// Draws one letter alone, centred in its cell, and copies the ink of the
// cell's inside into the picture; false when the glyph does not stay clear
// of the cell's lines.
bool DrawLetter(HDC dc, int cell, IndexedBitmap* picture, std::string* error) {
  // Cells count from 1 and run right to left within a row. Cell 1 lands in column KEYBOARD_COLUMNS
  // - 1 of row 0 and cell KEYBOARD_COLUMNS in column 0; the next cell starts row 1 at the right
  // again.
  int row = (cell - 1) / KEYBOARD_COLUMNS;
  int column = (row + 1) * KEYBOARD_COLUMNS - cell;
  RECT all{0, 0, KEYBOARD_WIDTH, KEYBOARD_HEIGHT};
  // Clearing the whole scratch bitmap before each letter leaves only this letter's ink for the
  // scan below.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT inside{column * KEYBOARD_CELL_WIDTH + 1, row * KEYBOARD_CELL_HEIGHT + 1,
              (column + 1) * KEYBOARD_CELL_WIDTH, (row + 1) * KEYBOARD_CELL_HEIGHT};
  // Maps the letter's offset from 'a' onto consecutive code points from 0x05D0, so 'c' gives
  // 0x05D2.
  WCHAR letter[2] = {static_cast<WCHAR>(0x05D0 + KeyboardLetters[cell - 1] - 'a'), 0};
  RECT box = inside;
  // DT_NOCLIP lets a glyph that overflows its box be drawn in full, so the scan catches it instead
  // of the overflow being cut off.
  DrawTextW(dc, letter, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  int inked = 0;
  for (int y = 0; y < KEYBOARD_HEIGHT; ++y)
    for (int x = 0; x < KEYBOARD_WIDTH; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // Weighted brightness out of 255, with pixels under half counting as ink. For example,
      // RGB(100,100,100) is ink, while RGB(200,200,200), a light smoothing edge, is dropped.
      int luminance = (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
      if (luminance >= 128) continue;
      // Ink must leave a blank pixel beside each line. For lines at columns L and R, ink may fall
      // only from L + 2 to R - 2, and rows follow the same rule.
      bool clear = x > inside.left && x < inside.right - 1 && y > inside.top && y < inside.bottom - 1;
      if (!clear) {
        *error = "letter of cell " + std::to_string(cell) + " reaches its cell's lines";
        return false;
      }
      picture->indices[static_cast<size_t>(y) * KEYBOARD_WIDTH + x] = kInk;
      ++inked;
    }
  if (inked == 0) *error = "letter of cell " + std::to_string(cell) + " drew nothing";
  return inked != 0;
}

}  // namespace

DialogTemplate SearchDialog() {
  // The static control takes the bitmap's own size.
  DialogItem keyboard = Shown(DIALOG_CLASS_STATIC, SS_BITMAP, KEYBOARD_X, KEYBOARD_Y, 0, 0, 0xFFFF, u"");
  keyboard.resourceId = IDB_KEYBOARD;
  return {.style = WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT,
          .exStyle = WS_EX_CAPTIONOKBTN,
          .width = 126,
          .height = 131,
          .caption = u"Lumora",
          .pointSize = 8,
          .face = u"System",
          .items = {
              Shown(DIALOG_CLASS_STATIC, SS_CENTER | SS_NOPREFIX, 7, 7, 112, 8, 0xFFFF, u"Search"),
              Shown(DIALOG_CLASS_EDIT, ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 21, 112, 43,
                    IDC_SEARCH_EDIT, u""),
              keyboard,
          }};
}

bool LetterKeyboard(IndexedBitmap* picture, std::string* error) {
  picture->width = KEYBOARD_WIDTH;
  picture->height = KEYBOARD_HEIGHT;
  picture->bitsPixel = 1;
  picture->palette = {0x000000, 0xFFFFFF};
  picture->indices.assign(static_cast<size_t>(KEYBOARD_WIDTH) * KEYBOARD_HEIGHT, kPaper);
  for (int y = 0; y < KEYBOARD_HEIGHT; ++y)
    for (int x = 0; x < KEYBOARD_WIDTH; ++x)
      if (OnGrid(x, y) || OnSpaceBar(x, y)) picture->indices[static_cast<size_t>(y) * KEYBOARD_WIDTH + x] = kInk;

  HDC dc = CreateCompatibleDC(nullptr);
  bool found = false;
  // FaceFound returns 0, which ends the enumeration at the first family found.
  EnumFontFamiliesW(dc, KEYBOARD_FACE, FaceFound, reinterpret_cast<LPARAM>(&found));
  if (!found) {
    DeleteDC(dc);
    *error = "the letter keyboard's face \"David CLM\" is not installed (Debian package culmus)";
    return false;
  }
  LOGFONTW description{};
  description.lfHeight = -KEYBOARD_LETTER_HEIGHT;
  description.lfWeight = FW_NORMAL;
  std::u16string face = KEYBOARD_FACE;
  // Copies at most LF_FACESIZE - 1 units, and the zeroed description supplies the terminator.
  face.copy(description.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&description);
  HBITMAP scratch = CreateCompatibleBitmap(dc, KEYBOARD_WIDTH, KEYBOARD_HEIGHT);
  HGDIOBJ oldBitmap = SelectObject(dc, scratch);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  bool ok = true;
  for (int cell = 1; ok && cell <= KEYBOARD_CELLS; ++cell) ok = DrawLetter(dc, cell, picture, error);
  // GDI objects are deleted only after being selected out, so the originals are put back first.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(scratch);
  DeleteDC(dc);
  return ok;
}

}  // namespace ui
