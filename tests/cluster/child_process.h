// A program the test starts and stops by its PID: its output is read on a thread of its own (so it
// never blocks on a full pipe) and can be waited on, line by line, up to a deadline. Started as the
// unprivileged user `nobody` where asked and the test runs as root (PostgreSQL refuses root).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cluster_test {

using Deadline = std::chrono::steady_clock::time_point;
inline Deadline In(std::chrono::milliseconds ms) {
  return std::chrono::steady_clock::now() + ms;
}

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> argv;
    bool unprivileged = false;  // as nobody when the test runs as root
    int stopSignal = 15;        // what the destructor sends first (SIGTERM)
  };
  // Null, with the reason, when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(Options options, std::string& error);
  ~ChildProcess();  // stops it (stop signal, then SIGKILL after a deadline) and reaps it

  pid_t pid() const { return pid_; }
  // The first output line, from the start, that contains `text`; nullopt if the deadline passes
  // or the program ends first.
  std::optional<std::string> WaitForLine(const std::string& text, Deadline deadline);
  void Signal(int signal);
  bool WaitForExit(Deadline deadline);  // true once it has ended and been reaped
  bool exited() const { return exited_; }
  std::string Output();
  // Everything it wrote, once its output has ended (it and whatever inherited its output are gone)
  // or the deadline has passed.
  std::string FinalOutput(Deadline deadline);

 private:
  ChildProcess() = default;
  void ReadOutput();

  pid_t pid_ = -1;
  int outputFd_ = -1;
  int stopSignal_ = 15;
  bool exited_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable grew_;
  std::string output_;
  bool outputEnded_ = false;
};

// The first of `count` consecutive unused TCP (or UDP) ports, below the range the kernel hands out
// to outgoing connections.
int FreePort(bool udp = false, int count = 1);
// A fresh directory under the system's temporary directory; owned by nobody when asked and root.
std::string MakeTempDir(const std::string& stem, bool forUnprivileged = false);
bool RunningAsRoot();
// The first executable among the candidates (a bare name is looked up on PATH); empty if none.
std::string FindProgram(const std::vector<std::string>& candidates);

}  // namespace cluster_test
