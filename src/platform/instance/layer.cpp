// The receiving side: a listener thread takes each connection's request and
// queues it for the window thread, whose loops run it (DeliverRequests, also
// from nested modal loops) and answer on the connection.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/backend/backend.h"
#include "platform/instance/instance.h"
#include "platform/instance/internal.h"
#include "platform/window/core.h"

namespace instance {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxOpen = 32;    // connections whose request has not come yet
constexpr size_t kMaxQueued = 64;  // requests waiting for the window thread
constexpr int kBacklog = 16;
constexpr int kStartWaitMs = 10000;  // a start-up that takes longer holds no one up

// This returns a reference so that start and stop can set the one running layer.
Layer*& Current() {
  static Layer* layer = nullptr;
  return layer;
}

bool Address(const std::string& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  // Both the path and its terminating NUL must fit in sun_path. The copy includes the NUL.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

uint64_t RandomRun() {
  std::random_device device;
  uint64_t n = 0;
  while (n == 0) n = (static_cast<uint64_t>(device()) << 32) ^ device();
  return n;
}

void Signal(int eventFd) {
  uint64_t one = 1;
  // The write adds 1 to the eventfd counter, which only needs to become readable. A failed write
  // is ignored.
  ssize_t ignored = write(eventFd, &one, sizeof one);
  (void)ignored;
}

void Drain(int eventFd) {
  uint64_t count = 0;
  // The read resets the counter to zero. On an empty counter the non-blocking read fails, and that
  // is ignored.
  ssize_t ignored = read(eventFd, &count, sizeof count);
  (void)ignored;
}

void Respond(int fd, Answer answer, uint64_t process, uint64_t value = 0) {
  SendRecord(fd, EncodeReply(Reply{answer, process, value}));
}

HWND LocalForeground() {
  const Backend& b = CurrentBackend();
  // With no backend focus this process reports no foreground window. System windows and windows
  // being destroyed are not reported either.
  if (b.hasFocus != nullptr && !b.hasFocus()) return nullptr;
  win::Window* w = win::Find(win::TheCore().active);
  return w != nullptr && !w->system && !w->destroying ? w->handle : nullptr;
}

uint64_t Number(HWND h) { return static_cast<uint64_t>(win::NumberOf(h)); }

// One request, on the window thread; false refuses it.
bool Run(const Request& r, uint64_t* value) {
  *value = 0;
  // Finding and asking for the foreground need no target window. The other asks fall through to
  // the window check.
  switch (r.ask) {
    case Ask::kFind:
      *value = Number(win::FindTopLevel(r.anyClass ? nullptr : r.className.c_str(),
                                        r.anyTitle ? nullptr : r.title.c_str(), false));
      return true;
    case Ask::kForeground: *value = Number(LocalForeground()); return true;
    case Ask::kSend:
    case Ask::kSetForeground:
    case Ask::kParent: break;
  }
  // The window number must fit in uintptr_t before it becomes a handle.
  if (r.window > UINTPTR_MAX) return false;
  HWND h = win::HandleOf(static_cast<uintptr_t>(r.window));
  win::Window* w = win::Find(h);
  // Only living top-level windows that are not system windows can be targeted from outside.
  if (w == nullptr || w->parent != nullptr || w->system || w->destroying) return false;
  if (r.ask == Ask::kSend)
    *value = static_cast<uint64_t>(
        SendMessageW(h, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam)));
  else if (r.ask == Ask::kSetForeground)
    *value = SetForegroundWindow(h) ? 1 : 0;
  else
    *value = Number(GetParent(h));
  return true;
}

void UnlinkAtExit() {
  // This removes the socket file when the process exits without StopInstanceLayer.
  if (Layer* l = Current()) unlink(l->socketPath.c_str());
}

void Close(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void Discard(Layer* l) {
  ReleaseStartLock(&l->startLock);
  Close(&l->listenFd);
  Close(&l->stopFd);
  Close(&l->arrivedFd);
  // Discard runs only after the listener is joined or was never started, so the queue is read
  // without the mutex. Each queued request is answered "refused".
  for (Pending& p : l->queue) {
    Respond(p.fd, Answer::kRefused, l->process);
    close(p.fd);
  }
  delete l;
}

}  // namespace

Layer* TheLayer() { return Current(); }

// What the listener can tell without the window thread.
static bool Admissible(const Layer& l, const Request& r) {
  // Finding and the foreground are answered for anyone. Other asks must name this run's random
  // number, so a request aimed at an earlier process with the same pid is refused. Sent messages
  // are limited to those CarriesOnlyNumbers accepts.
  if (r.ask == Ask::kFind || r.ask == Ask::kForeground) return true;
  if (r.process != l.process) return false;
  return r.ask != Ask::kSend || CarriesOnlyNumbers(r.message, static_cast<WPARAM>(r.wParam),
                                                   static_cast<LPARAM>(r.lParam));
}

void Take(Layer& l, int fd, const uint8_t* bytes, ssize_t size) {
  Request r;
  // A size of -1, 0 or kMaxRecord + 1 is refused here.
  bool ok = size > 0 && static_cast<size_t>(size) <= kMaxRecord &&
            DecodeRequest(bytes, static_cast<size_t>(size), &r) && Admissible(l, r);
  if (ok) {
    std::lock_guard<std::mutex> lock(l.mutex);
    // Take runs only on the listener thread in this code, so nothing else grows the queue between
    // this check and the push below.
    ok = l.queue.size() < kMaxQueued;
  }
  if (!ok) {
    Respond(fd, Answer::kRefused, l.process);
    close(fd);
    return;
  }
  // Accepted goes out before the window thread can write the result.
  if (!SendRecord(fd, EncodeReply(Reply{Answer::kAccepted, l.process, 0}))) {
    close(fd);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    l.queue.push_back(Pending{fd, std::move(r)});
  }
  Signal(l.arrivedFd);
  // The eventfd and the backend's wake let the window thread's loops call DeliverRequests.
  if (l.wake != nullptr) l.wake();
}

void Settle() {
  Layer* l = Current();
  // Only the window thread releases the lock. After the first release the descriptor is -1, so
  // later calls do nothing.
  if (l != nullptr && std::this_thread::get_id() == l->windowThread) ReleaseStartLock(&l->startLock);
}

bool SendRecord(int fd, const std::vector<uint8_t>& bytes) {
  // A partial send counts as failure. MSG_NOSIGNAL makes a closed peer an error instead of
  // SIGPIPE.
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(bytes.size());
}

ssize_t ReceiveRecord(int fd, uint8_t (&buffer)[kMaxRecord + 1]) {
  // With MSG_TRUNC, recv reports the record's full length, so an oversize record is recognised
  // even though only part of it was read.
  ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
  return n > static_cast<ssize_t>(kMaxRecord) ? static_cast<ssize_t>(kMaxRecord + 1) : n;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == geteuid();
}

void Listen(Layer* l) {
  struct Open {
    int fd;
    Clock::time_point deadline;
  };
  std::vector<Open> open;
  uint8_t buffer[kMaxRecord + 1];
  for (;;) {
    // Entry 0 is the stop eventfd and entry 1 the listening socket. Entry i+2 is open[i].
    std::vector<pollfd> fds{{l->stopFd, POLLIN, 0}, {l->listenFd, POLLIN, 0}};
    Clock::time_point now = Clock::now();
    int timeout = -1;
    for (const Open& o : open) {
      fds.push_back({o.fd, POLLIN, 0});
      // The time is rounded up, so a deadline 0.4 ms away waits 1 ms instead of spinning with a
      // zero timeout. With no open connections the timeout stays -1 and poll blocks.
      int64_t left = std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(o.deadline - now).count());
      if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    // A stop signal ends the loop before anything else is handled.
    if (fds[0].revents != 0) break;
    now = Clock::now();
    std::vector<Open> waiting;
    for (size_t i = 0; i < open.size(); ++i) {
      if (fds[i + 2].revents != 0) {
        // Any event, whether data, hangup or error, goes to Take. A hangup reads as 0 and an error
        // as -1, and Take refuses both.
        Take(*l, open[i].fd, buffer, ReceiveRecord(open[i].fd, buffer));
      } else if (now < open[i].deadline) {
        waiting.push_back(open[i]);
      } else {
        close(open[i].fd);  // connected and never asked
      }
    }
    open.swap(waiting);
    if (fds[1].revents == 0) continue;
    for (;;) {
      // The socket is non-blocking, so this takes every waiting connection and stops when none is
      // left.
      int fd = accept4(l->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) break;
      // Connections beyond 32 waiting ones, or from another user, are closed without an answer.
      if (open.size() >= kMaxOpen || !SameUser(fd)) {
        close(fd);
        continue;
      }
      open.push_back({fd, now + std::chrono::milliseconds(AnswerTime())});
    }
  }
  // On stop or a poll error, connections that never sent a request are closed. Queued ones are
  // left for Discard.
  for (const Open& o : open) close(o.fd);
}

void DeliverRequests() {
  for (;;) {
    Layer* l = Current();
    // Current is read again on each pass, so the loop ends if the layer is gone. Other threads
    // return at once.
    if (l == nullptr || std::this_thread::get_id() != l->windowThread) return;
    // The eventfd is drained before the queue is checked. A request queued after this signals
    // again.
    Drain(l->arrivedFd);
    Pending p;
    {
      std::lock_guard<std::mutex> lock(l->mutex);
      if (l->queue.empty()) return;
      p = std::move(l->queue.front());
      // The request is taken under the lock and run without it, so the listener can keep queueing
      // meanwhile.
      l->queue.pop_front();
    }
    // The layer's number is copied before Run, so the answer does not read the layer after Run
    // returns.
    uint64_t process = l->process, value = 0;
    bool ok = Run(p.request, &value);  // may run nested loops, which deliver too
    Respond(p.fd, ok ? Answer::kResult : Answer::kRefused, process, value);
    close(p.fd);
  }
}

}  // namespace instance

using namespace instance;

bool StartInstanceLayer(std::string* why) {
  std::string reason;
  std::string folder = InstanceFolder(&reason);
  if (folder.empty()) {
    if (why != nullptr) *why = reason;
    return false;
  }
  return StartInstanceLayerIn(folder, why);
}

bool StartInstanceLayerIn(const std::string& folder, std::string* why) {
  // A second start, or an empty folder, is refused.
  if (Current() != nullptr || folder.empty()) return false;
  std::string lockFailure;
  int startLock = TakeStartLock(folder, kStartWaitMs, &lockFailure);
  // A missing start lock is not fatal: the layer starts anyway. Its reason may be overwritten by a
  // later failure.
  if (startLock < 0 && why != nullptr) *why = lockFailure;
  auto* l = new Layer;
  l->folder = folder;
  l->socketPath = SocketPath(folder, getpid());
  l->process = RandomRun();
  l->wake = CurrentBackend().wake;
  l->quitAsked = CurrentBackend().quitAsked;
  l->windowThread = std::this_thread::get_id();
  l->startLock = startLock;
  // Bound and listening under a name nobody looks for, then renamed: a socket
  // under a pid's name either listens or is dead.
  std::string fresh = folder + "/" + std::to_string(getpid()) + ".new";
  sockaddr_un address;
  l->listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  l->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  l->arrivedFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::string failure;  // why this copy cannot listen, for the user
  bool ok = l->listenFd >= 0 && l->stopFd >= 0 && l->arrivedFd >= 0;
  if (!ok) failure = std::strerror(errno);
  // Both names are checked for length before anything is made.
  if (ok && !(Address(fresh, &address) && Address(l->socketPath, &address))) {
    ok = false;
    failure = "its path is too long for a socket";
  }
  if (ok) {
    // The address is filled again with the temporary name, since the second check left the pid
    // path in it.
    Address(fresh, &address);
    unlink(fresh.c_str());
    ok = bind(l->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         listen(l->listenFd, kBacklog) == 0 && rename(fresh.c_str(), l->socketPath.c_str()) == 0;
    if (!ok) {
      failure = std::strerror(errno);
      unlink(fresh.c_str());
    }
  }
  if (ok) {
    try {
      l->listener = std::thread(Listen, l);
    } catch (...) {
      ok = false;
      unlink(l->socketPath.c_str());
    }
  }
  if (!ok) {
    if (why != nullptr && !failure.empty()) *why = "cannot listen for other copies in " + folder + ": " + failure;
    Discard(l);
    return false;
  }
  Current() = l;
  // The exit hook is registered only once per process, through the static.
  static bool registered = std::atexit(UnlinkAtExit) == 0;
  (void)registered;
  // Remote windows are installed last, once the layer is current and listening.
  SetRemoteWindows(&TheRemoteWindows());
  return true;
}

void StopInstanceLayer() {
  Layer* l = Current();
  if (l == nullptr) return;
  // The start lock is released first, then the remote windows are uninstalled. Next the socket is
  // unlinked so no new peer finds it. The listener is stopped and joined, and only then is the
  // layer cleared and its queued requests refused.
  Settle();
  SetRemoteWindows(nullptr);
  unlink(l->socketPath.c_str());
  Signal(l->stopFd);
  l->listener.join();
  Current() = nullptr;
  Discard(l);
}
