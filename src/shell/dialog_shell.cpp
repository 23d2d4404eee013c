// The handheld set-up that the full-screen dialogs share: the shell sizes the
// dialog to the screen, and in full-screen mode the dialog also takes the
// taskbar's strip at the top.
#include "shell/shell_state.h"

void InitDialogShell(HWND dialog, DWORD flags) {
  SHINITDLGINFO info{};
  info.dwMask = SHIDIM_FLAGS;
  info.hDlg = dialog;
  info.dwFlags = FullScreen ? flags : flags | SHIDIF_DONEBUTTON;
  SHInitDialog(&info);
  if (FullScreen) {
    RECT r{};
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, r.left, 0, r.right, r.bottom, FALSE);
  }
}
