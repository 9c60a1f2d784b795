// The terminal shows each warning once with a count of its repeats, the log file keeps every line
// (a run of the same line as one line and a count), and captures still see every line.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/stderr_capture.h"

namespace engine {
namespace {

// Returns the whole file as one string, or an empty one if it cannot be opened.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a line starts with a time of day, "12:34:56.789 ".
bool Timed(const std::string& line) {
  // Each 'd' stands for any digit, and the other characters must match exactly. The cast below
  // matters because isdigit is undefined for negative char values.
  const std::string shape = "dd:dd:dd.ddd ";
  if (line.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
      return false;
  return true;
}

// Log lines without their time of day.
std::vector<std::string> Untimed(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  // The time and its space take 13 characters. Lines without a time, such as the repeat counts,
  // are kept whole.
  for (std::string line; std::getline(s, line);) out.push_back(Timed(line) ? line.substr(13) : line);
  return out;
}

// A directory of the test's own, named after the seed and the running test. It is emptied first,
// in case an earlier run left files behind, and removed with the object.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    path_ = std::filesystem::temp_directory_path() /
            ("sortsmash-log-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(RepeatFolder, EachDistinctLineIsPrintedOnceAndItsRepeatsAreCounted) {
  struct Row {
    LogLevel level;
    const char* text;
    bool printed;
  };
  // The order matters, since each answer depends on the rows before it. Level and exact text
  // together identify a line, so even a trailing space makes a new one.
  const Row rows[] = {
      {LogLevel::Warning, "skipped prop instantiation", true},
      {LogLevel::Warning, "skipped prop instantiation", false},
      {LogLevel::Error, "skipped prop instantiation", true},  // another level is another line
      {LogLevel::Warning, "No sound card answers", true},
      {LogLevel::Warning, "skipped prop instantiation", false},  // not only in a row: once in all
      {LogLevel::Info, "Roation Out of limits, need caliberation", true},
      {LogLevel::Info, "Roation Out of limits, need caliberation", false},
      {LogLevel::Warning, "skipped prop instantiation ", true},  // a different text
  };
  RepeatFolder folder;
  for (const Row& r : rows) EXPECT_EQ(folder.ShouldPrint(r.level, r.text), r.printed) << r.text;

  // Only lines that were held back are listed, in the order they were first seen. The warning came
  // three times and was printed once, which leaves "2 more times".
  std::vector<LogLine> repeats = folder.TakeRepeats();
  ASSERT_EQ(repeats.size(), 2u);
  EXPECT_EQ(repeats[0].level, LogLevel::Warning);
  EXPECT_EQ(repeats[0].text, "skipped prop instantiation (2 more times)");
  EXPECT_EQ(repeats[1].level, LogLevel::Info);
  EXPECT_EQ(repeats[1].text, "Roation Out of limits, need caliberation (1 more time)");

  EXPECT_TRUE(folder.TakeRepeats().empty()) << "the counts start again after a summary";
  // Taking the summary resets the counts but not the memory of what was printed.
  EXPECT_FALSE(folder.ShouldPrint(LogLevel::Warning, "No sound card answers")) << "still said once";
  EXPECT_EQ(folder.TakeRepeats().at(0).text, "No sound card answers (1 more time)");
}

TEST(RepeatFolder, BeyondItsLimitOfDistinctLinesNewOnesArePrintedEveryTime) {
  RepeatFolder folder;
  // Fills the folder's memory to its limit with lines that differ only in their number.
  for (size_t i = 0; i < RepeatFolder::kMaxDistinct; ++i)
    EXPECT_TRUE(folder.ShouldPrint(LogLevel::Warning, "prop " + std::to_string(i)));
  EXPECT_TRUE(folder.ShouldPrint(LogLevel::Warning, "one too many"));
  // A line that no longer fits is not remembered, so it prints again rather than being lost. Lines
  // already known, such as "prop 0", are still folded.
  EXPECT_TRUE(folder.ShouldPrint(LogLevel::Warning, "one too many"));
  EXPECT_FALSE(folder.ShouldPrint(LogLevel::Warning, "prop 0"));
}

TEST(LogToTerminal, ALineLoggedEveryFrameIsPrintedOnceAndCountedWhileCapturesSeeEveryOne) {
  // With false the capture lets lines through to the terminal, which this test needs to read.
  LogCapture capture(false);
  std::vector<std::string> printed = CaptureStderr([] {
    // These settings belong to the whole process, so they are put back before the block ends for
    // the sake of later tests.
    Log::SetFoldRepeats(true);
    Log::SetPrintLevel(LogLevel::Warning);
    for (int frame = 0; frame < 300; ++frame) {
      Log::Info("Roation Out of limits, need caliberation");
      Log::Warning("skipped prop instantiation");
    }
    Log::Error("The Level scene has no session controller");
    // Prints the held counts now: of 300 warnings one was shown, so 299 remain. The info line is
    // below the print level and gets no summary either.
    Log::FlushRepeats();
    Log::SetFoldRepeats(false);
    Log::SetPrintLevel(LogLevel::Info);
  });
  EXPECT_EQ(printed, (std::vector<std::string>{"[warning] skipped prop instantiation",
                                               "[error] The Level scene has no session controller",
                                               "[warning] skipped prop instantiation (299 more times)"}));
  // Captures are touched by neither folding nor the print level.
  EXPECT_EQ(capture.Count("skipped prop instantiation"), 300);
  EXPECT_EQ(capture.Count("Roation Out of limits, need caliberation"), 300);
}

TEST(LogFile, EveryLineIsFiledWithItsTimeAndARunOfOneLineIsOneLineAndACount) {
  ScratchDirectory dir;
  const auto path = dir.path() / "sortsmash.log";
  std::string error;
  {
    LogCapture silent;
    ASSERT_TRUE(Log::OpenFile(path.string(), error)) << error;
    EXPECT_EQ(Log::FilePath(), path.string());
    Log::Info("Okay button pressed");
    // The first of these 60 lines is written in full, and the other 59 become one count line.
    for (int frame = 0; frame < 60; ++frame) Log::Info("Roation Out of limits, need caliberation");
    Log::Warning("skipped prop instantiation");
    Log::Warning("skipped prop instantiation");
    Log::Info("Rotation Recalibrated");
    Log::Error("Sending ball");
    // The file is closed before it is read back, so that everything logged is in it.
    Log::CloseFile();
  }
  const std::string text = Read(path);
  // Checks the raw start of the file: 13 characters of time, then 27 for the first entry with its
  // line break.
  EXPECT_TRUE(Timed(text) && text.substr(13, 27) == "[info] Okay button pressed\n") << text;
  // A run ends when a different line arrives, and its count is written before that line, without a
  // time of its own.
  EXPECT_EQ(Untimed(text), (std::vector<std::string>{
                               "[info] Okay button pressed",
                               "[info] Roation Out of limits, need caliberation",
                               "             (the line above came 59 more times)",
                               "[warning] skipped prop instantiation",
                               "             (the line above came 1 more time)",
                               "[info] Rotation Recalibrated",
                               "[error] Sending ball",
                           }));
  EXPECT_EQ(Log::FilePath(), "");
  LogCapture silent;
  Log::Info("after the file is closed");  // filed nowhere, and harms nothing
}

TEST(LogFile, ANewRunKeepsTheLastRunsFileAndAFileThatCannotBeMadeSaysWhy) {
  ScratchDirectory dir;
  const auto path = dir.path() / "sortsmash.log";
  LogCapture silent;
  std::string error;
  // Each opening moves the existing file aside as the previous one. After three runs the current
  // file holds the third, the previous one the second, and the first is gone.
  for (const char* run : {"first run", "second run", "third run"}) {
    ASSERT_TRUE(Log::OpenFile(path.string(), error)) << error;
    Log::Info(run);
    Log::CloseFile();
  }
  EXPECT_EQ(Untimed(Read(path)), std::vector<std::string>{"[info] third run"});
  EXPECT_EQ(Untimed(Read(dir.path() / "sortsmash.previous.log")),
            std::vector<std::string>{"[info] second run"});

  // Missing folders are not created. The call fails, the error names the path, and no file counts
  // as open.
  EXPECT_FALSE(Log::OpenFile((dir.path() / "no-such-folder" / "sortsmash.log").string(), error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
  EXPECT_EQ(Log::FilePath(), "");
}

}  // namespace
}  // namespace engine
