// The single-instance listener on any records another process may send:
// each record travels on a connection of its own, as the listener reads it
// (ReceiveRecord), is taken or refused (Take) and, once taken, run on the
// window thread against this process's windows (DeliverRequests). The other
// end must see the protocol kept: "accepted" then one result, or one
// "refused", every reply well formed, and the connection closed after.
// Input: records, each two bytes of length (big-endian) and its bytes. In
// a request that decodes, the run is taken as this process's own and a
// window number from 0 to 3 as one of its windows (none, the main window, a
// child, the taskbar), so that the requests reach them.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/instance/instance.h"
#include "platform/instance/internal.h"
#include "platform/instance/protocol.h"
#include "platform/user.h"
#include "platform/window/core.h"

namespace {

std::string g_folder;

instance::Layer* TheFuzzLayer() {
  static instance::Layer* layer = [] {
    char folder[] = "/tmp/lumora-fuzz-listener-XXXXXX";
    if (mkdtemp(folder) == nullptr || !StartInstanceLayerIn(folder)) std::abort();
    g_folder = folder;
    std::atexit([] {
      StopInstanceLayer();
      std::error_code ignored;
      std::filesystem::remove_all(g_folder, ignored);
    });
    return instance::TheLayer();
  }();
  return layer;
}

const char16_t kClass[] = u"FuzzListener";

HWND Window(int which) {
  static HWND main = nullptr, child = nullptr;
  if (!IsWindow(main)) {
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = kClass;
      return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    main = CreateWindowExW(0, kClass, u"Lumora", WS_VISIBLE, 0, 0, 240, 294, nullptr, nullptr, nullptr, nullptr);
    child = CreateWindowExW(0, kClass, u"Child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
  }
  switch (which) {
    case 1: return main;
    case 2: return child;
    case 3: return FindWindowW(u"HHTaskBar", u"");
    default: return nullptr;
  }
}

// A decodable request made to reach this process.
std::vector<uint8_t> Aimed(std::vector<uint8_t> record) {
  instance::Request r;
  if (!instance::DecodeRequest(record.data(), record.size(), &r)) return record;
  if (r.ask != instance::Ask::kSend && r.ask != instance::Ask::kSetForeground && r.ask != instance::Ask::kParent)
    return record;
  r.process = TheFuzzLayer()->process;
  if (r.window < 4) r.window = static_cast<uint64_t>(win::NumberOf(Window(static_cast<int>(r.window))));
  return instance::EncodeRequest(r);
}

void Exchange(const std::vector<uint8_t>& record) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  int sender = ends[0], listener = ends[1];
  if (send(sender, record.data(), record.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(record.size())) std::abort();
  uint8_t buffer[instance::kMaxRecord + 1];
  instance::Take(*TheFuzzLayer(), listener, buffer, instance::ReceiveRecord(listener, buffer));
  instance::DeliverRequests();
  // Every reply has been sent and the listener's end closed by now, but under
  // load the end has been seen to show a moment late (about once a million
  // inputs: no descriptor of the process referred to the socket any more, and
  // the end came within a second). The sender waits for each reply and for
  // the end as the reader's own senders do, five seconds at most.
  std::vector<instance::Answer> answers;
  for (;;) {
    uint8_t reply[64];
    pollfd ready{sender, POLLIN, 0};
    int waited = poll(&ready, 1, 5000);
    ssize_t n = waited == 1 ? recv(sender, reply, sizeof reply, MSG_DONTWAIT) : -1;
    const char* why = waited == 0 ? "nothing within five seconds"
                      : n < 0     ? std::strerror(errno)
                                  : "not a reply of this process";
    if (n == 0) break;
    instance::Reply decoded;
    if (n < 0 || !instance::DecodeReply(reply, static_cast<size_t>(n), &decoded) ||
        decoded.process != TheFuzzLayer()->process) {
      instance::Request r;
      bool known = instance::DecodeRequest(record.data(), record.size(), &r);
      std::fprintf(stderr, "listener: reply %zu to a record (%s, ask %d, message %#x) broke the protocol: %s\n",
                   answers.size() + 1, known ? "decoded" : "not decoded", static_cast<int>(r.ask), r.message, why);
      std::abort();
    }
    answers.push_back(decoded.answer);
  }
  close(sender);
  using A = instance::Answer;
  bool kept = answers == std::vector<A>{A::kRefused} || answers == std::vector<A>{A::kAccepted, A::kResult} ||
              answers == std::vector<A>{A::kAccepted, A::kRefused};
  if (!kept) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheFuzzLayer();
  Window(0);
  size_t at = 0;
  while (size - at >= 2) {
    size_t length = static_cast<size_t>(data[at] << 8 | data[at + 1]);
    at += 2;
    length = std::min(length, size - at);
    Exchange(Aimed(std::vector<uint8_t>(data + at, data + at + length)));
    at += length;
  }
  return 0;
}
