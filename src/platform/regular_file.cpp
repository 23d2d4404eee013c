#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

bool ReadRegularFile(const std::string& path, size_t most, std::string* contents, std::string* why,
                     bool* opened) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened != nullptr) *opened = fd >= 0;
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  why->clear();
  if (fstat(fd, &st) != 0) *why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode)) *why = "it is a folder";
  else if (!S_ISREG(st.st_mode)) *why = "it is not a regular file";
  else if (static_cast<uint64_t>(st.st_size) > most) *why = "it is larger than " + std::to_string(most >> 20) + " MB";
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
