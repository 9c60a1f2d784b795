// A program the test starts and stops by its PID: its standard output comes back through a pipe,
// its standard error goes to a file, and every wait on it has a wall-clock bound.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // Starts `argv` with `extraEnv` ("KEY=VALUE") added to this process's environment. With an empty
  // `stderrFile` its standard error comes through the pipe too.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
             const std::filesystem::path& stderrFile) {
    stderrFile_ = stderrFile;
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (stderrFile.empty())
      posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& e : extraEnv) env.push_back(e);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      pid_ = -1;
      return false;
    }
    fd_ = out[0];
    return true;
  }

  // Reads what is there without waiting; false once the output has ended.
  bool ReadSome(int waitMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  // Waits until a line of its output contains `text`, at most until `deadline`.
  bool WaitForLine(const std::string& text, Clock::time_point deadline) {
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > deadline || !ReadSome(50)) return output_.find(text) != std::string::npos;
    }
    return true;
  }

  bool OutputEnded() const { return fd_ < 0; }

  // Waits for the end of its output and its exit, at most until `deadline`; killed (by its PID) then.
  bool WaitForExit(Clock::time_point deadline) {
    while (ReadSome(50))
      if (Clock::now() > deadline) break;
    return Reap();
  }

  // After the end of its output: its exit status. Killed (by its PID) if the output has not ended.
  bool Reap() {
    if (fd_ >= 0) {
      Stop();
      return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      const auto deadline = Clock::now() + std::chrono::seconds(5);
      while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        ReadSome(20);
      }
      pid_ = -1;
    }
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

  const std::string& output() const { return output_; }
  int exitCode() const { return exitCode_; }
  pid_t pid() const { return pid_; }
  // The end of its standard error, for a failure's message.
  std::string StderrTail(size_t lines = 25) const {
    if (stderrFile_.empty()) return output_;
    std::ifstream in(stderrFile_);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
      if (line.find("PlayerPositionRPC") == std::string::npos) all.push_back(line);
    std::string tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) tail += all[i] + "\n";
    return tail;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
  int exitCode_ = -1;
  std::filesystem::path stderrFile_;
};

}  // namespace testing_support
