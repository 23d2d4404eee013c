#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Empty for a regular file; otherwise what it is.
std::string NotRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return "";
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t most, std::string* contents, std::string* why,
                     bool* opened) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened != nullptr) *opened = fd >= 0;
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  *why = fstat(fd, &st) != 0 ? std::strerror(errno) : NotRegular(st);
  if (why->empty() && static_cast<uint64_t>(st.st_size) > most)
    *why = "it is larger than " + std::to_string(most >> 20) + " MB";
  contents->clear();
  char chunk[65536];
  while (why->empty()) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *why = std::strerror(errno);
    if (n <= 0) break;
    // A file that grows while it is read is cut off where it passes the limit.
    if (contents->size() + static_cast<size_t>(n) > most) *why = "it is larger than " + std::to_string(most >> 20) + " MB";
    else contents->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return why->empty();
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

bool WriteRegularFile(const std::string& path, const void* contents, size_t size, std::string* why) {
  // Looked at before it is opened: opening a pipe waits for its reader, or
  // fails, and opening a device may do anything.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !(*why = NotRegular(st)).empty()) return false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // It may have been swapped between the look and the open.
  *why = fstat(fd, &st) != 0 ? std::strerror(errno) : NotRegular(st);
  if (why->empty() && ftruncate(fd, 0) != 0) *why = std::strerror(errno);
  if (why->empty() && !WriteAll(fd, contents, size)) *why = std::strerror(errno);
  if (close(fd) != 0 && why->empty()) *why = std::strerror(errno);
  return why->empty();
}
