// The Choose Section dialog: the index list over the stored index with the
// bookmark group in front, scrolled by keys and its scroll bar, ended by a
// tap on a side (that side), Done or OK (the current side) or Cancel (0).
#include <cstring>

#include "content/stored.h"
#include "index/bookmark_group.h"
#include "index/index_list.h"
#include "shell/resource_ids.h"
#include "shell/shell_state.h"

SectionDialogState SectionDialog;

namespace {

constexpr int kInitialLines = 100;

// The scroll bar's request as a number of lines.
int ScrollDelta(const IndexList* list, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      return -1;
    case SB_LINEDOWN:
    case SB_BOTTOM:
      return 1;
    case SB_PAGEUP:
      return -list->pageLines;
    case SB_PAGEDOWN:
      return list->pageLines;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      return static_cast<short>(HIWORD(wParam)) - list->topLine;
    case SB_TOP:
      return -list->topLine;
    default:
      return 0;
  }
}

void OnInitDialog(HWND dialog) {
  SectionDialogState& s = SectionDialog;
  s.dialog = dialog;
  s.surface = GetDC(dialog);
  GetClientRect(dialog, &s.box);
  s.box.right -= GetSystemMetrics(SM_CXVSCROLL);
  OpenIndexList();
  if (s.list == nullptr) {
    // No surface to draw on: there is nothing to choose from.
    s.result = 0;
    EndDialog(dialog, IDCANCEL);
    return;
  }
  InitDialogShell(dialog, DIALOG_SHELL_FLAGS);
}

void OnSize(LPARAM lParam) {
  SectionDialogState& s = SectionDialog;
  if (s.list == nullptr) return;
  GetClientRect(s.dialog, &s.box);
  WORD* saved = SaveIndexExpansion(s.list);
  s.box.right -= GetSystemMetrics(SM_CXVSCROLL);
  ResizeIndexList(s.list, LOWORD(lParam), HIWORD(lParam));
  RestoreIndexExpansion(s.list, saved);
  LocalFree(saved);
  if (s.list->maxTopLine == 0) s.list->topLine = 0;
  PaintIndex(s.list, true);
  UpdateIndexScrollBar();
}

BOOL OnKey(WPARAM key) {
  IndexList* list = SectionDialog.list;
  switch (key) {
    // Page Up and Page Down move a line, as the arrows do.
    case VK_PRIOR:
    case VK_UP:
      ScrollIndex(list, -1, 1, 1);
      break;
    case VK_NEXT:
    case VK_DOWN:
      ScrollIndex(list, 1, 1, 1);
      break;
    default:
      return TRUE;
  }
  UpdateIndexScrollBar();
  return FALSE;
}

// The wheel moves the list as the scroll bar's arrows do, three lines a notch.
int WheelRest;

void OnWheel(WPARAM wParam) {
  int lines = WheelLines(wParam, &WheelRest);
  if (lines == 0) return;
  ScrollIndex(SectionDialog.list, lines, 1, 1);
  UpdateIndexScrollBar();
}

void OnTap(LPARAM lParam) {
  SectionDialogState& s = SectionDialog;
  int r = HitTestIndex(s.list, LOWORD(lParam), HIWORD(lParam));
  if (r > 0) {
    s.result = static_cast<WORD>(r);
    EndDialog(s.dialog, IDOK);
  } else if (r < 0) {
    UpdateIndexScrollBar();
  }
}

}  // namespace

WORD ChooseSection(HINSTANCE instance, HWND owner, WORD currentArticle, const struct FontSpec* fontSpec) {
  // One dialog at a time: its state is the program's one record.
  if (SectionDialog.dialog != nullptr && IsWindow(SectionDialog.dialog)) return 0;
  std::memset(&SectionDialog, 0, sizeof SectionDialog);
  SectionDialog.result = currentArticle;
  if (fontSpec != nullptr) SectionDialog.fontSpec = *fontSpec;
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDD_CHOOSE_SECTION), RT_DIALOG);
  const void* bytes = found != nullptr ? LockResource(LoadResource(instance, found)) : nullptr;
  if (bytes != nullptr)
    DialogBoxIndirectParamW(instance, static_cast<const DLGTEMPLATE*>(bytes), owner, ChooseSectionProc, 0);
  return SectionDialog.result;
}

void OpenIndexList() {
  SectionDialogState& s = SectionDialog;
  BYTE* entries = MergeBookmarkGroup(FetchStored(INDEX_NUMBER, nullptr));
  s.list = CreateIndexList(s.surface, &s.box, &s.fontSpec, kInitialLines);
  if (s.list == nullptr) {
    LocalFree(entries);
    return;
  }
  LayoutIndex(s.list, entries, false);
  // A stream the layout refused stays the caller's.
  if (s.list->entries != entries) LocalFree(entries);
  RevealArticle(s.list, s.result);
  UpdateIndexScrollBar();
}

void UpdateIndexScrollBar() {
  const SectionDialogState& s = SectionDialog;
  if (s.list == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS;
  info.nMin = 0;
  info.nMax = s.list->maxTopLine;
  info.nPage = 0;
  info.nPos = s.list->topLine;
  SetScrollInfo(s.dialog, SB_VERT, &info, TRUE);
}

BOOL ChooseSectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SectionDialogState& s = SectionDialog;
  switch (message) {
    case WM_INITDIALOG:
      WheelRest = 0;
      OnInitDialog(dialog);
      return FALSE;
    case WM_SIZE:
      OnSize(lParam);
      return FALSE;
    case WM_PAINT:
      PaintIndex(s.list, true);
      return FALSE;
    case WM_ERASEBKGND: {
      RECT& box = s.box;
      FillRect(reinterpret_cast<HDC>(wParam), &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      InvalidateRect(dialog, &box, FALSE);
      return TRUE;
    }
    case WM_KEYDOWN:
      if (s.list == nullptr) return TRUE;
      return OnKey(wParam);
    case WM_VSCROLL: {
      int delta = s.list != nullptr ? ScrollDelta(s.list, wParam) : 0;
      if (delta != 0) {
        ScrollIndex(s.list, delta, 1, 1);
        UpdateIndexScrollBar();
      }
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      OnTap(lParam);
      return FALSE;
    case WM_MOUSEWHEEL:
      if (s.list != nullptr) OnWheel(wParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        s.result = 0;
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE && TaskbarWindow != nullptr) ShowWindow(TaskbarWindow, SW_HIDE);
      return FALSE;
    case WM_DESTROY:
      if (s.surface != nullptr) ReleaseDC(dialog, s.surface);
      DestroyIndexList(s.list);
      s.surface = nullptr;
      s.list = nullptr;
      s.dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
