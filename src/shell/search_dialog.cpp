// The search dialog: an edit field for the search string and, below it, a
// picture of the Hebrew letters and a space bar for a device without a
// Hebrew input method. Right-to-left text is stored in display order and the
// search compares in that order, so the edit text is built in it: after each
// letter, tapped or typed, the caret moves back in front of it, and the next
// letter lands to its left. OK stores the string and searches at once; the
// dialog stays open when nothing was found.
#include <cstring>

#include "content/numbers.h"
#include "shell/resource_ids.h"
#include "shell/search_keyboard.h"
#include "shell/shell_state.h"
#include "view/letters.h"

namespace {

// For the life of the dialog.
HFONT EditFont;
int UnitX = 4, UnitY = 8;
LONG_PTR EditProcBefore;
bool ShowedHit;

const int kEditCapacity = SEARCH_STRING_SIZE;  // 33 characters and a zero

// What was typed from a keyboard, in reading order, and where it stands in
// the edit in the order the book stores such text: reversed, each bracket
// turned, each number (digits, and a single mark between two of them) the
// right way round. So a word typed as it reads finds that word, marks and
// numbers included. The typing goes on only while the caret is in front of
// it and the edit still holds it as the typing left it.
struct TypedRun {
  int start = -1;                    // its first unit in the edit
  int length = 0;                    // its units there
  BYTE typed[kEditCapacity] = {};    // as the book stores each character, in reading order
  int count = 0;
  WCHAR shown[kEditCapacity] = {};   // what the edit holds from start
  int textLength = -1;               // of the whole edit
};
TypedRun Run;

HWND Edit(HWND dialog) { return GetDlgItem(dialog, IDC_SEARCH_EDIT); }

DWORD SelectionStart(HWND edit) {
  DWORD start = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return start;
}

DWORD SelectionEnd(HWND edit) {
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  return end;
}

// The cell whose letter a typed unit is: the Hebrew letters, and the units
// the letter base shows as them; a space is the space bar. -1 otherwise.
int CellOfTyped(WPARAM unit) {
  if (unit == u' ') return 0;
  int letter = -1;
  LONG base = FontSpec.letterBase;
  if (unit >= 0x05D0 && unit <= 0x05EA) letter = static_cast<int>(unit) - 0x05D0;
  else if (base != 97 && static_cast<LONG>(unit) >= base && static_cast<LONG>(unit) <= base + 26)
    letter = static_cast<int>(unit - base);
  if (letter < 0) return -1;
  for (int k = 0; k < KEYBOARD_CELLS; ++k)
    if (KeyboardLetters[k] == 'a' + letter) return k + 1;
  return -1;
}

// A typed unit as the book stores that character: a letter (or a unit the
// letter base shows as one) its letter code, maqaf, sof pasuq, geresh and
// gershayim what the book puts for them, '{' the book's code for it, a space
// or other printable ASCII itself. 0 for a point or cantillation mark, which
// the book drops; -1 for what the book cannot hold (lowercase Latin is its
// letters, '~' its '{').
int StoredOfTyped(WPARAM typed) {
  int cell = CellOfTyped(typed);
  if (cell >= 0) return cell == 0 ? ' ' : KeyboardLetters[cell - 1];
  bool bytesAsTheyAre = FontSpec.letterBase == 97;  // 'a' to '{' shown as themselves
  switch (typed) {
    case 0x05BE: return ' ';   // maqaf
    case 0x05C3: return ':';   // sof pasuq
    case 0x05F3: return '\'';  // geresh
    case 0x05F4: return '"';   // gershayim
    case u'~': return bytesAsTheyAre ? '~' : -1;
    default: break;
  }
  if (typed >= 0x0591 && typed <= 0x05C7) return 0;
  if (typed >= 'a' && typed <= '{') return bytesAsTheyAre ? static_cast<int>(typed) : typed == '{' ? '~' : -1;
  if (typed >= 0x20 && typed < 0x7F) return static_cast<int>(typed);
  return -1;
}

// The stored byte with a bracket turned to face the other way.
BYTE Turned(BYTE b) {
  switch (b) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '~': return '}';
    case '}': return '~';
    default: return b;
  }
}

// A stored byte as the edit shows it, and an edit unit as the search string
// takes it (EditTextToSearchString).
WCHAR EditUnitOf(BYTE b) {
  if (b >= 'a' && b <= '{') return static_cast<WCHAR>(FontSpec.letterBase + b - 97);
  if (b == '~') return FontSpec.letterBase == 97 ? WCHAR{u'~'} : WCHAR{u'{'};
  return static_cast<WCHAR>(b);
}

BYTE StoredOfEditUnit(WCHAR unit) {
  LONG base = FontSpec.letterBase;
  if (static_cast<LONG>(unit) >= base && static_cast<LONG>(unit) <= base + 26)
    return static_cast<BYTE>(unit - base + 97);
  if (unit == u'{') return '~';  // how the book stores '{', which letters show as
  return static_cast<BYTE>(unit & 0xFF);
}

bool RunIsWhereTypingLeftIt(HWND edit) {
  if (Run.start < 0 || SelectionStart(edit) != static_cast<DWORD>(Run.start) ||
      SelectionEnd(edit) != static_cast<DWORD>(Run.start) || GetWindowTextLengthW(edit) != Run.textLength)
    return false;
  WCHAR text[kEditCapacity + 1];
  int n = GetWindowTextW(edit, text, kEditCapacity + 1);
  return Run.start + Run.length <= n && std::memcmp(text + Run.start, Run.shown, Run.length * sizeof(WCHAR)) == 0;
}

// Characters typed into the edit from a keyboard or the input panel.
LRESULT TypedIntoEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC before = reinterpret_cast<WNDPROC>(EditProcBefore);
  if (message != WM_CHAR) return CallWindowProcW(before, edit, message, wParam, lParam);
  if (wParam < 0x20 || wParam == 0x7F) {
    Run = TypedRun{};
    return CallWindowProcW(before, edit, message, wParam, lParam);
  }
  int stored = StoredOfTyped(wParam);
  if (stored <= 0) return 0;  // dropped as the book drops it, or not in the book at all
  if (!RunIsWhereTypingLeftIt(edit)) {
    // New typing replaces the selection.
    Run = TypedRun{};
    Run.start = static_cast<int>(SelectionStart(edit));
    Run.length = static_cast<int>(SelectionEnd(edit)) - Run.start;
  }
  // A full edit takes nothing, and its caret stays.
  int textLength = GetWindowTextLengthW(edit) - Run.length + Run.count + 1;
  if (Run.count >= kEditCapacity - 1 || textLength > SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)) return 0;
  Run.typed[Run.count++] = static_cast<BYTE>(stored);
  BYTE bytes[kEditCapacity];
  for (int i = 0; i < Run.count; ++i) bytes[i] = Turned(Run.typed[Run.count - 1 - i]);
  TurnNumbersAround(bytes, bytes + Run.count);
  WCHAR shown[kEditCapacity];
  for (int i = 0; i < Run.count; ++i) {
    shown[i] = EditUnitOf(bytes[i]);
    // With an unusual letter base a turned bracket may show as a letter,
    // which the search would read back as one: such a character is not taken.
    if (StoredOfEditUnit(shown[i]) != bytes[i]) {
      --Run.count;
      return 0;
    }
  }
  shown[Run.count] = 0;
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(Run.start), Run.start + Run.length);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(shown));
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(Run.start), Run.start);
  std::memcpy(Run.shown, shown, sizeof shown);
  Run.length = Run.count;
  Run.textLength = GetWindowTextLengthW(edit);
  return 0;
}

BOOL InitSearchDialog(HWND dialog) {
  HWND edit = Edit(dialog);
  // The stored order as it is, whatever Reverse says: confirming the text
  // unchanged must give back the same search string.
  int length = 0;
  while (length < SEARCH_STRING_SIZE - 1 && SearchString[length] != 0) ++length;
  if (WCHAR* shown = MapRun(reinterpret_cast<const BYTE*>(SearchString), nullptr, length, false, nullptr)) {
    // The book's '{' shows as '{' always, which with the letter base 97 is
    // the last letter: it goes in as the '~' it is stored as.
    for (int i = 0; i < length; ++i)
      if (SearchString[i] == '~') shown[i] = EditUnitOf('~');
    SetWindowTextW(edit, shown);
    LocalFree(shown);
  }
  LONG units = GetDialogBaseUnits();
  UnitX = LOWORD(units);
  UnitY = HIWORD(units);

  const struct FontSpec& fontSpec = MainView != nullptr ? MainView->fontSpec : FontSpec;
  LOGFONTW description;
  std::memset(&description, 0, sizeof description);
  description.lfHeight = fontSpec.size;
  std::memcpy(description.lfFaceName, fontSpec.faceName, sizeof description.lfFaceName);
  description.lfFaceName[LF_FACESIZE - 1] = 0;
  EditFont = CreateFontIndirectW(&description);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(EditFont), TRUE);
  SendMessageW(edit, EM_LIMITTEXT, kEditCapacity - 1, 0);

  Run = TypedRun{};
  EditProcBefore = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TypedIntoEdit));
  return TRUE;
}

void CloseSearchDialog(HWND dialog, int id) {
  EndDialog(dialog, id);
  SHSipPreference(MainWindow, SIP_FORCEDOWN);
  SipShowIM(SIPF_OFF);
  SHFullScreen(MainWindow, SHFS_HIDESIPBUTTON);
}

void ConfirmSearch(HWND dialog) {
  WCHAR text[kEditCapacity];
  std::memset(text, 0, sizeof text);
  GetDlgItemTextW(dialog, IDC_SEARCH_EDIT, text, kEditCapacity);
  EditTextToSearchString(text);
  if (SearchString[0] != 0) {
    if (SearchAgain(dialog) == 0) {
      // "Not Found!" was shown: the text stays, ready to be typed over.
      SendDlgItemMessageW(dialog, IDC_SEARCH_EDIT, EM_SETSEL, 0, -1);
      return;
    }
    ShowedHit = true;
  }
  CloseSearchDialog(dialog, IDOK);
}

void OnActivate(WPARAM wParam) {
  WORD how = LOWORD(wParam);
  if (how == WA_INACTIVE) return;
  if (AllowSipInHebrewSearch) SHFullScreen(MainWindow, SHFS_SHOWSIPBUTTON);
  if (how == WA_ACTIVE && TaskbarWindow != nullptr) ShowWindow(TaskbarWindow, SW_HIDE);
}

}  // namespace

void OpenSearchDialog(HWND owner) {
  ShowedHit = false;
  DialogBoxParamW(ProgramInstance, MAKEINTRESOURCEW(IDD_SEARCH), owner, SearchDialogProc, 0);
  if (!ShowedHit) return;
  // Where the dialog was, the panes have been painted again and the title
  // box with them: it goes back over them.
  UpdateWindow(MainWindow);
  DrawTitleBox(ActiveView != nullptr ? ActiveView : MainView);
}

BOOL SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitSearchDialog(dialog);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ConfirmSearch(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        CloseSearchDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_ACTIVATE:
      OnActivate(wParam);
      return FALSE;
    case WM_DESTROY:
      if (EditFont != nullptr) DeleteObject(EditFont);
      EditFont = nullptr;
      Run = TypedRun{};
      return FALSE;
    case WM_LBUTTONDOWN:
      return KeyboardHitTest(dialog, LOWORD(lParam), HIWORD(lParam));
    default:
      return FALSE;
  }
}

int KeyboardHitTest(HWND dialog, int x, int y) {
  int x0 = UnitX * KEYBOARD_X / 4, y0 = UnitY * KEYBOARD_Y / 8;
  int cell = KeyboardCellAt(x - x0, y - y0);
  if (cell < 0) return 1;
  PressKey(dialog, cell);
  return 0;
}

void PressKey(HWND dialog, int cell) {
  HWND edit = Edit(dialog);
  if (edit == nullptr || cell < 0 || cell > KEYBOARD_CELLS) return;
  WCHAR unit[2] = {cell == 0 ? WCHAR{u' '} : EditUnitOf(static_cast<BYTE>(KeyboardLetters[cell - 1])), 0};
  DWORD before = SelectionStart(edit);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(unit));
  DWORD after = SelectionStart(edit);
  // At the limit nothing went in, and the caret stays where it was.
  if (after > before) SendMessageW(edit, EM_SETSEL, after - 1, static_cast<LPARAM>(after - 1));
}

void EditTextToSearchString(const WCHAR* editText) {
  int n = 0;
  for (const WCHAR* unit = editText; unit != nullptr && *unit != 0 && n < SEARCH_STRING_SIZE - 1; ++unit) {
    if (*unit == u' ' && unit[1] == u' ') continue;
    SearchString[n++] = static_cast<char>(StoredOfEditUnit(*unit));
  }
  SearchString[n] = 0;
}
