// The private folder that holds the sockets, and the sockets in it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/instance/instance.h"
#include "platform/instance/internal.h"

std::string PrepareInstanceFolder(const char* runtimeDir, const std::string& tmpRoot, std::string* why) {
  std::string folder;
  if (runtimeDir != nullptr && runtimeDir[0] == '/') folder = std::string(runtimeDir) + "/lumora";
  else folder = tmpRoot + "/lumora-" + std::to_string(geteuid());
  std::string ignored;
  if (why == nullptr) why = &ignored;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot make " + folder + ": " + std::strerror(errno);
    return {};
  }
  // Whatever is there now must be our own folder, closed to everyone else.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *why = folder + (errno == ENOTDIR || errno == ELOOP ? " is not a folder" : ": " + std::string(std::strerror(errno)));
    return {};
  }
  struct stat st {};
  bool read = fstat(fd, &st) == 0;
  close(fd);
  if (!read || !S_ISDIR(st.st_mode)) {
    *why = folder + " is not a folder";
  } else if (st.st_uid != geteuid()) {
    *why = folder + " belongs to another user";
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    *why = folder + " is open to other users (mode " + mode + ")";
  } else {
    return folder;
  }
  return {};
}

std::string InstanceFolder(std::string* why) {
  return PrepareInstanceFolder(std::getenv("XDG_RUNTIME_DIR"), "/tmp", why);
}

namespace instance {

int TakeStartLock(const std::string& folder, int waitMs, std::string* why) {
  std::string path = folder + "/start.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A folder or a link in its place, say: nobody else holds it.
    *why = "cannot open " + path + " (" + std::strerror(errno) + "); starting without taking turns";
    return -1;
  }
  // Polled rather than blocking, so that a start-up that hangs holds the
  // others up only so long; the wait grows from 1 ms to 10 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (int pause = 1;; pause = std::min(pause * 2, 10)) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *why = "cannot lock " + path + " (" + std::strerror(errno) + "); starting without taking turns";
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      *why = "another start-up in " + folder + " has not finished in " + std::to_string(waitMs / 1000) +
             " s; not waiting for it";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
  close(fd);
  return -1;
}

void ReleaseStartLock(int* fd) {
  if (*fd < 0) return;
  // Unlocked before closing: a child forked meanwhile shares the lock.
  flock(*fd, LOCK_UN);
  close(*fd);
  *fd = -1;
}

std::string SocketPath(const std::string& folder, pid_t pid) {
  return folder + "/" + std::to_string(pid) + ".sock";
}

std::vector<pid_t> ListPeers(const std::string& folder) {
  std::vector<pid_t> pids;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return pids;
  pid_t self = getpid();
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    size_t dot = name.find(".sock");
    if (dot == 0 || dot > 9 || dot + 5 != name.size()) continue;
    if (name.find_first_not_of("0123456789") != dot) continue;
    long pid = std::strtol(name.c_str(), nullptr, 10);
    if (pid > 0 && pid != self) pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(dir);
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace instance
