/*
 * Sends each logged line to the registered captures, to the log file if one is open, and to
 * stderr, all under one mutex. Only the stderr step is filtered, by the print switch, the print
 * level and folding. Folder and file both recognise repeats by a key of level and text. The state
 * is global, and an exit object flushes it before it is destroyed.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace engine {

namespace {
// Guards the globals below. Log::Write takes it before a capture's own mutex, so nothing holding a
// capture's mutex may log. It is not recursive: code running under it must not lock it again.
std::mutex gMutex;
std::vector<LogCapture*> gCaptures;
bool gPrinting = true;
bool gFolding = false;
LogLevel gPrintLevel = LogLevel::Info;
RepeatFolder gFolder;
LogFile gFile;

LogFile& File() {
  return gFile;
}

void Print(LogLevel level, std::string_view text) {
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

// The level goes first because its name holds no newline: TakeRepeats can split at the first one
// even when the text has several lines.
std::string Key(LogLevel level, std::string_view text) {
  std::string key = LogLevelName(level);
  key += '\n';
  key.append(text);
  return key;
}

// "12:34:56.789", local time.
std::string TimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, millis);
  return out;
}

std::string Repeated(int times) {
  return times == 1 ? std::string("1 more time") : std::to_string(times) + " more times";
}

// Whatever was folded still has to be told when the program ends without a flush.
struct FlushAtExit {
  // This object is declared after the globals it uses, so it is destroyed before them and the
  // folder and file still exist here.
  ~FlushAtExit() {
    Log::FlushRepeats();
    Log::CloseFile();
  }
} gFlushAtExit;

}  // namespace

bool RepeatFolder::ShouldPrint(LogLevel level, std::string_view text) {
  std::string key = Key(level, text);
  if (auto it = seen_.find(key); it != seen_.end()) {
    ++it->second.repeats;
    return false;
  }
  // The size before the insert is the order: 0, 1, 2 and so on, unique since entries are never
  // erased. In a full table, known lines still fold.
  if (seen_.size() < kMaxDistinct) seen_.emplace(std::move(key), Seen{seen_.size()});
  return true;
}

// Entries stay in the map with their count at zero, so a line printed before a flush is still held
// back after it and counts as repeat 1.
std::vector<LogLine> RepeatFolder::TakeRepeats() {
  std::vector<std::pair<size_t, LogLine>> found;
  for (auto& [key, seen] : seen_) {
    if (seen.repeats == 0) continue;
    const size_t cut = key.find('\n');
    const std::string_view level(key.data(), cut);
    LogLevel l = level == "error"     ? LogLevel::Error
                 : level == "warning" ? LogLevel::Warning
                 : level == "debug"   ? LogLevel::Debug
                                      : LogLevel::Info;
    found.push_back({seen.order, {l, key.substr(cut + 1) + " (" + Repeated(seen.repeats) + ")"}});
    seen.repeats = 0;
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LogLine> out;
  for (auto& [order, line] : found) out.push_back(std::move(line));
  return out;
}

LogFile::~LogFile() {
  Close();
}

bool LogFile::Open(const std::string& path, std::string& error) {
  // Writes the old file's pending count and releases it before the rename, which may concern the
  // same path.
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  if (fs::exists(p, ec)) {
    fs::path previous = p;
    previous.replace_extension(".previous" + p.extension().string());
    fs::rename(p, previous, ec);  // the last run's log, kept one run longer; losing it is no fault
  }
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the log file " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  // Close keeps last_, so without this a first line equal to the old file's last would be counted,
  // not written.
  last_.clear();
  repeats_ = 0;
  return true;
}

void LogFile::Close() {
  if (!file_) return;
  WriteRepeats();
  std::fclose(file_);
  file_ = nullptr;
  path_.clear();
}

void LogFile::WriteRepeats() {
  if (repeats_ == 0) return;
  std::fprintf(file_, "             (the line above came %s)\n", Repeated(repeats_).c_str());
  repeats_ = 0;
}

// A, A, A, B writes A, a note of 2 more times, then B; A, B, A writes all three, as only the
// previous line is compared.
void LogFile::Write(LogLevel level, std::string_view text, std::string_view timeOfDay) {
  if (!file_) return;
  std::string key = Key(level, text);
  if (key == last_) {
    ++repeats_;
    return;
  }
  WriteRepeats();
  std::fprintf(file_, "%.*s [%s] %.*s\n", static_cast<int>(timeOfDay.size()), timeOfDay.data(),
               LogLevelName(level), static_cast<int>(text.size()), text.data());
  std::fflush(file_);  // a crash loses nothing that was logged before it
  last_ = std::move(key);
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(gMutex);
  for (LogCapture* c : gCaptures) c->Add(level, text);
  if (File().isOpen()) File().Write(level, text, TimeOfDay());
  // ShouldPrint goes last because it records the line as seen: asked earlier, a line stopped by
  // the switch or the level would be folded later without ever being printed.
  if (gPrinting && level >= gPrintLevel && (!gFolding || gFolder.ShouldPrint(level, text)))
    Print(level, text);
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gPrintLevel = level;
}

void Log::SetPrinting(bool on) {
  std::lock_guard lock(gMutex);
  gPrinting = on;
}

void Log::SetFoldRepeats(bool on) {
  std::lock_guard lock(gMutex);
  gFolding = on;
}

void Log::FlushRepeats() {
  std::lock_guard lock(gMutex);
  for (const LogLine& line : gFolder.TakeRepeats())
    if (gPrinting) Print(line.level, line.text);
}

bool Log::OpenFile(const std::string& path, std::string& error) {
  std::lock_guard lock(gMutex);
  return File().Open(path, error);
}

void Log::CloseFile() {
  std::lock_guard lock(gMutex);
  File().Close();
}

std::string Log::FilePath() {
  std::lock_guard lock(gMutex);
  return File().path();
}

// With nested silencing captures the inner one saves and restores off, and the outer restores what
// was there before, so they must end in reverse order.
LogCapture::LogCapture(bool silence) : silence_(silence) {
  std::lock_guard lock(gMutex);
  gCaptures.push_back(this);
  wasPrinting_ = gPrinting;
  if (silence_) gPrinting = false;
}

// Unregistering under gMutex ensures no Write on another thread is still inside Add when the
// members go.
LogCapture::~LogCapture() {
  std::lock_guard lock(gMutex);
  gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
  if (silence_) gPrinting = wasPrinting_;
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
