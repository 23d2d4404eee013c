// The program-wide state of the shell, and the shell's operations that its
// parts call on one another. CurrentArticle and MainWindow live below, in
// settings/program_state.h, because the lower layers read them too.
#pragma once

#include "platform/platform.h"
#include "settings/program_state.h"
#include "view/article_view.h"
#include "view/font_choice.h"

// Flags bits beyond FLAG_REVERSE (view/font_choice.h).
#define FLAG_SCROLLBARS 0x000000C0u
#define FLAG_KEY_PAGE_MASK 0x00700000u
#define FLAG_TAP_PAGE_MASK 0x07000000u
#define FLAG_TAP_VERTICAL 0x10000000u
#define FLAG_TAP_PAGING 0x80000000u
#define DEFAULT_FLAGS_SETTING 0xD1140040u

#define REPAINT_MAIN 0x001
#define REPAINT_LOWER 0x002
#define REPAINT_CLEAR 0x100

#define RELOAD_MAIN_ONLY 0xF4FFF500u
#define RELAYOUT_SAME_SIZE 0xBAADF00Du
#define CLOSE_MESSAGE 0x3FF  // the private message just below WM_USER
// SHFullScreen's state for a full-screen reader: no taskbar, input panel
// button or start icon.
#define FULL_SCREEN_STATE (SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON)

#define SEARCH_STRING_SIZE 34

// Settings (settings.cpp).
extern WORD LastPosition;
extern char SearchString[SEARCH_STRING_SIZE];
extern LONG BottomSection;
extern WORD BottomSectionLastPosition;
extern LONG IgnoreActivate, FullScreen, AllowSipInHebrewSearch, MenuBarOnBottom, SurroundingGutter;

// Whether LoadSettings read everything: what has not been read must not be
// written back over what is stored.
extern BOOL SettingsLoaded;
// The device switches, in start-up's order: the first three before the
// taskbar is looked up, the layout's two after; each bounded as it is read.
void ReadSwitches();
void ReadLayoutSwitches();
void LoadSettings();
void SaveSettings();
void SetCurrentArticle(WORD n);

// Start-up (startup.cpp).
extern HINSTANCE ProgramInstance;
extern BOOL MenuBarMode;
extern HWND MenuBarWindow;
extern int MenuBarHeight;
extern HWND TaskbarWindow;

HWND InitInstance(int show);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
void CreateMenuBar();

// The main window's panes (panes.cpp).
extern ArticleView* MainView;
extern ArticleView* CommentaryView;
extern HWND MainScrollBar, CommentaryScrollBar;
extern ArticleView* ActiveView;
extern HWND ActiveScrollBar;
extern RECT CommentaryFrame;

int CreatePanes(HWND window);
void CreateCommentaryPane(HWND window, HDC surface, const RECT* rect);
void OnSize(HWND window, DWORD size);
void LayoutPanes(int* width, int* height);
int CommentaryHeight(int available);
void PaintPanes(HDC surface, HWND window, UINT bits);
void RepaintPanes(HWND window, UINT bits);
void PaintCommentaryArea(HDC surface);
void UpdateScrollBar(HWND bar);
void UpdateScrollBars();
// The pop-up of a menu-bar button (the "Go" or the ratio menu); with a
// command bar, its one menu, which holds both.
HMENU BarMenu(UINT buttonCommand);
// The radio mark of the ratio menu put on a ratio command.
void MarkRatio(UINT command);
// "Resource not found": the answer of its message box.
int ShowResourceNotFound(HWND window);

// Commands, keys and taps (commands.cpp).
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnCommand(HWND window, UINT command);
// The whole lines a turn of the wheel scrolls, three a notch as three presses
// of a scroll bar's arrow; `rest` keeps a part of a line left over between
// turns. Positive: towards the end.
int WheelLines(WPARAM wParam, int* rest);
void OnTap(HWND window, LPARAM lParam);
BOOL HitPane(ArticleView* view, int x, int y);
BOOL TapPage(HWND window, ArticleView* view, int x, int y, BOOL repaint);
int GoToArticle(HWND window, DWORD n);
int LoadCommentary(HWND window);
void StepArticle(HWND window, int step);
void NextArticle(HWND window);
void PreviousArticle(HWND window);
int SetMenuCheck(HMENU menu, int mode, UINT command, UINT state);
void SetReverse(HWND window, int mode);
void UpdateBookmarkCheck(HWND window, int mode);
#define MENU_CHECK_TOGGLE 0
#define MENU_CHECK_SET 1

// Search (search_driver.cpp, search_dialog.cpp). SearchAgain returns 1 when
// it showed a hit, 0 for an empty search string or after "Not Found!".
WORD SearchStartOffset();
int SearchAgain(HWND owner);
void ActivateHitPane(HWND owner, WORD startArticle, int ownArticle);
// The search dialog, modal; the title box of a hit it showed stays drawn.
void OpenSearchDialog(HWND owner);
BOOL SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the tap pressed a cell, 1 when it was ignored.
int KeyboardHitTest(HWND dialog, int x, int y);
void PressKey(HWND dialog, int cell);
void EditTextToSearchString(const WCHAR* editText);

// Copy and Append (copy.cpp): the article of the view onto the clipboard;
// append 0 replaces the clipboard's contents, 1 appends to them.
void CopyArticleToClipboard(ArticleView* view, int append);

// The set-up the full-screen dialogs share (dialog_shell.cpp): SHInitDialog
// with flags, the Done button unless in full-screen mode, where the dialog is
// stretched to the top of the screen instead.
void InitDialogShell(HWND dialog, DWORD flags);
#define DIALOG_SHELL_FLAGS                                                                 \
  (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR)

// The Choose Section dialog (choose_section.cpp): its state, one record for
// the program, cleared when the dialog opens.
struct IndexList;
struct SectionDialogState {
  WORD result;  // the current side at first; what the dialog returns
  HWND dialog;
  HDC surface;  // the dialog's own, from WM_INITDIALOG to WM_DESTROY
  RECT box;     // the client area less the scroll bar's width
  IndexList* list;
  struct FontSpec fontSpec;
};
extern SectionDialogState SectionDialog;
// The side tapped, currentArticle after Done or OK, 0 after Cancel.
WORD ChooseSection(HINSTANCE instance, HWND owner, WORD currentArticle, const struct FontSpec* fontSpec);
BOOL ChooseSectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void OpenIndexList();
void UpdateIndexScrollBar();

// About and the update check (about.cpp).
BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the link button its underlined bold font and the size of its text;
// returns the font, or none when it could not be made.
HFONT PrepareLinkButton(HWND dialog);
void DrawLinkButton(HWND dialog, int id, const DRAWITEMSTRUCT* item);
// Appends text to a URL of 200 units as a query wants it: a space as '+',
// letters, digits, '.' and '/' as they are, anything else as %XX.
void EscapeQueryText(WCHAR* url, int* length, const WCHAR* text);
void OpenUrl(HWND window, LPCWSTR url);
void OpenVendorSite(HWND window);
void CheckForUpdates(HWND window);

// The Choose Font dialog (font_dialog.cpp). It edits the FontSpec it is
// given, on OK only; a letter base of 0 becomes 1488 when it opens.
struct FaceRecord {
  FaceRecord* next;
  WCHAR faceName[LF_FACESIZE];
  BYTE charSet;       // HEBREW_CHARSET for a face with the Hebrew letters
  BYTE firstOfBlock;  // records come in blocks, freed through their first
};

// One set for the program, from WM_INITDIALOG to the closing button.
struct FontDialogState {
  FaceRecord* faces;       // in enumeration order
  FaceRecord** faceTail;   // where the next record is hung
  FaceRecord* nextRecord;  // the next free record of the current block
  int recordsLeft;         // in that block
  HFONT previewFont;       // on the preview, owned by the dialog
  LOGFONTW description;    // only the face name and height, from the lists
  struct FontSpec* fontSpec;
};
extern FontDialogState FontDialog;

#define FONT_BASE_CHANGED 0
#define FONT_APPLY 1
#define FONT_LIST_CHANGED 2

// Runs dialog 105 modally over owner on fontSpec: IDOK, IDCANCEL, or -1 when
// the dialog could not be made.
int RunFontDialog(HWND owner, struct FontSpec* fontSpec);
BOOL FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InitFontDialog(HWND dialog, struct FontSpec* fontSpec);
void UpdateFontChoice(HWND dialog, int mode);
void SetPreviewLetters(HWND dialog, LONG base);
int AddFaceRecord(const LOGFONTW* face, const TEXTMETRICW* metrics, DWORD type, LPARAM param);
void ResetFaceList();
void FreeFaceList();
