// The desktop backend: the device screen in an SDL window on the user's
// display, the mouse as the pen, the keyboard, and the system clipboard.
// Internal to the platform.
#pragma once

struct Backend;

const Backend& DesktopBackend();

// Whether a display is there to open a window on ($DISPLAY or $WAYLAND_DISPLAY).
bool DesktopDisplayNamed();

// Stores the window's size and place for the next run, as closing the
// backend does; early, so that they join the run's last write.
void DesktopKeepPlace();

// After the window's closing ended the input: input is taken again, so that
// one last message can be answered before the backend closes.
void DesktopTakeInputAgain();

// How many window pixels show one screen pixel; 0 (the default) takes the
// largest whole factor that fits the display. Read when the backend opens.
void DesktopSetScale(int scale);
// The screen's size came from the options: the last run's does not apply.
void DesktopScreenChosen();
constexpr int kMaxDesktopScale = 16;
