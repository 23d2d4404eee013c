// A process killed in the middle of its work, as a crash or a power cut
// would end it: for tests that files it writes are never left half done.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Forks a child that runs `start`, says it is ready, then runs `work` over
// and over; kills it (SIGKILL) `delayMicros` after it is ready. False when
// the child could not be started or reaped.
inline bool KillMidway(const std::function<void()>& start, const std::function<void()>& work, useconds_t delayMicros) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(ready[0]);
    start();
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) work();
  }
  close(ready[1]);
  char c = 0;
  bool up = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (up) usleep(delayMicros);
  kill(child, SIGKILL);
  return waitpid(child, nullptr, 0) == child && up;
}
