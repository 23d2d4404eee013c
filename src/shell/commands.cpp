// The main window's behaviour: its messages, the commands of the menus and
// toolbar, the keys, the scroll bars, paging by tapping a pane, and the switch
// from one side to another.
#include <initializer_list>

#include "bookmarks/bookmark_list.h"
#include "content/stored.h"
#include "shell/resource_ids.h"
#include "shell/shell_state.h"

namespace {

// The window's activation record for the shell, zero apart from its size.
SHACTIVATEINFO ActivateInfo = [] {
  SHACTIVATEINFO info{};
  info.cbSize = sizeof info;
  return info;
}();

// The pane that keys, scrolling and Copy act on: the one last made active by a tap, the wheel or a
// scroll bar, else the main pane; null when neither view exists.
ArticleView* TheView() { return ActiveView != nullptr ? ActiveView : MainView; }

// A page less one line. A pane too small for a whole line (pageLines 0 or
// 1) still pages by one line, in the direction asked.
int FullPage(const ArticleView* view) { return view->pageLines > 1 ? view->pageLines - 1 : 1; }

// Paging by keys and by taps: half a page or a page less one line, as the
// field of Flags chooses; at least one line either way.
int PageStep(const ArticleView* view, DWORD field, DWORD half1, DWORD half2) {
  // Half a page rounds down, so a pane of 9 lines moves by 4, while a full page of 9 lines moves
  // by 8.
  if (field == half1 || field == half2) return view->pageLines > 1 ? view->pageLines / 2 : 1;
  return FullPage(view);
}

void ScrollByKey(HWND window, int delta) {
  ArticleView* view = TheView();
  // Only the pane that moved is repainted: the main pane through REPAINT_MAIN, the commentary
  // through the lower band, which redraws its text over the band; the bar is refreshed whether or
  // not anything moved.
  if (ScrollArticle(view, delta, false) == SCROLL_MOVED)
    RepaintPanes(window, view == MainView ? REPAINT_MAIN | REPAINT_CLEAR : REPAINT_CLEAR | REPAINT_LOWER);
  UpdateScrollBar(ActiveScrollBar);
}

LRESULT OnKey(HWND window, WPARAM key) {
  // Search Again and the side switches need no view; the rest scroll one.
  switch (key) {
    case VK_RETURN:
      // Return repeats the last search only when a search string has been entered.
      if (SearchString[0] != 0) SearchAgain(window);
      return 0;
    case VK_LEFT:
      PreviousArticle(window);
      return 0;
    case VK_RIGHT:
      NextArticle(window);
      return 0;
  }
  ArticleView* view = TheView();
  // With no pane, the keys from VK_PRIOR to VK_DOWN still return 0, as handled, and any other key
  // returns 1, as unknown keys do below.
  if (view == nullptr) return key >= VK_PRIOR && key <= VK_DOWN ? 0 : 1;
  // Either of the two half values in the key-paging bits of Flags gives half a page; any other
  // value gives a page less one line.
  int page = PageStep(view, Flags & FLAG_KEY_PAGE_MASK, 0x200000, 0x400000);
  switch (key) {
    case VK_PRIOR:
      ScrollByKey(window, -page);
      return 0;
    case VK_NEXT:
      ScrollByKey(window, page);
      return 0;
    case VK_END:
      // End asks for a move of maxTopLine lines, which is at least the distance from any top line
      // down to the last one; when maxTopLine is 0 it moves a page instead.
      ScrollByKey(window, view->maxTopLine != 0 ? view->maxTopLine : page);
      return 0;
    case VK_HOME:
      ScrollByKey(window, view->topLine != 0 ? -view->topLine : -page);
      return 0;
    case VK_UP:
      ScrollByKey(window, -1);
      return 0;
    case VK_DOWN:
      ScrollByKey(window, 1);
      return 0;
    default:
      return 1;
  }
}

void OnScrollBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT bits;
  // A WM_VSCROLL from a bar carries the bar's handle in lParam. Any handle other than the
  // commentary bar's is taken as the main bar, and the bar touched makes its pane the active one,
  // as a tap would.
  if (reinterpret_cast<HWND>(lParam) == CommentaryScrollBar) {
    ActiveScrollBar = CommentaryScrollBar;
    ActiveView = CommentaryView;
    bits = REPAINT_MAIN | REPAINT_LOWER;
  } else {
    ActiveScrollBar = MainScrollBar;
    ActiveView = MainView;
    bits = REPAINT_MAIN | REPAINT_CLEAR;
  }
  ArticleView* view = TheView();
  int delta = 0;
  if (view != nullptr) {
    // The thumb position is in the high word, cast through short so that it is read as signed.
    int position = static_cast<short>(HIWORD(wParam));
    switch (LOWORD(wParam)) {
      case SB_LINEUP:
        delta = -1;
        break;
      case SB_LINEDOWN:
      case SB_BOTTOM:
        delta = 1;
        break;
      case SB_PAGEUP:
        delta = -FullPage(view);
        break;
      case SB_PAGEDOWN:
        delta = FullPage(view);
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        // The thumb gives an absolute line, turned into a move from the current top: with topLine
        // 10 and the thumb at 25 the move is 15.
        delta = position - view->topLine;
        break;
      case SB_TOP:
        delta = -view->topLine;
        break;
      default:
        break;
    }
  }
  // The pane scrolls and repaints before DefWindowProcW sees the message; the bar is set from the
  // view afterwards, and only when a move was asked.
  if (delta != 0 && ScrollArticle(view, delta, false) == SCROLL_MOVED) RepaintPanes(window, bits);
  DefWindowProcW(window, message, wParam, lParam);
  if (delta != 0) UpdateScrollBar(ActiveScrollBar);
}

// The part of a line that turns too small for a whole one left over.
int WheelRest;

// The pane under a point of the client area: the pane a tap there would hit,
// or the one whose scroll bar is there.
ArticleView* PaneAt(HWND window, POINT p) {
  // The main pane is tested first, so a point in a gutter both hit areas cover goes to it.
  if (HitPane(MainView, p.x, p.y)) return MainView;
  if (HitPane(CommentaryView, p.x, p.y)) return CommentaryView;
  for (HWND bar : {MainScrollBar, CommentaryScrollBar}) {
    RECT r{};
    // GetWindowRect gives screen coordinates; only the bar's corner is moved into client
    // coordinates, and its width and height are kept to test p.
    if (bar == nullptr || !GetWindowRect(bar, &r)) continue;
    POINT corner{r.left, r.top};
    ScreenToClient(window, &corner);
    if (p.x >= corner.x && p.x < corner.x + (r.right - r.left) && p.y >= corner.y &&
        p.y < corner.y + (r.bottom - r.top))
      return bar == MainScrollBar ? MainView : CommentaryView;
  }
  return nullptr;
}

// The wheel scrolls the pane under the pointer by lines, as the scroll
// bar's arrows do, and makes it the active pane, as a tap would.
void OnWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The wheel message carries the pointer in screen coordinates, while PaneAt works in client
  // ones.
  ScreenToClient(window, &p);
  ArticleView* view = PaneAt(window, p);
  if (view == nullptr) return;
  // A part-turn left over from another pane is dropped, so it does not add to this pane's first
  // move.
  if (view != TheView()) WheelRest = 0;
  ActiveView = view;
  ActiveScrollBar = view == CommentaryView ? CommentaryScrollBar : MainScrollBar;
  int lines = WheelLines(wParam, &WheelRest);
  if (lines != 0 && ScrollArticle(view, lines, false) == SCROLL_MOVED)
    RepaintPanes(window, view == MainView ? REPAINT_MAIN | REPAINT_CLEAR : REPAINT_LOWER);
  UpdateScrollBar(ActiveScrollBar);
}

void ChangeRatio(HWND window, LONG code) {
  // Choosing the ratio already in force does nothing.
  if (code == BottomSection) return;
  BottomSection = code;
  // The panes are laid out again at the last client size; MarkRatio adds back the 400 that
  // OnCommand took off the command to make the code.
  OnSize(window, RELAYOUT_SAME_SIZE);
  RepaintPanes(window, 0x3FF);
  MarkRatio(400 + static_cast<UINT>(code));
}

}  // namespace

// Turns a wheel delta into lines, three per WHEEL_DELTA, keeping the remainder in *rest for the
// next call. One notch away (120) makes turn -360, rest 0 and -3 lines; a half notch (60) gives -1
// line with rest -60, and a second half notch then gives -2, three in all. Division truncates
// towards zero, so the rest keeps the sign of the turn.
int WheelLines(WPARAM wParam, int* rest) {
  // Away from the user (a positive turn) goes back towards the first line.
  int turn = *rest - GET_WHEEL_DELTA_WPARAM(wParam) * 3;
  *rest = turn % WHEEL_DELTA;
  return turn / WHEEL_DELTA;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // MainWindow is set before the panes are made, so calls that fall back on it, as
      // RepaintPanes does for a null window, find it.
      MainWindow = window;
      WheelRest = 0;
      CreateMenuBar();
      CreatePanes(window);
      // MENU_CHECK_SET makes the Reverse and Bookmark checks match the loaded state once the menu
      // bar exists.
      SetReverse(window, MENU_CHECK_SET);
      UpdateBookmarkCheck(window, MENU_CHECK_SET);
      return 0;
    case WM_DESTROY:
      // The main view's surface is handed back as a device context of this window before the menu
      // bar goes and the settings are saved.
      if (MainView != nullptr) ReleaseDC(window, MainView->surface);
      DestroyWindow(MenuBarWindow);
      SaveSettings();
      return 0;
    case WM_SIZE:
      OnSize(window, static_cast<DWORD>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (IgnoreActivate) return DefWindowProcW(window, message, wParam, lParam);
      // On activation the shell's full-screen state is applied again: FULL_SCREEN_STATE when
      // FullScreen is on, otherwise only the input-panel button hidden. While IgnoreActivate is
      // set, default handling takes over.
      if (LOWORD(wParam) != WA_INACTIVE)
        SHFullScreen(window, FullScreen ? FULL_SCREEN_STATE : SHFS_HIDESIPBUTTON);
      return 0;
    case WM_PAINT:
      // WM_PAINT's wParam, passed as the surface, is usually null, and a null surface makes
      // PaintPanes begin and end the paint itself.
      PaintPanes(reinterpret_cast<HDC>(wParam), window, 0x1FF);
      return 0;
    case WM_SETTINGCHANGE:
      SHHandleWMSettingChange(window, wParam, lParam, &ActivateInfo);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (position != nullptr && (position->flags & 0xFFFF0000u) != 0 && (position->flags & SWP_NOACTIVATE) != 0)
        DestroyWindow(window);
      return 0;
    }
    case WM_HELP:
      DialogBoxParamW(ProgramInstance, MAKEINTRESOURCEW(IDD_ABOUT), window, AboutDialogProc, 0);
      return 0;
    case WM_KEYDOWN:
      return OnKey(window, wParam);
    case WM_COMMAND:
      // OnCommand returns 1 for commands it does not know, which then get default handling.
      if (OnCommand(window, LOWORD(wParam)) == 1) return DefWindowProcW(window, message, wParam, lParam);
      return 0;
    case WM_VSCROLL:
      OnScrollBar(window, message, wParam, lParam);
      return 1;
    case WM_LBUTTONDOWN:
      OnTap(window, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(window, wParam, lParam);
      return 0;
    case CLOSE_MESSAGE:
      DestroyWindow(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int OnCommand(HWND window, UINT command) {
  switch (command) {
    case IDM_INDEX:
    case IDM_CHOOSE_SECTION: {
      // ChooseSection gives 0 when nothing was chosen; choosing the current side loads nothing
      // again.
      WORD side = ChooseSection(ProgramInstance, MainWindow, CurrentArticle, &FontSpec);
      if (side != 0 && side != CurrentArticle) GoToArticle(window, side);
      return 0;
    }

    case IDM_SEARCH:
      OpenSearchDialog(MainWindow);
      return 0;
    case IDM_SEARCH_AGAIN:
      SearchAgain(MainWindow);
      return 0;

    case IDM_FONT:
      // The fonts change only when the dialog ends with OK, and both panes get the same FontSpec
      // that the dialog edited.
      if (RunFontDialog(window, &FontSpec) == IDOK) {
        SetArticleFont(MainView, &FontSpec);
        SetArticleFont(CommentaryView, &FontSpec);
      }
      return 0;

    case IDM_COPY:
    case IDM_APPEND:
      // Copies the active pane, passing 1 for Append and 0 for Copy.
      CopyArticleToClipboard(TheView(), command == IDM_APPEND ? 1 : 0);
      return 0;

    case IDM_NEXT_ARTICLE:
      NextArticle(window);
      return 0;
    case IDM_PREVIOUS_ARTICLE:
      PreviousArticle(window);
      return 0;
    case IDM_REVERSE:
      SetReverse(window, MENU_CHECK_TOGGLE);
      RepaintPanes(window, 0x1FF);
      return 0;
    case IDM_BOOKMARK:
      // ToggleBookmark is given the current state, and the check is then set from the state that
      // results.
      ToggleBookmark(IsBookmarked());
      UpdateBookmarkCheck(window, MENU_CHECK_SET);
      return 0;
    case IDM_CHECK_UPDATES:
      CheckForUpdates(MainWindow);
      return 0;
    case IDM_RATIO_NONE:
    case IDM_RATIO_1_2:
    case IDM_RATIO_1_3:
    case IDM_RATIO_1_4:
    case IDM_RATIO_2_3:
    case IDM_RATIO_3_4:
      // The ratio commands become codes by subtracting 400.
      ChangeRatio(window, static_cast<LONG>(command) - 400);
      return 0;
    case IDM_ABOUT:
      DialogBoxParamW(ProgramInstance, MAKEINTRESOURCEW(IDD_ABOUT), window, AboutDialogProc, 0);
      return 0;
    case IDM_EXIT:
      DestroyWindow(window);
      return 0;
    default:
      return 1;
  }
}

void OnTap(HWND window, LPARAM lParam) {
  // Taps that come before the panes exist are ignored.
  if (MainView == nullptr) return;
  // LOWORD and HIWORD read the coordinates unsigned.
  int x = LOWORD(lParam), y = HIWORD(lParam);
  // The main pane is tried first and repaints itself. The commentary is tried only when the main
  // pane did not page, and is repainted here through the lower band so that the band is drawn
  // again under its text.
  if (!TapPage(window, MainView, x, y, TRUE) && TapPage(window, CommentaryView, x, y, FALSE))
    RepaintPanes(window, REPAINT_LOWER);
}

BOOL HitPane(ArticleView* view, int x, int y) {
  if (view == nullptr) return FALSE;
  // The hit area reaches a gutter beyond the left, right and top edges, but ends at the bottom
  // edge.
  int g = SurroundingGutter;
  return view->left - g <= x && x <= view->left + view->width + g && view->top - g <= y &&
         y <= view->top + view->height;
}

BOOL TapPage(HWND, ArticleView* view, int x, int y, BOOL repaint) {
  if (!HitPane(view, x, y)) return FALSE;
  // A hit makes the pane active even when tap paging is off; FALSE is then returned as if nothing
  // paged.
  ActiveView = view;
  ActiveScrollBar = view == CommentaryView ? CommentaryScrollBar : MainScrollBar;
  if ((Flags & FLAG_TAP_PAGING) == 0) return FALSE;
  int coordinate, middle;
  // The pane is split at its middle, across its height or its width as FLAG_TAP_VERTICAL chooses;
  // a tap before the middle pages back. In a pane from left 0 and 200 wide, a tap at x 40 is
  // before 100 and pages back.
  if (Flags & FLAG_TAP_VERTICAL) {
    coordinate = y;
    middle = view->top + view->height / 2;
  } else {
    coordinate = x;
    middle = view->left + view->width / 2;
  }
  int page = PageStep(view, Flags & FLAG_TAP_PAGE_MASK, 0x2000000, 0x4000000);
  ScrollArticle(view, coordinate < middle ? -page : page, repaint != FALSE);
  UpdateScrollBar(ActiveScrollBar);
  return TRUE;
}

void StepArticle(HWND window, int step) {
  // The commentary is fetched from CurrentArticle + 1, so sides step by two. Past 220 wraps to 1
  // and below 1 to 219: 219 + 2 = 221 gives 1, and 1 - 2 = -1 gives 219.
  int n = CurrentArticle + step;
  if (n > 220)
    n = 1;
  else if (n < 1)
    n = 219;
  GoToArticle(window, static_cast<DWORD>(n));
}

void NextArticle(HWND window) { StepArticle(window, 2); }
void PreviousArticle(HWND window) { StepArticle(window, -2); }

int GoToArticle(HWND window, DWORD n) {
  // Kept so that a failed fetch leaves CurrentArticle as it was, after SetCurrentArticle has
  // changed it.
  WORD remembered = CurrentArticle;
  // RELOAD_MAIN_ONLY lays out the current side's main text again, without changing CurrentArticle
  // or loading the commentary.
  if (n != RELOAD_MAIN_ONLY) SetCurrentArticle(static_cast<WORD>(n));
  BYTE* text = FetchStored(CurrentArticle, nullptr);
  if (text == nullptr) {
    CurrentArticle = remembered;
    return 1;
  }
  if (MainView != nullptr) {
    // The fetched text goes to LayoutArticle, and the pane starts again at its top line; with no
    // main view the text is freed here.
    LayoutArticle(MainView, text, true);
    MainView->topLine = 0;
  } else {
    LocalFree(text);
  }
  if (n != RELOAD_MAIN_ONLY) LoadCommentary(window);
  RepaintPanes(window, 0x1FF);
  UpdateBookmarkCheck(window, MENU_CHECK_SET);
  return 0;
}

int LoadCommentary(HWND window) {
  BYTE* text = FetchStored(CurrentArticle + 1, nullptr);
  // A missing commentary shows the error box and returns what MessageBoxW returned.
  if (text == nullptr) return ShowResourceNotFound(window);
  if (CommentaryView == nullptr) {
    LocalFree(text);
    return 0;
  }
  LayoutArticle(CommentaryView, text, true);
  CommentaryView->topLine = 0;
  return 0;
}

// In toggle mode the item's current check is read and inverted; otherwise a nonzero state checks
// it. Returns 1 when the item ends checked, which SetReverse uses to keep its flag in step with
// the menu.
int SetMenuCheck(HMENU menu, int mode, UINT command, UINT state) {
  BOOL mark;
  if (mode != MENU_CHECK_TOGGLE) {
    mark = state != 0;
  } else {
    MENUITEMINFOW info{};
    info.cbSize = 44;
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu, command, FALSE, &info);
    mark = (info.fState & MFS_CHECKED) == 0;
  }
  CheckMenuItem(menu, command, MF_BYCOMMAND | (mark ? MF_CHECKED : MF_UNCHECKED));
  return mark ? 1 : 0;
}

void SetReverse(HWND, int mode) {
  // In set mode the check copies the flag; in toggle mode both flip together.
  if (SetMenuCheck(BarMenu(IDM_GO_MENU), mode, IDM_REVERSE, Flags & FLAG_REVERSE))
    Flags |= FLAG_REVERSE;
  else
    Flags &= ~static_cast<DWORD>(FLAG_REVERSE);
}

void UpdateBookmarkCheck(HWND, int mode) { SetMenuCheck(BarMenu(IDM_GO_MENU), mode, IDM_BOOKMARK, IsBookmarked()); }
