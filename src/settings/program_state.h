// Program-wide state that the layers below the shell read: the side on
// screen, the main window and the index list's icons. The shell sets them;
// zero at start.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

#define SETTINGS_KEY u"Software\\Varnatek\\Lumora"
#define SWITCHES_KEY u"software\\Varnatek"

// The ArticleNumber of the main text on screen (odd), 0 before start-up has
// made it valid.
extern WORD CurrentArticle;
// The main window, once WM_CREATE has begun.
extern HWND MainWindow;

// The index list's 9 x 9 icons: the plus box, the minus box and the
// document (bitmaps 201 to 203), loaded with the settings and deleted at exit.
extern HBITMAP IndexIcons[3];
