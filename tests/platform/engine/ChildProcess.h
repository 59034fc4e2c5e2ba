#pragma once
// Runs a piece of a test in a child process: to stop it for good part way (as a kill would), to give it
// limits the test process must not have (a file size limit standing in for a full disk), or to run it
// as an ordinary user. Root ignores file modes, so a test of a read-only folder run as root has its
// child become the user nobody; run as anyone else the child keeps the user.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace enginetest {

constexpr uid_t kNobody = 65534;

// Returns what `body` returned in the child. The caller has no store open, so the child starts clean.
inline std::string inChild(const std::function<std::string()>& body, bool asPlayer = false) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    if (asPlayer && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    const std::string report = body();
    for (std::size_t at = 0; at < report.size();) {
      const ssize_t n = write(pipeEnds[1], report.data() + at, report.size() - at);
      if (n <= 0) _exit(4);
      at += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return report;
}

}  // namespace enginetest
