// A private X display for the desktop tests: Xvfb on a display number it
// picks itself, other programs run against it, and what the tests ask of
// the X server directly.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Xvfb for the life of the object; DISPLAY names it meanwhile.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();
  // False, with the reason, when Xvfb does not start.
  bool Start(std::string* why);

 private:
  pid_t pid_ = -1;
};

// Whether a program is on PATH.
bool Installed(const std::string& program);

struct Ran {
  int code = -1;  // -1: killed, or never started
  std::string out;
};
// Runs a program to its end, its standard output kept when asked (else
// thrown away, so that a child it leaves behind cannot hold it open).
// Killed after limitSeconds, which only guards against a hang.
Ran RunProgram(const std::vector<std::string>& argv, bool keepOutput, int limitSeconds = 30);
pid_t StartProgram(const std::vector<std::string>& argv);
// Its exit code, or -1 when it had to be killed.
int FinishProgram(pid_t pid, int limitSeconds);

// The X window of the visible window whose title matches the pattern, as
// xdotool names it, once there is one (empty when none came in 30 s).
std::string FindWindow(const std::string& title);
struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
};
Geometry GeometryOf(const std::string& window);

// Asks a top-level window to close as a window manager does (WM_DELETE_WINDOW).
bool AskToClose(unsigned long window);
// The whole screen, or a part of it, as a PNG.
bool SaveScreenPng(const std::string& path, std::string* why);
bool SaveScreenPng(const std::string& path, const Geometry& part, std::string* why);
// The colour at a point of the screen, 0xRRGGBB, or -1.
long ScreenPixel(int x, int y);
// The colours of a part of the screen, 0xRRGGBB rows; empty when it cannot
// be read or does not lie on the screen.
std::vector<uint32_t> ScreenPart(const Geometry& part);

// The characters as `xdotool key` arguments: the codes of keys that carry
// them, put on keys that carried nothing, as a layout's keys do. (`xdotool type` lends a key to a character no
// key carries and takes it back at once, before a busy program has read what
// the key meant.) Empty when there are too few spare keys.
std::vector<std::string> KeysTyping(const std::vector<unsigned long>& characters);

// On a connection of the caller's, requests about a window that no longer
// exists: one answered at once, and a sent event whose error comes only when
// the connection closes. Null when there is no display.
void* AskAboutAGoneWindow();
void CloseConnection(void* connection);
// A connection of the caller's, and the owner of the CLIPBOARD selection as
// the server tells it there and then (0 for none).
void* OpenConnection();
unsigned long ClipboardOwner(void* connection);

// Takes the CLIPBOARD selection and answers every request with an
// incremental transfer that never ends: a piece every few milliseconds,
// never the empty one.
class EndlessOwner {
 public:
  EndlessOwner();
  ~EndlessOwner();
  EndlessOwner(const EndlessOwner&) = delete;
  EndlessOwner& operator=(const EndlessOwner&) = delete;
  bool Owns() const { return owns_; }
  // Pieces sent so far.
  long Pieces() const;

 private:
  void Serve();
  void* display_ = nullptr;
  unsigned long window_ = 0;
  int stop_[2] = {-1, -1};
  bool owns_ = false;
  struct Shared;
  Shared* shared_ = nullptr;
};

// Takes the CLIPBOARD selection and never answers a request for it.
class SilentOwner {
 public:
  SilentOwner();
  ~SilentOwner();
  bool Owns() const { return owns_; }

 private:
  void* display_ = nullptr;
  bool owns_ = false;
};
