#include "child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

namespace cluster_test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

}  // namespace

bool RunningAsRoot() {
  return geteuid() == 0;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(Options options, std::string& error) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return nullptr;
  }
  std::vector<char*> argv;
  for (std::string& a : options.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  bool dropToNobody = options.unprivileged && RunningAsRoot();
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    error = "fork failed";
    close(pipeFds[0]);
    close(pipeFds[1]);
    return nullptr;
  }
  if (pid == 0) {
    // In the child: only calls that are safe after fork, then exec.
    setpgid(0, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (dropToNobody) {
      if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    // A test that dies leaves nothing running behind it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  child->outputFd_ = pipeFds[0];
  child->stopSignal_ = options.stopSignal;
  child->reader_ = std::thread([c = child.get()] { c->ReadOutput(); });
  return child;
}

ChildProcess::~ChildProcess() {
  if (!exited_) {
    Signal(stopSignal_);
    if (!WaitForExit(In(std::chrono::seconds(10)))) {
      Signal(SIGKILL);
      WaitForExit(In(std::chrono::seconds(10)));
    }
  }
  if (reader_.joinable()) reader_.join();
  close(outputFd_);
}

void ChildProcess::ReadOutput() {
  char buffer[4096];
  while (true) {
    ssize_t n = read(outputFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<size_t>(n));
    grew_.notify_all();
  }
  std::lock_guard lock(mutex_);
  outputEnded_ = true;
  grew_.notify_all();
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& text, Deadline deadline) {
  std::unique_lock lock(mutex_);
  while (true) {
    size_t at = output_.find(text);
    if (at != std::string::npos) {
      size_t start = output_.rfind('\n', at);
      start = start == std::string::npos ? 0 : start + 1;
      size_t end = output_.find('\n', at);
      return output_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (outputEnded_) return std::nullopt;
    if (grew_.wait_until(lock, deadline) == std::cv_status::timeout &&
        output_.find(text) == std::string::npos)
      return std::nullopt;
  }
}

void ChildProcess::Signal(int signal) {
  if (!exited_) kill(pid_, signal);
}

bool ChildProcess::WaitForExit(Deadline deadline) {
  if (exited_) return true;
  // A pidfd turns "has it ended" into a wait with a deadline instead of a sleep loop.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{pidfd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    close(pidfd);
    if (ready <= 0) return false;
  }
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) exited_ = true;
  return exited_;
}

std::string ChildProcess::FinalOutput(Deadline deadline) {
  std::unique_lock lock(mutex_);
  grew_.wait_until(lock, deadline, [this] { return outputEnded_; });
  return output_;
}

std::string ChildProcess::Output() {
  std::lock_guard lock(mutex_);
  return output_;
}

namespace {

bool CanBind(int port, bool udp) {
  int fd = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

int FreePort(bool udp, int count) {
  // Below Linux's ephemeral range (32768 up), so that no outgoing connection takes it meanwhile.
  static std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(time(nullptr)));
  std::uniform_int_distribution<int> pick(20000, 32000 - count);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int base = pick(random);
    bool free = true;
    for (int i = 0; i < count && free; ++i) free = CanBind(base + i, udp);
    if (free) return base;
  }
  return 0;
}

std::string MakeTempDir(const std::string& stem, bool forUnprivileged) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  if (forUnprivileged && RunningAsRoot()) {
    if (chown(pattern.c_str(), kNobody, kNogroup) != 0) return {};
  }
  return pattern;
}

std::string FindProgram(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    if (c.find('/') != std::string::npos) {
      if (access(c.c_str(), X_OK) == 0) return c;
      continue;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string full = dirs.substr(start, end - start) + "/" + c;
      if (access(full.c_str(), X_OK) == 0) return full;
      start = end + 1;
    }
  }
  return {};
}

}  // namespace cluster_test
