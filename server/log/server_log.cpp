/*
 * Formats log events and writes them one line at a time, to stderr or to a sink that replaces it.
 * Event calls pass the quiet filter, get a time stamp unless the journal adds its own, and are
 * formatted before Write takes the mutex; plain lines go straight to Write. The format and quiet
 * flags are atomics, so reading them needs no lock, while the sink is touched only under the
 * mutex.
 */
#include "server/log/server_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace server {
namespace {

std::mutex logMutex;
std::atomic<bool> quietInfo{false};
std::atomic<base::LogFormat> logFormat{base::LogFormat::Text};
std::function<void(base::LogLevel, std::string_view)> logSink;  // guarded by logMutex

// systemd sets JOURNAL_STREAM to the device and inode of the stream it reads; when stderr is that
// stream the journal stamps each line itself and reads its priority from a "<N>" prefix.
bool StderrIsJournal() {
  // Worked out once, on the first call; redirecting stderr later does not change the answer.
  static const bool journal = [] {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || fstat(STDERR_FILENO, &st) != 0) return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
    return dev == static_cast<unsigned long long>(st.st_dev) &&
           ino == static_cast<unsigned long long>(st.st_ino);
  }();
  return journal;
}

// The digits are syslog priorities, where a lower number is more severe.
const char* JournalPrefix(base::LogLevel level) {
  switch (level) {
    case base::LogLevel::Debug:
      return "<7>";
    case base::LogLevel::Info:
      return "<6>";
    case base::LogLevel::Warning:
      return "<4>";
    case base::LogLevel::Error:
      return "<3>";
  }
  return "";
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps the part below a second: 1,234,567 ms since the epoch gives 567.
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return text;
}

void Write(base::LogLevel level, const std::string& line) {
  std::lock_guard lock(logMutex);
  // The sink runs with logMutex held, so it must not log or call SetLogSink itself: the mutex is
  // not recursive. It gets the line without the journal prefix or newline.
  if (logSink) {
    logSink(level, line);
    return;
  }
  const char* prefix = StderrIsJournal() ? JournalPrefix(level) : "";
  std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

}  // namespace

void LogEvent(base::LogLevel level, std::string_view event, std::initializer_list<base::LogField> fields) {
  // Quiet drops Info events alone; other levels and LogPlainLine still write.
  if (level == base::LogLevel::Info && quietInfo) return;
  std::string stamp = StderrIsJournal() ? std::string() : UtcNow();
  Write(level, base::FormatLogLine(logFormat, level, event, fields, stamp));
}

void LogPlainLine(base::LogLevel level, const std::string& line) {
  Write(level, line);
}

void SetLogFormat(base::LogFormat format) {
  logFormat = format;
}

base::LogFormat CurrentLogFormat() {
  return logFormat;
}

void LogInfo(std::string_view text) {
  LogEvent(base::LogLevel::Info, "message", {{"text", text}});
}

void LogError(std::string_view text) {
  LogEvent(base::LogLevel::Error, "message", {{"text", text}});
}

void SetLogQuiet(bool quiet) {
  quietInfo = quiet;
}

void SetLogSink(std::function<void(base::LogLevel, std::string_view)> sink) {
  // Waits for a line being written, so once this returns the old sink is no longer running.
  std::lock_guard lock(logMutex);
  logSink = std::move(sink);
}

}  // namespace server
