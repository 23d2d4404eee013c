// The main window's two panes: the main text above, its commentary below on
// a pale band under a red line, each with a scroll bar at the right edge.
#include "content/stored.h"
#include "shell/resource_ids.h"
#include "shell/shell_state.h"

// Either view may be null when its creation failed, and the code that uses them checks for that.
ArticleView* MainView;
ArticleView* CommentaryView;
HWND MainScrollBar, CommentaryScrollBar;
// ActiveView null means the main pane; a tap, the wheel or a scroll bar sets both of these
// together.
ArticleView* ActiveView;
HWND ActiveScrollBar;
// The commentary's frame in client coordinates. Its left and right are set when the panes are
// made; its right, top and bottom are set again at each layout, and the scroll bars and the band
// are placed from it.
RECT CommentaryFrame;

namespace {

const COLORREF kBandColour = 0x00FFFFEE;
const COLORREF kLineColour = 0x000000FF;
const int kInitialLines = 100;

// The last size WM_SIZE gave, replayed by OnSize(RELAYOUT_SAME_SIZE) when the ratio changes.
SIZE LastClientSize;

int ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

HWND CreateScrollBar(HWND window, LPCWSTR text) {
  // The bars start at the commentary frame's top right with default sizes; LayoutPanes moves them
  // into place.
  return CreateWindowExW(0, u"SCROLLBAR", text, WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN,
                         CommentaryFrame.right, CommentaryFrame.top, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                         ProgramInstance, nullptr);
}

}  // namespace

HMENU BarMenu(UINT buttonCommand) {
  // In MenuBarMode the submenu is asked for by its button's command; otherwise the command bar's
  // first menu is used, whatever the command.
  if (MenuBarMode) return reinterpret_cast<HMENU>(SendMessageW(MenuBarWindow, SHCMBM_GETSUBMENU, 0, buttonCommand));
  return CommandBar_GetMenu(MenuBarWindow, 0);
}

void MarkRatio(UINT command) {
  // A radio check over the ratio range; the command is 400 plus the ratio code.
  CheckMenuRadioItem(BarMenu(IDM_KORVEL_MENU), IDM_RATIO_NONE, IDM_RATIO_3_4, command, MF_BYCOMMAND);
}

int ShowResourceNotFound(HWND window) {
  return MessageBoxW(window, u"Resource not found", u"Error", MB_OK | MB_ICONEXCLAMATION);
}

int CreatePanes(HWND window) {
  HDC surface = GetDC(window);
  RECT r{};
  GetClientRect(window, &r);
  // The menu bar's height comes off the bottom in MenuBarMode, otherwise off the top.
  if (MenuBarMode)
    r.bottom -= MenuBarHeight;
  else
    r.top += MenuBarHeight;
  LONG g = SurroundingGutter;
  // A gutter is taken only when there is room: one off the top or left, two off the bottom or
  // right. With g 4 and a width of 240, left becomes 4 and right 232.
  if (r.bottom - r.top > 2 * g) {
    r.top += g;
    r.bottom -= 2 * g;
  }
  if (r.right - r.left > 2 * g) {
    r.left += g;
    r.right -= 2 * g;
  }
  // The commentary pane and both scroll bars are made first, from the same rectangle the main view
  // gets.
  CreateCommentaryPane(window, surface, &r);

  MainView = CreateArticleView(surface, &r, &FontSpec, kInitialLines);
  // Returns 1 when the main view can't be made; a missing main text shows the error box and
  // returns 0 without loading the commentary.
  if (MainView == nullptr) return 1;
  BYTE* text = FetchStored(CurrentArticle, nullptr);
  if (text == nullptr) {
    ShowResourceNotFound(window);
    return 0;
  }
  LayoutArticle(MainView, text, true);
  // Both panes resume at the positions stored from before.
  MainView->topLine = LastPosition;
  LoadCommentary(window);
  if (CommentaryView != nullptr) CommentaryView->topLine = BottomSectionLastPosition;
  UpdateScrollBars();
  return 0;
}

void CreateCommentaryPane(HWND window, HDC surface, const RECT* rect) {
  CommentaryFrame.left = rect->left;
  CommentaryFrame.right = rect->right;
  MarkRatio(400 + static_cast<UINT>(BottomSection));
  CommentaryView = CreateArticleView(surface, &CommentaryFrame, &FontSpec, kInitialLines);
  // No scroll bars are made when the commentary view fails.
  if (CommentaryView == nullptr) return;
  CommentaryScrollBar = CreateScrollBar(window, u"Top");
  MainScrollBar = CreateScrollBar(window, u"Bottom");
  ActiveScrollBar = MainScrollBar;
}

void OnSize(HWND, DWORD size) {
  if (size == RELAYOUT_SAME_SIZE) {
    // Rebuilds a WM_SIZE-style value from the saved size: width in the low word, height in the
    // high word.
    size = static_cast<DWORD>(LastClientSize.cx) | static_cast<DWORD>(LastClientSize.cy) << 16;
  } else {
    LastClientSize.cx = LOWORD(size);
    LastClientSize.cy = HIWORD(size);
  }
  if (MainView == nullptr) return;
  int g = SurroundingGutter;
  int width = LOWORD(size), height = HIWORD(size);
  // Gutters are taken only when there is room, then the menu bar's height. 240 by 320 with g 4 and
  // a 26-pixel bar gives 232 by 286 before the split.
  if (width > 2 * g) width -= 2 * g;
  if (height > 2 * g) height -= 2 * g;
  height -= MenuBarHeight;
  LayoutPanes(&width, &height);
  ResizeArticle(MainView, width, height);
  UpdateScrollBars();
}

int CommentaryHeight(int available) {
  // Codes whose last digit is 0 are refused when the setting is read.
  int denominator = BottomSection % 10;
  // The code's tens digit is the numerator and its units digit the denominator: code 23 gives 2/3,
  // so 300 available leaves 200 for the commentary.
  if (denominator == 0) return available / 2;
  return available * (BottomSection / 10) / denominator;
}

void LayoutPanes(int* width, int* height) {
  int g = SurroundingGutter, s = ScrollBarWidth();
  int available = *height;
  int top = MainView->top;
  int lower = CommentaryHeight(available);
  int upper = available - lower;
  *height = upper - 2;
  *width -= s;
  CommentaryFrame.right = CommentaryFrame.left + *width;
  CommentaryFrame.bottom = top + available - g;
  CommentaryFrame.top = top + upper + 1;
  if (CommentaryView != nullptr) {
    // The commentary text starts half a gutter below the frame's top.
    CommentaryView->top = CommentaryFrame.top + g / 2;
    ResizeArticle(CommentaryView, *width, lower - 1);
  }
  // Both bars stand a gutter to the right of the frame. The main bar spans the upper part and the
  // gutter above it; the commentary bar starts two pixels above its frame.
  MoveWindow(MainScrollBar, CommentaryFrame.right + g, top - g - 2, s, upper + g, TRUE);
  int lowerHeight = CommentaryView != nullptr ? CommentaryView->height : 0;
  MoveWindow(CommentaryScrollBar, CommentaryFrame.right + g, CommentaryFrame.top - 2, s, lowerHeight + g + 2, TRUE);
}

void PaintPanes(HDC surface, HWND window, UINT bits) {
  PAINTSTRUCT paint{};
  // A null surface means a WM_PAINT, which is begun and ended here.
  bool began = surface == nullptr;
  if (began) surface = BeginPaint(window, &paint);
  if ((bits & REPAINT_MAIN) && MainView != nullptr) PaintArticle(MainView, (bits & REPAINT_CLEAR) != 0);
  // The views draw through the window surface, unclipped; a paint's own
  // surface is clipped to the update rectangle. The band goes where the
  // commentary goes, or text outside the update would be drawn twice over an
  // unfilled band and its edges would darken.
  if (bits & REPAINT_LOWER) PaintCommentaryArea(CommentaryView != nullptr ? CommentaryView->surface : surface);
  if (began) EndPaint(window, &paint);
}

void RepaintPanes(HWND window, UINT bits) {
  // A null window means the main window; both scroll bars are refreshed after painting.
  if (window == nullptr) window = MainWindow;
  HDC surface = GetDC(window);
  PaintPanes(surface, window, bits);
  ReleaseDC(window, surface);
  UpdateScrollBars();
}

void PaintCommentaryArea(HDC surface) {
  int g = SurroundingGutter, s = ScrollBarWidth();
  HPEN bandPen = CreatePen(PS_SOLID, 0, kBandColour);
  HBRUSH bandBrush = CreateSolidBrush(kBandColour);
  HGDIOBJ oldPen = SelectObject(surface, bandPen);
  HGDIOBJ oldBrush = SelectObject(surface, bandBrush);
  // The band is filled in its own colour, edge included, reaching a gutter past the frame on
  // either side and two gutters below it.
  Rectangle(surface, CommentaryFrame.left - g, CommentaryFrame.top - 2, CommentaryFrame.right + g,
            CommentaryFrame.bottom + 2 * g);
  SelectObject(surface, oldPen);
  DeleteObject(bandPen);
  HPEN linePen = CreatePen(PS_SOLID, 0, kLineColour);
  SelectObject(surface, linePen);
  // The line is a one-pixel-high rectangle just above the band, reaching past the scroll bar.
  Rectangle(surface, CommentaryFrame.left - g, CommentaryFrame.top - 3, CommentaryFrame.right + s + g,
            CommentaryFrame.top - 2);
  // Each pen and brush is selected out before it is deleted.
  SelectObject(surface, oldPen);
  DeleteObject(linePen);
  SelectObject(surface, oldBrush);
  DeleteObject(bandBrush);
  if (CommentaryView == nullptr) return;
  // The commentary text is drawn with a transparent background, so the band shows behind it.
  int oldMode = SetBkMode(CommentaryView->surface, TRANSPARENT);
  PaintArticle(CommentaryView, false);
  SetBkMode(CommentaryView->surface, oldMode);
}

void UpdateScrollBar(HWND bar) {
  // Nothing is done while scroll bars are turned off in Flags.
  if ((Flags & FLAG_SCROLLBARS) == 0) return;
  // The range comes from the active view, not from the bar passed; UpdateScrollBars pairs them by
  // setting ActiveView before each call.
  ArticleView* view = ActiveView != nullptr ? ActiveView : MainView;
  if (view == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = 28;
  info.fMask = SIF_RANGE | SIF_POS;
  info.nMin = 0;
  info.nMax = view->maxTopLine;
  info.nPage = 0;
  info.nPos = view->topLine;
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

void UpdateScrollBars() {
  // ActiveView is switched for each bar, then put back as it was.
  ArticleView* remembered = ActiveView;
  ActiveView = MainView;
  UpdateScrollBar(MainScrollBar);
  ActiveView = CommentaryView;
  UpdateScrollBar(CommentaryScrollBar);
  ActiveView = remembered;
}
