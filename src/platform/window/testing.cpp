// The reset that tests start from.
#include "platform/window/testing.h"

#include "platform/backend/backend.h"
#include "platform/backend/testing.h"
#include "platform/gdi/screen.h"
#include "platform/window/core.h"

// Starting first means the platform classes and taskbar exist before the reset, so ResetCore keeps
// them.
void TestResetWindowSystem() {
  win::EnsureStarted();
  CloseBackend();
  TestResetHeadless();
  win::ResetCore();
  win::ResetLoop();
  win::ResetSystem();
  // Tests start on a 240 by 320 screen; exposing all of it and pumping messages leaves a fresh
  // repaint.
  if (ScreenWidth() != 240 || ScreenHeight() != 320) ScreenResize(240, 320);
  win::ResetShell();
  win::Expose({0, 0, ScreenWidth(), ScreenHeight()});
  TestPumpMessages();
}
