// Windows, messages and the message loop; painting, focus and capture;
// scroll information; accelerators; system metrics, version, module, strings
// and icons. Controls and dialogs are in controls.h, menus and the bars in
// menus.h, the shell's calls in shell.h.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

typedef struct HMENU__* HMENU;
typedef struct HICON__* HICON;
typedef struct HCURSOR__* HCURSOR;
// Accelerator handles are plain numbers cast to this type, counted from 0x50000 in steps of four.
typedef struct HACCEL__* HACCEL;
typedef WORD ATOM;
// Wide enough to hold a pointer, which is why the Ptr forms of GetWindowLong can carry a
// procedure's address.
typedef intptr_t LONG_PTR;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// LOWORD keeps bits 0 to 15 and HIWORD bits 16 to 31 of the value taken as unsigned. For
// 0x0012FFFB, LOWORD is 0xFFFB and HIWORD is 0x0012.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xFFFF))
// Each half is cut to 16 bits before packing, so MAKELONG(0x1FFFF, 2) is 0x0002FFFF.
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
// These go through DWORD, so the packed value is zero-extended, not sign-extended, into the wider
// parameter type.
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
// The cast through short gives negative coordinates back. A low word of 0xFFFB reads as -5, which
// is what a point left of the client area becomes once packed.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Retrieved only when no posted message matches the filter. If the procedure never calls
// BeginPaint, DispatchMessageW drops the update area so the window is not painted again for ever.
#define WM_PAINT 0x000F
// When input ends, the loop posts this to modal windows and to the program's top-level windows. It
// destroys any that are still there on a later step.
#define WM_CLOSE 0x0010
// PostQuitMessage only sets a flag. GetMessageW and PeekMessageW build this message, with the exit
// code in wParam, once no posted message matches.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_CANCELMODE 0x001F
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
// A press outside the client area: wParam the part (HTVSCROLL), lParam the
// screen point. DefWindowProcW tracks the window's scroll bar.
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
// Queued by TranslateMessage from a key-down message, and straight from the backend's character
// input.
#define WM_CHAR 0x0102
// Used instead of WM_KEYDOWN when Alt is held or the key is F10, both only without Ctrl, and
// always for Alt itself.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
// The high word of wParam is 1 for an accelerator. It is 0 for the caption OK button, the
// end-of-input wind-up, dialog Return and Escape, and backend commands.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_CTLCOLORSTATIC 0x0138
// Pointer messages carry client coordinates in lParam, and MK_LBUTTON in wParam while the button
// is down after the event.
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Only for classes with CS_DBLCLKS. A second press on the same window within 500 ticks and 4
// pixels each way of the first replaces WM_LBUTTONDOWN.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_USER 0x0400

// The loop posts this part code with WM_NCLBUTTONDOWN when a press lands on the vertical bar
// outside the client area.
#define HTVSCROLL 7

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
// Passed when a press lands in a top-level window that is not the active one.
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0

// Mouse key state in wParam.
#define MK_LBUTTON 0x0001

// WM_MOUSEWHEEL: the turn in the high word of wParam, in parts of a notch
// (positive away from the user), the pointer's screen position in lParam.
#define WHEEL_DELTA 120
// Reads the high word back as signed, so a turn of -120, stored as 0xFF88, comes back as -120.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
// Gives the window the bar that SB_VERT addresses in SetScrollInfo and GetScrollInfo.
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
// Tab in IsDialogMessageW moves only among the dialog's direct children that have this style and
// are shown and enabled.
#define WS_TABSTOP 0x00010000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CAPTIONOKBTN 0x80000000L  // a caption OK button that sends IDOK

// The smallest int: 0x80000000 read as signed.
#define CW_USEDEFAULT ((int)0x80000000)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style, a quick second press arrives as a plain WM_LBUTTONDOWN.
#define CS_DBLCLKS 0x0008

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
// -1 as a handle, while HWND_TOP is the null handle.
#define HWND_TOPMOST ((HWND)(intptr_t)-1)

// GetWindowLong
// A LONG cannot hold a procedure's address: GWL_WNDPROC answers a number
// that SetWindowLongW and CallWindowProcW accept in its place; the Ptr
// forms carry the address itself.
#define GWL_WNDPROC (-4)
// Same index as GWL_WNDPROC. GWLP_USERDATA and GWL_USERDATA likewise share -21.
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define DWL_MSGRESULT 0
#define DWL_USER 8

// PeekMessage
#define PM_NOREMOVE 0x0000
// Without this flag, PeekMessageW leaves the message in the queue, and a WM_QUIT it reports stays
// pending.
#define PM_REMOVE 0x0001

// Virtual keys.
#define VK_LBUTTON 0x01
// Key state is kept per key code cut to its low byte, in a table of 256 entries.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key. While it is down, key messages become system ones and bit 29 of their lParam is
// set.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
// F10 without Ctrl gives WM_SYSKEYDOWN even with Alt up.
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

// Accelerator flags.
#define FVIRTKEY 0x01
// FSHIFT and FCONTROL count only in FVIRTKEY entries. A character entry compares only FALT against
// the Alt key.
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Scroll bars.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Equals 0x17. SIF_DISABLENOSCROLL is left out and must be added by name.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// A window's own bar starts with cbSize set to sizeof(SCROLLINFO) and every other member zero.
typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO;

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXEDGE 45
#define SM_CYEDGE 46

// Records.
typedef struct tagWNDCLASSW {
  // Class styles such as CS_DBLCLKS, read from the class on every press.
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW;

// A queued message takes its time from GetTickCount when posted, and pt from the last pointer
// position the loop saw at that moment.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT;

typedef struct tagCREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // The members run cy, cx, y, x, so filling this struct by position must follow that order.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS;

// key is compared with the low 16 bits of a key message's wParam: a virtual key for FVIRTKEY
// entries, a character otherwise. cmd becomes the low word of WM_COMMAND's wParam.
typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HWND hItemHandle;
  DWORD dwContextId;
  POINT MousePos;
} HELPINFO;

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW;

#define VER_PLATFORM_WIN32_CE 3

// Classes and windows.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
HWND GetForegroundWindow(void);
BOOL SetForegroundWindow(HWND window);
HWND GetActiveWindow(void);
HWND SetFocus(HWND window);
HWND GetFocus(void);
HWND SetCapture(HWND window);
BOOL ReleaseCapture(void);
HWND GetCapture(void);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
int GetWindowTextW(HWND window, LPWSTR text, int capacity);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetClassNameW(HWND window, LPWSTR name, int capacity);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Painting. GetDC(window) draws in the window's client area.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Messages and the loop.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns FALSE for a window that does not exist or when 10000 messages already wait. A null
// window posts a message with no window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Blocks until a message matches. first and last both 0 take every message, and a window filter
// also takes its descendants' messages. Returns -1 for a null message or a missing window (also
// when it goes while waiting), and FALSE for WM_QUIT.
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
// Never blocks: it checks the queue, takes at most one input event from the backend without
// waiting, then checks again.
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
// A message with no window, or for a window that is gone, is not dispatched and gives 0.
LRESULT DispatchMessageW(const MSG* message);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns TRUE for every message to the dialog or a descendant, even keys it does not act on,
// because it translates and dispatches them itself.
BOOL IsDialogMessageW(HWND dialog, MSG* message);
// Returns 0x8000 while the key is down, else 0. No toggle bit is kept, and GetAsyncKeyState
// answers the same.
short GetKeyState(int key);
short GetAsyncKeyState(int key);
// Returns 0 when the backend gives no clock. Then every press counts as inside the double-click
// time, so any close second press on a CS_DBLCLKS window is a double click.
DWORD GetTickCount(void);

// Scroll bars of windows that have WS_VSCROLL (SB_VERT), and scroll bar
// controls (SB_CTL).
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);

// Accelerators: table resources of type RT_ACCELERATOR.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// Returns null for a null array, or for fewer than 1 or more than kAcceleratorMaxEntries entries.
// The entries are copied.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
// Returns FALSE for a handle that is not a live table. Handle numbers only grow, so a destroyed
// one is not given out again.
BOOL DestroyAcceleratorTable(HACCEL table);
// Returns 1 when the first matching entry turned the key into a command, 0 when no entry matched,
// the table is unknown or the window is gone.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);

// System.
int GetSystemMetrics(int index);
BOOL GetVersionExW(OSVERSIONINFOW* info);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD capacity);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR text, int capacity);
void MessageBeep(UINT type);
