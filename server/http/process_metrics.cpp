/*
 * Reads the process's counters from /proc and the system's limits afresh on each call and writes
 * them as Prometheus text. Kernel ticks and pages are converted to seconds and bytes on the way. A
 * figure that cannot be read is mostly left out rather than failing the whole text, and the build
 * gauge is written regardless.
 */
#include "server/http/process_metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace server {
namespace {

// Fields of /proc/self/stat after the command name (which may hold spaces): field 3 is the state.
std::vector<std::string> StatFields() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis, since the command name may hold some itself; two characters on, the
  // state begins.
  size_t close = text.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(text.substr(close + 2));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

// Unix time of the boot, from the btime line; 0 when there is none.
double BootTimeSeconds() {
  std::ifstream in("/proc/stat");
  for (std::string key; in >> key;) {
    if (key == "btime") {
      double t = 0;
      in >> t;
      return t;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

void Gauge(std::ostringstream& out, const char* name, const char* type, const char* help, double value) {
  out << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n"
      << name << " " << value << "\n";
}

}  // namespace

std::string ProcessMetricsText(std::string_view version) {
  std::ostringstream out;
  // The default six digits would print a start time of 1700000050 as 1.7e+09.
  out.precision(15);
  const double ticks = double(sysconf(_SC_CLK_TCK));
  std::vector<std::string> stat = StatFields();
  // After the name: state(3) ... utime(14) stime(15) ... starttime(22), counted from field 3.
  if (stat.size() > 19 && ticks > 0) {
    // Index is field number minus 3, so 11 is utime: 250 + 50 ticks at 100 a second make 3 s.
    double cpu = (std::stod(stat[11]) + std::stod(stat[12])) / ticks;
    Gauge(out, "process_cpu_seconds_total", "counter", "CPU time the process has used, user and system.",
          cpu);
    // starttime counts ticks since boot: 5000 ticks at 100 a second after boot at 1700000000 give
    // 1700000050.
    Gauge(out, "process_start_time_seconds", "gauge", "When the process started, in Unix seconds.",
          BootTimeSeconds() + std::stod(stat[19]) / ticks);
  }
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  // The second number is resident pages: 2560 pages of 4096 bytes are 10485760 bytes.
  if (statm >> pages >> resident)
    Gauge(out, "process_resident_memory_bytes", "gauge", "Resident memory of the process.",
          resident * double(sysconf(_SC_PAGESIZE)));
  // With an error code, an unreadable directory ends the count instead of throwing.
  std::error_code ec;
  double open = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++open;
  if (open > 0) Gauge(out, "process_open_fds", "gauge", "File descriptors the process holds open.", open);
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    Gauge(out, "process_max_fds", "gauge", "File descriptors the process may open.", double(files.rlim_cur));
  out << "# HELP sortsmash_build_info The server's version, as a label; always 1.\n"
         "# TYPE sortsmash_build_info gauge\n"
      << "sortsmash_build_info{version=\"" << version << "\"} 1\n";
  return out.str();
}

}  // namespace server
