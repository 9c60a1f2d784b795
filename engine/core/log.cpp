#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
std::mutex gMutex;
std::vector<LogCapture*> gCaptures;
bool gPrinting = true;
LogLevel gPrintLevel = LogLevel::Info;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(gMutex);
  for (LogCapture* c : gCaptures) c->Add(level, text);
  if (gPrinting && level >= gPrintLevel) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gPrintLevel = level;
}

void Log::SetPrinting(bool on) {
  std::lock_guard lock(gMutex);
  gPrinting = on;
}

LogCapture::LogCapture(bool silence) : silence_(silence) {
  std::lock_guard lock(gMutex);
  gCaptures.push_back(this);
  wasPrinting_ = gPrinting;
  if (silence_) gPrinting = false;
}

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
