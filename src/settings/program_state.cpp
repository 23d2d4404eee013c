/*
 * Defines the program-wide globals; static storage starts them at zero.
 */
#include "settings/program_state.h"

WORD CurrentArticle;
HWND MainWindow;
HBITMAP IndexIcons[3];
