// The X11 CLIPBOARD selection. What the program publishes is offered as
// UTF-8 text and as RTF; what another program holds is read back the same
// way. One thread owns the connection: it answers other programs' requests
// and carries out the program's, every wait bounded.
#include "platform/backend/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend/x11_clipboard_data.h"
#include "platform/clipboard_bridge.h"

namespace {

using namespace x11clip;
using Clock = std::chrono::steady_clock;

// An owner that has not answered by then is taken to be gone; a whole fetch,
// incremental transfers included, ends by kFetchTime however the pieces come.
constexpr auto kAnswerTime = std::chrono::milliseconds(1000);
constexpr auto kFetchTime = std::chrono::milliseconds(5000);
constexpr auto kManagerTime = std::chrono::milliseconds(2000);

// The thread's alone while it runs.
struct Connection {
  Display* display = nullptr;
  Window window = 0;
  Atom atoms[kAtomCount]{};
  Offers offers;
  Time ownedSince = CurrentTime;
  bool owner = false;
};

// Between the program's thread and the connection's, which takes a
// publication before a fetch asked after it.
struct Shared {
  std::mutex mutex;
  std::condition_variable answered;
  bool publish = false;
  Offers offers;
  uint64_t publications = 0;  // asked for so far
  uint64_t owned = 0;         // the last one the selection holds
  bool fetch = false;
  bool fetched = false;
  bool fetchedOwn = false;
  Offers result;
  bool stop = false;
};

struct Bridge {
  Connection connection;
  Shared shared;
  std::thread thread;
  int wakePipe[2] = {-1, -1};
  bool running = false;
};

Bridge& TheBridge() {
  static Bridge* b = new Bridge;
  return *b;
}

// The process's X error handler, from before SDL opens its connections to
// the end: errors on the clipboard's own connection (a requestor that went
// away while we answered) are no reason to stop, nor is a window that went
// away before a request about it arrived, on whichever connection: SDL's
// wake-up events, sent from another thread on a connection of their own,
// meet the window it has just destroyed at exit. Other errors go to the
// handler that was there before.
XErrorHandler g_previousHandler = nullptr;

int IgnoreWindowsGone(Display* display, XErrorEvent* error) {
  if (display == TheBridge().connection.display) return 0;
  if (error->error_code == BadWindow) return 0;
  return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

void Poke() {
  char c = 1;
  ssize_t n = write(TheBridge().wakePipe[1], &c, 1);
  (void)n;
}

struct Want {
  Window window;
  int type;
  Atom a;
  Atom b;
};

Bool Matches(Display*, XEvent* e, XPointer arg) {
  const Want& w = *reinterpret_cast<const Want*>(arg);
  if (e->type != w.type || e->xany.window != w.window) return False;
  if (w.type == SelectionNotify) return e->xselection.selection == w.a && e->xselection.target == w.b;
  return e->xproperty.atom == w.a && e->xproperty.state == PropertyNewValue;
}

// Other events stay queued for the thread's loop.
bool WaitFor(Connection& c, Want want, XEvent* out, Clock::time_point deadline) {
  for (;;) {
    if (XCheckIfEvent(c.display, out, Matches, reinterpret_cast<XPointer>(&want))) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(c.display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
}

bool WaitFor(Connection& c, Want want, XEvent* out) { return WaitFor(c, want, out, Clock::now() + kAnswerTime); }

// Reads and deletes one of our window's properties; false when it does not
// exist or is too large.
bool ReadProperty(Connection& c, Atom property, Property* out) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c.display, c.window, property, 0, kMaxBytes / 4, True, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success)
    return false;
  bool ok = TakeProperty(type, format, items, after, data, out);
  if (!ok && type != None) XDeleteProperty(c.display, c.window, property);
  if (data != nullptr) XFree(data);
  return ok;
}

// The clipboard's owner, through the server, for one fetch.
Owner OwnerOn(Connection& c) {
  Clock::time_point ends = Clock::now() + kFetchTime;
  auto deadline = [ends] { return std::min(ends, Clock::now() + kAnswerTime); };
  Owner owner;
  owner.convert = [&c, deadline](Atom target, Property* out) {
    Atom transfer = c.atoms[kTransfer];
    XDeleteProperty(c.display, c.window, transfer);
    XConvertSelection(c.display, c.atoms[kClipboard], target, transfer, c.window, CurrentTime);
    XEvent e;
    if (!WaitFor(c, {c.window, SelectionNotify, c.atoms[kClipboard], target}, &e, deadline())) return Answer::kSilent;
    if (e.xselection.property == None || !ReadProperty(c, transfer, out)) return Answer::kRefused;
    return Answer::kData;
  };
  // An owner that keeps sending is stopped by the clock, not by a wait.
  owner.nextPiece = [&c, deadline, ends](Property* piece) {
    XEvent e;
    if (Clock::now() >= ends) return Piece::kTimeout;
    if (!WaitFor(c, {c.window, PropertyNotify, c.atoms[kTransfer], None}, &e, deadline())) return Piece::kTimeout;
    return ReadProperty(c, c.atoms[kTransfer], piece) ? Piece::kData : Piece::kNothing;
  };
  return owner;
}

// What another program holds; *own when it is ours.
Offers FetchFromOwner(Connection& c, bool* own) {
  Window owner = XGetSelectionOwner(c.display, c.atoms[kClipboard]);
  *own = owner == c.window;
  if (owner == None || *own) return {};
  return FetchOffers(c.atoms, OwnerOn(c));
}

size_t MaxPropertyBytes(Display* d) {
  long units = XExtendedMaxRequestSize(d);
  if (units == 0) units = XMaxRequestSize(d);
  return static_cast<size_t>(units) * 4 - 256;
}

// Writes one target into a requestor's property; false when we do not offer
// it. Data too large for one request is refused rather than sent in pieces.
bool Put(Connection& c, Window requestor, Atom target, Atom property) {
  if (target == c.atoms[kTargets]) {
    std::vector<long> list{static_cast<long>(c.atoms[kTargets]), static_cast<long>(c.atoms[kTimestamp]),
                           static_cast<long>(c.atoms[kMultiple])};
    for (const auto& [atom, bytes] : c.offers) list.push_back(static_cast<long>(atom));
    XChangeProperty(c.display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    return true;
  }
  if (target == c.atoms[kTimestamp]) {
    long t = static_cast<long>(c.ownedSince);
    XChangeProperty(c.display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&t), 1);
    return true;
  }
  auto it = c.offers.find(target);
  if (it == c.offers.end() || it->second.size() > MaxPropertyBytes(c.display)) return false;
  XChangeProperty(c.display, requestor, property, target, 8, PropModeReplace, it->second.data(),
                  static_cast<int>(it->second.size()));
  return true;
}

// MULTIPLE: the requestor's property lists target and property pairs; the
// targets we cannot give become None.
bool PutMultiple(Connection& c, Window requestor, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(c.display, requestor, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &items,
                         &after, &data) != Success)
    return false;
  long* pairs = reinterpret_cast<long*>(data);
  bool ok = AnswerMultiple(format, items, pairs, c.atoms[kMultiple],
                           [&](Atom target, Atom where) { return Put(c, requestor, target, where); });
  if (ok) XChangeProperty(c.display, requestor, property, type, 32, PropModeReplace, data, static_cast<int>(items));
  if (data != nullptr) XFree(data);
  return ok;
}

void Serve(Connection& c, const XSelectionRequestEvent& r) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = c.display;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.property = None;
  reply.xselection.time = r.time;
  Atom property = r.property != None ? r.property : r.target;
  bool ours = c.owner && r.owner == c.window && r.selection == c.atoms[kClipboard] &&
              (r.time == CurrentTime || c.ownedSince == CurrentTime || r.time >= c.ownedSince);
  if (ours && (r.target == c.atoms[kMultiple] ? r.property != None && PutMultiple(c, r.requestor, property)
                                              : Put(c, r.requestor, r.target, property)))
    reply.xselection.property = property;
  XSendEvent(c.display, r.requestor, False, NoEventMask, &reply);
  XFlush(c.display);
}

void Handle(Connection& c, const XEvent& e) {
  if (e.type == SelectionRequest) {
    Serve(c, e.xselectionrequest);
  } else if (e.type == SelectionClear && e.xselectionclear.window == c.window &&
             e.xselectionclear.selection == c.atoms[kClipboard] &&
             XGetSelectionOwner(c.display, c.atoms[kClipboard]) != c.window) {
    c.owner = false;
  }
}

// A server time for taking the selection: the time of a change to our own
// window.
Time ServerTime(Connection& c) {
  unsigned char none = 0;
  XChangeProperty(c.display, c.window, c.atoms[kClock], XA_STRING, 8, PropModeAppend, &none, 0);
  XEvent e;
  return WaitFor(c, {c.window, PropertyNotify, c.atoms[kClock], None}, &e) ? e.xproperty.time : CurrentTime;
}

void Own(Connection& c) {
  c.ownedSince = ServerTime(c);
  XSetSelectionOwner(c.display, c.atoms[kClipboard], c.window, c.ownedSince);
  c.owner = XGetSelectionOwner(c.display, c.atoms[kClipboard]) == c.window;
}

// A clipboard manager, when one runs, keeps the data after we are gone.
void HandOver(Connection& c) {
  if (!c.owner || c.offers.empty() || XGetSelectionOwner(c.display, c.atoms[kManager]) == None) return;
  XConvertSelection(c.display, c.atoms[kManager], c.atoms[kSaveTargets], None, c.window, CurrentTime);
  Clock::time_point deadline = Clock::now() + kManagerTime;
  for (;;) {
    while (XPending(c.display) > 0) {
      XEvent e;
      XNextEvent(c.display, &e);
      if (e.type == SelectionNotify && e.xselection.selection == c.atoms[kManager]) return;
      Handle(c, e);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pollfd p{ConnectionNumber(c.display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
}

void Run() {
  Bridge& b = TheBridge();
  Connection& c = b.connection;
  Shared& s = b.shared;
  for (;;) {
    while (XPending(c.display) > 0) {
      XEvent e;
      XNextEvent(c.display, &e);
      Handle(c, e);
    }
    bool stop = false, publish = false, fetch = false;
    Offers offers;
    uint64_t publication = 0;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      stop = s.stop;
      publish = s.publish;
      fetch = s.fetch;
      if (publish) offers = std::move(s.offers);
      publication = s.publications;
      s.publish = s.fetch = false;
    }
    if (publish) {
      c.offers = std::move(offers);
      Own(c);
      std::lock_guard<std::mutex> lock(s.mutex);
      s.owned = publication;
      s.answered.notify_all();
    }
    if (fetch) {
      bool own = false;
      Offers got = FetchFromOwner(c, &own);
      std::lock_guard<std::mutex> lock(s.mutex);
      s.result = std::move(got);
      s.fetchedOwn = own;
      s.fetched = true;
      s.answered.notify_all();
    }
    if (stop) {
      HandOver(c);
      return;
    }
    if (publish || fetch) continue;
    pollfd p[2] = {{ConnectionNumber(c.display), POLLIN, 0}, {b.wakePipe[0], POLLIN, 0}};
    poll(p, 2, -1);
    char drain[64];
    while (read(b.wakePipe[0], drain, sizeof drain) > 0) {
    }
  }
}

// Returns once the selection holds the new data (or the server took too
// long): another program that pastes right after the copy gets it.
void Publish(const std::map<UINT, Bytes>& formats) {
  Bridge& b = TheBridge();
  Shared& s = b.shared;
  if (!b.running) return;
  Offers offers = OffersOf(formats, b.connection.atoms);
  std::unique_lock<std::mutex> lock(s.mutex);
  s.offers = std::move(offers);
  s.publish = true;
  uint64_t publication = ++s.publications;
  Poke();
  s.answered.wait_for(lock, 2 * kAnswerTime, [&s, publication] { return s.owned >= publication; });
}

bool Fetch(std::map<UINT, Bytes>* formats) {
  Bridge& b = TheBridge();
  Shared& s = b.shared;
  if (!b.running || formats == nullptr) return false;
  Offers got;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.fetch = true;
    s.fetched = false;
    Poke();
    s.answered.wait(lock, [&s] { return s.fetched; });
    if (s.fetchedOwn) return false;
    got = std::move(s.result);
  }
  *formats = FormatsOf(got, b.connection.atoms);
  return true;
}

}  // namespace

bool X11ClipboardStart(std::string* error) {
  Bridge& b = TheBridge();
  if (b.running) return true;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == 0) {
    *error = "no X display ($DISPLAY is not set)";
    return false;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    *error = std::string("cannot open the X display ") + name;
    return false;
  }
  if (pipe2(b.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(d);
    *error = "cannot make a pipe";
    return false;
  }
  Connection& c = b.connection;
  c = Connection{};
  c.display = d;
  XInternAtoms(d, const_cast<char**>(kAtomNames), kAtomCount, False, c.atoms);
  c.window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, c.window, PropertyChangeMask);
  XFlush(d);
  Shared& s = b.shared;
  s.publish = s.fetch = s.fetched = s.fetchedOwn = s.stop = false;
  s.publications = s.owned = 0;
  s.offers.clear();
  s.result.clear();
  b.running = true;
  b.thread = std::thread(Run);
  return true;
}

void X11ClipboardStop() {
  Bridge& b = TheBridge();
  if (!b.running) return;
  {
    std::lock_guard<std::mutex> lock(b.shared.mutex);
    b.shared.stop = true;
  }
  Poke();
  b.thread.join();
  Connection& c = b.connection;
  XDestroyWindow(c.display, c.window);
  XSync(c.display, False);
  XCloseDisplay(c.display);
  c = Connection{};
  close(b.wakePipe[0]);
  close(b.wakePipe[1]);
  b.wakePipe[0] = b.wakePipe[1] = -1;
  b.running = false;
}

void X11PrepareForThreads() {
  static bool prepared = [] {
    XInitThreads();
    g_previousHandler = XSetErrorHandler(IgnoreWindowsGone);
    return true;
  }();
  (void)prepared;
}

const ClipboardBridge& X11ClipboardBridge() {
  static const ClipboardBridge bridge{Publish, Fetch};
  return bridge;
}
