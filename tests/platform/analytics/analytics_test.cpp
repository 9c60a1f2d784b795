// The analytics service: events go to the installed backend; the JSON-lines backend appends one
// valid object per line to analytics.jsonl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_fake.h"
#include "platform/analytics/analytics_json_lines.h"

namespace platform {
namespace {

// The directory is cleared of leftovers but not created, so a backend given this path has to make
// it itself.
std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("sortsmash-analytics-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  // Each line is parsed alone, and a malformed one throws, so a record split over two lines fails
  // the test here.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(Analytics, EventsReachTheInstalledServiceAndAreDroppedWithoutOne) {
  engine::LogCapture log;
  engine::Engine e;
  // No service is installed in this engine yet, so the event is dropped with a warning that names
  // it.
  Analytics::ProgressionEvent(ProgressionStatus::Complete, "OnGameplayStarted");
  EXPECT_TRUE(log.Contains("Analytics is not set up; progression event OnGameplayStarted dropped",
                           engine::LogLevel::Warning));
  auto recorder = std::make_shared<RecordingAnalytics>();
  Analytics::Install(recorder);
  Analytics::Initialize();
  Analytics::ProgressionEvent(ProgressionStatus::Complete, "OnGameplayStarted");
  EXPECT_EQ(recorder->initializeCount, 1);
  EXPECT_EQ(recorder->events,
            (std::vector<RecordingAnalytics::Event>{{ProgressionStatus::Complete, "OnGameplayStarted"}}));
}

TEST(Analytics, ServiceEndsWithItsEngine) {
  {
    engine::Engine e;
    // The engine of this block is destroyed right after the installation, so the next engine must
    // begin with no service.
    Analytics::Install(std::make_shared<RecordingAnalytics>());
  }
  engine::Engine e;
  EXPECT_EQ(Analytics::Service(), nullptr);
}

TEST(JsonLinesAnalytics, AppendsOneObjectPerEvent) {
  engine::LogCapture log;
  // The extra level means that more than one directory is missing, and the backend has to create
  // the whole path.
  const auto dir = TempDir("append") / "nested";
  {
    JsonLinesAnalytics backend(dir);
    backend.Initialize();
    backend.ProgressionEvent(ProgressionStatus::Complete, "OnGameplayStarted");
    backend.ProgressionEvent(ProgressionStatus::Complete,
                             "Stage \"2\"\n\xff");  // quotes, a newline, bad UTF-8
  }
  // The first backend has been destroyed by now, so its lines come from a finished run and must
  // survive the second opening.
  JsonLinesAnalytics again(dir);  // a later run appends
  again.Initialize();
  again.ProgressionEvent(ProgressionStatus::Fail, "OnGameOver");

  auto lines = ReadLines(dir / "analytics.jsonl");
  // The first run writes its initialisation and two events, the second its initialisation and one
  // event: 3 + 2 = 5.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "initialize");
  EXPECT_EQ(lines[1]["event"], "progression");
  EXPECT_EQ(lines[1]["status"], "Complete");
  EXPECT_EQ(lines[1]["name"], "OnGameplayStarted");
  EXPECT_TRUE(lines[1]["time"].is_string());
  // The newline inside the name is escaped in the file, which is why the record still fits on one
  // line.
  EXPECT_EQ(lines[2]["name"], "Stage \"2\"\n\xEF\xBF\xBD");  // the bad byte became U+FFFD
  EXPECT_EQ(lines[4]["status"], "Fail");
  // The parent is removed because the backend's directory is nested one level below the temporary
  // one.
  std::filesystem::remove_all(dir.parent_path());
}

TEST(JsonLinesAnalytics, EventsBeforeInitialisationAreDropped) {
  engine::LogCapture log;
  const auto dir = TempDir("early");
  JsonLinesAnalytics backend(dir);
  backend.ProgressionEvent(ProgressionStatus::Complete, "OnGameplayStarted");
  EXPECT_TRUE(log.Contains("Analytics is not initialised; progression event OnGameplayStarted dropped",
                           engine::LogLevel::Warning));
  // A dropped event must not create the file either, so nothing reaches the disk before
  // initialisation.
  EXPECT_FALSE(std::filesystem::exists(backend.filePath()));
}

TEST(JsonLinesAnalytics, AnUnwritableDirectoryIsAWarningNotACrash) {
  engine::LogCapture log;
  const auto base = TempDir("blocked");
  std::filesystem::create_directories(base);
  // The temporary stream is closed at the end of this statement, leaving a plain file where a
  // directory would be needed.
  std::ofstream(base / "file") << "x";
  JsonLinesAnalytics backend(base / "file" / "dir");  // a path through a plain file
  backend.Initialize();
  // An event after the failed initialisation must also pass without throwing.
  backend.ProgressionEvent(ProgressionStatus::Complete, "OnGameplayStarted");
  EXPECT_FALSE(backend.initialized());
  EXPECT_TRUE(log.ContainsSubstring("Analytics could not create"));
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace platform
