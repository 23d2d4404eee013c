// Xvfb and the programs the desktop tests run beside it.
#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

// Passed to posix_spawnp, so each child gets the current environment, including the DISPLAY that
// Start sets.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// stdout goes to `out` (or nowhere); stderr stays the test's unless quiet.
pid_t Spawn(const std::vector<std::string>& argv, int out, bool quiet, int extra = -1) {
  // The child's stdin is /dev/null. stdout is duplicated from out or discarded, stderr is
  // discarded only when quiet, and extra becomes the child's fd 3. dup2 leaves the new descriptors
  // without close-on-exec, so the child keeps them even though the pipes are opened with
  // O_CLOEXEC.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (extra >= 0) posix_spawn_file_actions_adddup2(&actions, extra, 3);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // An empty argv or a failed spawn gives -1; posix_spawnp searches PATH for the program.
  if (args[0] == nullptr || posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Clamped at 0, so a passed deadline makes poll return at once instead of getting a negative
// timeout, which would mean waiting for ever.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d != nullptr) XCloseDisplay(d);
  }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

VirtualDisplay::~VirtualDisplay() {
  // Only a started server is stopped: SIGTERM first, then up to 10 seconds before FinishProgram
  // kills it. DISPLAY is then unset so nothing later reaches the stopped server.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  FinishProgram(pid_, 10);
  unsetenv("DISPLAY");
}

bool VirtualDisplay::Start(std::string* why) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe";
    return false;
  }
  // -displayfd 3 makes Xvfb choose a free display and write its number and a newline to fd 3, the
  // pipe's write end. -noreset keeps the server as it is when its last client leaves.
  pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, -1, true,
               fds[1]);
  // The parent's copy of the write end is closed, so read sees end of file if Xvfb exits without
  // writing.
  close(fds[1]);
  std::string number;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  // Reads until a newline arrives, the spawn has failed, the pipe ends or 30 seconds pass.
  while (pid_ > 0 && number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
    char buffer[16];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb did not start";
    return false;
  }
  // For example, the text 99 followed by a newline becomes DISPLAY :99.
  number.resize(number.find('\n'));
  setenv("DISPLAY", (":" + number).c_str(), 1);
  // SDL is pointed at X11 so that programs under test use this display and not a Wayland session.
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return true;
}

bool Installed(const std::string& program) {
  // Searches each PATH folder for an executable file of that name, or /usr/bin and /bin when PATH
  // is unset. For /a:/b, start goes 0, then 3, then 6, which is past the end, so the loop stops. A
  // trailing colon gives one last empty folder, tried relative to the working directory.
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

Ran RunProgram(const std::vector<std::string>& argv, bool keepOutput, int limitSeconds) {
  Ran ran;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
  int fds[2] = {-1, -1};
  // Without keepOutput both fds stay -1: stdout goes to /dev/null and the read loop is skipped.
  if (keepOutput && pipe2(fds, O_CLOEXEC) != 0) return ran;
  pid_t pid = Spawn(argv, fds[1], false);
  // The parent's write end is closed so read sees end of file once every process holding it has
  // closed it.
  if (fds[1] >= 0) close(fds[1]);
  if (pid <= 0) {
    if (fds[0] >= 0) close(fds[0]);
    return ran;
  }
  while (fds[0] >= 0) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
    char buffer[65536];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    ran.out.append(buffer, static_cast<size_t>(n));
  }
  if (fds[0] >= 0) close(fds[0]);
  // Waits for whatever is left of the time limit, at least one second, after which FinishProgram
  // kills the program.
  ran.code = FinishProgram(pid, std::max(1, MillisecondsLeft(deadline) / 1000));
  return ran;
}

pid_t StartProgram(const std::vector<std::string>& argv) { return Spawn(argv, -1, false); }

int FinishProgram(pid_t pid, int limitSeconds) {
  // Returns the exit code, or -1 for no process, death by a signal, a waitpid error or the time
  // limit. It polls every 10 ms; at the limit it kills with SIGKILL and reaps the process so no
  // zombie stays.
  if (pid <= 0) return -1;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(10000);
  }
}

std::string FindWindow(const std::string& title) {
  // Tries 1500 times, 20 ms apart plus each run, for a visible window whose name matches the
  // pattern. It returns the first id xdotool prints, or an empty string.
  for (int i = 0; i < 1500; ++i) {
    Ran r = RunProgram({"xdotool", "search", "--onlyvisible", "--name", title}, true);
    std::istringstream ids(r.out);
    std::string id;
    if (r.code == 0 && ids >> id) return id;
    usleep(20000);
  }
  return "";
}

Geometry GeometryOf(const std::string& window) {
  Geometry g;
  // Reads the KEY=VALUE lines of --shell output; lines for other keys are ignored.
  Ran r = RunProgram({"xdotool", "getwindowgeometry", "--shell", window}, true);
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

bool AskToClose(unsigned long window) {
  // Sends WM_DELETE_WINDOW as a WM_PROTOCOLS client message, as a window manager's close button
  // does. XSync makes sure the event has gone before the connection closes. The result says only
  // that XSendEvent succeeded, not that the program closed.
  DisplayHandle d(XOpenDisplay(nullptr));
  if (d == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(d.get(), window, False, NoEventMask, &e) != 0;
  XSync(d.get(), False);
  return sent;
}

namespace {

// The root window's pixels as 0xRRGGBB rows.
bool GrabScreen(int x, int y, int* width, int* height, std::vector<uint32_t>* pixels) {
  // A width or height of 0 or less means the root window's full extent. A rectangle reaching
  // outside the root fails rather than being clipped. Each pixel keeps its low 24 bits.
  DisplayHandle d(XOpenDisplay(nullptr));
  if (d == nullptr) return false;
  Window root = DefaultRootWindow(d.get());
  XWindowAttributes a;
  if (!XGetWindowAttributes(d.get(), root, &a)) return false;
  if (*width <= 0) *width = a.width;
  if (*height <= 0) *height = a.height;
  if (x < 0 || y < 0 || x + *width > a.width || y + *height > a.height) return false;
  XImage* image = XGetImage(d.get(), root, x, y, static_cast<unsigned>(*width), static_cast<unsigned>(*height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  pixels->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height));
  for (int row = 0; row < *height; ++row)
    for (int col = 0; col < *width; ++col)
      (*pixels)[static_cast<size_t>(row) * static_cast<size_t>(*width) + static_cast<size_t>(col)] =
          static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

}  // namespace

long ScreenPixel(int x, int y) {
  // A 1 x 1 grab. It returns -1 for a point outside the screen or no display, a value no 24-bit
  // colour takes.
  int w = 1, h = 1;
  std::vector<uint32_t> pixels;
  return GrabScreen(x, y, &w, &h, &pixels) ? static_cast<long>(pixels[0]) : -1;
}

std::vector<uint32_t> ScreenPart(const Geometry& part) {
  int w = part.width, h = part.height;
  std::vector<uint32_t> pixels;
  // Unlike GrabScreen, a zero or negative size gives no pixels rather than the whole screen.
  if (w <= 0 || h <= 0 || !GrabScreen(part.x, part.y, &w, &h, &pixels)) pixels.clear();
  return pixels;
}

// An all-zero part makes GrabScreen take the whole screen.
bool SaveScreenPng(const std::string& path, std::string* why) { return SaveScreenPng(path, Geometry{0, 0, 0, 0}, why); }

bool SaveScreenPng(const std::string& path, const Geometry& part, std::string* why) {
  int w = part.width, h = part.height;
  std::vector<uint32_t> pixels;
  if (!GrabScreen(part.x, part.y, &w, &h, &pixels)) {
    *why = "cannot read the screen";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *why = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, which then returns nonzero and leaves ok
  // false. The structs are destroyed and the file is closed on both paths.
  bool ok = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        // Splits 0xRRGGBB into the red, green and blue bytes of an RGB row.
        row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // A failed close also counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *why = "cannot write " + path;
  return ok;
}

// Puts each keysym on a key that has none; the keys' codes, or none when
// there are too few such keys.
static std::vector<int> MapSpareKeys(const std::vector<unsigned long>& keysyms) {
  std::vector<int> codes;
  DisplayHandle d(XOpenDisplay(nullptr));
  if (d == nullptr) return codes;
  int lowest = 0, highest = 0, width = 0;
  XDisplayKeycodes(d.get(), &lowest, &highest);
  KeySym* map = XGetKeyboardMapping(d.get(), static_cast<KeyCode>(lowest), highest - lowest + 1, &width);
  if (map == nullptr) return codes;
  // The lowest code stays free: other programs borrow it for what they type.
  for (int code = lowest + 1; code <= highest && codes.size() < keysyms.size(); ++code) {
    bool spare = true;
    // A key is spare when every column of its row is NoSymbol; the row for a code starts at (code
    // - lowest) * width.
    for (int i = 0; i < width; ++i) spare = spare && map[(code - lowest) * width + i] == NoSymbol;
    if (!spare) continue;
    // Two columns per key, unshifted and shifted, both holding the same symbol, so Shift changes
    // nothing.
    KeySym both[2] = {keysyms[codes.size()], keysyms[codes.size()]};
    XChangeKeyboardMapping(d.get(), code, 2, both, 1);
    codes.push_back(code);
  }
  XFree(map);
  // XSync so the new mapping reaches the server before xdotool presses the keys.
  XSync(d.get(), False);
  if (codes.size() < keysyms.size()) codes.clear();
  return codes;
}

std::vector<std::string> KeysTyping(const std::vector<unsigned long>& characters) {
  // Each distinct character gets one key, and a repeated character reuses its key. The result has
  // one decimal key code string per character, in order, which the caller passes to xdotool key.
  std::vector<unsigned long> distinct;
  for (unsigned long c : characters)
    if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
  std::vector<unsigned long> keysyms;
  for (unsigned long c : distinct) keysyms.push_back(0x1000000 | c);  // the keysym of a Unicode character
  std::vector<int> codes = MapSpareKeys(keysyms);
  std::vector<std::string> keys;
  if (codes.empty()) return keys;
  for (unsigned long c : characters)
    keys.push_back(std::to_string(codes[std::find(distinct.begin(), distinct.end(), c) - distinct.begin()]));
  return keys;
}

void* AskAboutAGoneWindow() {
  // Makes requests about a window it has just destroyed. XGetWindowAttributes waits for a reply,
  // so its error arrives during the call. The XSendEvent request is only flushed, so its error is
  // read later, for example when the returned connection is closed.
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return nullptr;
  Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, gone);
  XWindowAttributes attributes;
  XGetWindowAttributes(d, gone, &attributes);
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = gone;
  wake.xclient.format = 32;
  XSendEvent(d, gone, False, NoEventMask, &wake);
  XFlush(d);
  return d;
}

void* OpenConnection() { return XOpenDisplay(nullptr); }

unsigned long ClipboardOwner(void* connection) {
  Display* d = static_cast<Display*>(connection);
  // 0 when there is no connection or the CLIPBOARD selection has no owner; otherwise the owning
  // window's id.
  return d == nullptr ? 0 : XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
}

void CloseConnection(void* connection) {
  if (connection != nullptr) XCloseDisplay(static_cast<Display*>(connection));
}

// pieces is atomic because Serve counts on its own thread while Pieces reads from the test's
// thread.
struct EndlessOwner::Shared {
  std::thread thread;
  std::atomic<long> pieces{0};
};

EndlessOwner::EndlessOwner() : shared_(new Shared) {
  Display* d = XOpenDisplay(nullptr);
  // Without a display or the stop pipe, no thread starts, so the destructor finds nothing to join.
  if (d == nullptr || pipe2(stop_, O_CLOEXEC) != 0) return;
  display_ = d;
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  XSetSelectionOwner(d, clipboard, window_, CurrentTime);
  // Owns reports whether the server really gave this window the selection.
  owns_ = XGetSelectionOwner(d, clipboard) == window_;
  shared_->thread = std::thread([this] { Serve(); });
}

long EndlessOwner::Pieces() const { return shared_->pieces.load(); }

void EndlessOwner::Serve() {
  // Answers every request for the selection with an INCR announcement of 1 MiB. Once the reader
  // deletes the property, its signal to send pieces, Serve appends 64-byte pieces every 20 ms and
  // never sends the empty piece that would end the transfer. It runs until a byte arrives on the
  // stop pipe.
  Display* d = static_cast<Display*>(display_);
  Atom incr = XInternAtom(d, "INCR", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  struct Transfer {
    Window requestor;
    Atom property;
    bool started;  // the reader took the announcement: pieces may follow
  };
  std::vector<Transfer> transfers;
  for (;;) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        // A request without a property names the target as the property, as older clients do.
        Atom property = r.property != None ? r.property : r.target;
        // Xlib reads format 32 data as longs, so the size is a long.
        long size = 1 << 20;
        // Selects property changes on the requestor's window so its deletions arrive as
        // PropertyNotify.
        XSelectInput(d, r.requestor, PropertyChangeMask);
        XChangeProperty(d, r.requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size),
                        1);
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.property = property;
        reply.xselection.time = r.time;
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        // A new request on the same property starts that transfer again.
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [&](const Transfer& t) {
                                         return t.requestor == r.requestor && t.property == property;
                                       }),
                        transfers.end());
        transfers.push_back({r.requestor, property, false});
      } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
        for (Transfer& t : transfers)
          if (t.requestor == e.xproperty.window && t.property == e.xproperty.atom) t.started = true;
      }
    }
    // A piece every 20 ms, whether the last was taken or not: the reader
    // always has one more coming.
    for (const Transfer& t : transfers) {
      if (!t.started) continue;
      // The letter x followed by 63 zero bytes.
      unsigned char piece[64] = {'x'};
      XChangeProperty(d, t.requestor, t.property, utf8, 8, PropModeAppend, piece, sizeof piece);
      ++shared_->pieces;
    }
    XFlush(d);
    pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // Wakes on X events, on a stop byte, or after 20 ms.
    poll(p, 2, 20);
    if (p[1].revents != 0) return;
  }
}

EndlessOwner::~EndlessOwner() {
  // A byte on the pipe ends Serve. Serve is joined before the display closes because it still uses
  // the connection. If the write fails, the destructor aborts rather than wait on a join that
  // could never return.
  if (shared_->thread.joinable()) {
    char c = 1;
    if (write(stop_[1], &c, 1) != 1) std::abort();
    shared_->thread.join();
  }
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
  for (int fd : stop_)
    if (fd >= 0) close(fd);
  delete shared_;
}

SilentOwner::SilentOwner() {
  // Takes the CLIPBOARD selection and never reads its events, so requests for the data get no
  // answer. Closing the connection in the destructor gives the selection up.
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return;
  display_ = d;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  owns_ = XGetSelectionOwner(d, clipboard) == w;
}

SilentOwner::~SilentOwner() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}
