// The public leaderboard page: served as HTML with its own script and style under a policy that
// allows nothing else, names escaped, and, in a real headless Chromium, rows that match the JSON
// API and are refreshed by the page's own polling.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <httplib.h>

#include <gtest/gtest.h>

#include "base/secret_text.h"
#include "server/store/sqlite_store.h"
#include "server/test_http_server.h"

extern char** environ;

namespace server {
namespace {

using nlohmann::json;
using testing::Reply;
using testing::TestHttpServer;
using Row = std::tuple<int, std::string, int64_t>;

// A display name no sign-in would let through, written straight into the store, as a name that
// came in some other way would be.
const std::string kHostileName = "<img src=x onerror=\"document.title='pwned'\">&amp;";

class LeaderboardPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto store = SqliteStore::Open((server.dir() / "accounts.db").string());
      ASSERT_TRUE(store.ok());
      auto player = store.value()->SignInDevice(base::SecretDigest("hostile-device"), base::RandomHex(16),
                                                kHostileName, 1);
      ASSERT_TRUE(player.ok());
      ASSERT_TRUE(store.value()->SubmitScore("weekly", player->playerId, 250, 1).ok());
    }
    server.Start();
    int i = 0;
    for (int64_t score : {900, 40, 250, 1300}) {
      std::string name = "Player" + std::to_string(++i);
      Reply signin = server.SignIn("page-device-key-" + name + "-0123456789", name);
      ASSERT_EQ(server
                    .PostJson("/v1/leaderboards/weekly/scores", json{{"score", score}, {"gameSeconds", 3600}},
                              signin.body["token"].get<std::string>())
                    .status,
                200);
    }
  }
  std::vector<Row> ApiRows() {
    Reply r = server.Get("/v1/leaderboards/weekly?limit=100");
    std::vector<Row> rows;
    for (const auto& e : r.body["entries"]) rows.emplace_back(e["rank"], e["displayName"], e["score"]);
    return rows;
  }
  std::string PageUrl() { return server.server().baseUrl() + "/leaderboards/weekly"; }
  TestHttpServer server;
};

// The text of HTML with its entities read, in one pass so that "&amp;lt;" stays "&lt;".
std::string Unescape(const std::string& html) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string text;
  for (size_t i = 0; i < html.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : entities)
      if (html.compare(i, entity.size(), entity) == 0) {
        text += character;
        i += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) text += html[i++];
  }
  return text;
}

// The rows of the page's table, in the markup the server and the page's script both write.
std::vector<Row> PageRows(const std::string& html) {
  static const std::regex row(
      R"(<tr><td class="rank">(\d+)</td><td class="name">(.*?)</td><td class="score">(-?\d+)</td></tr>)");
  std::vector<Row> rows;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
    rows.emplace_back(std::stoi((*it)[1]), Unescape((*it)[2]), std::stoll((*it)[3]));
  return rows;
}

TEST_F(LeaderboardPageTest, ServesTheTopAsHtmlWithNamesEscapedAndOnlyItsOwnScript) {
  httplib::Client client("127.0.0.1", server.server().port());
  auto page = client.Get("/leaderboards/weekly");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  std::string policy = page->get_header_value("Content-Security-Policy");
  EXPECT_EQ(policy.rfind("default-src 'none'; script-src 'sha256-", 0), 0u) << policy;
  EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos) << policy;
  EXPECT_EQ(PageRows(page->body), ApiRows());
  EXPECT_EQ(page->body.find("<img"), std::string::npos) << "a name cannot add markup";
  EXPECT_EQ(page->body.find("http://"), std::string::npos) << "nothing is loaded from elsewhere";
  EXPECT_EQ(page->body.find("https://"), std::string::npos);

  auto bad = client.Get("/leaderboards/no%20spaces");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  auto empty = client.Get("/leaderboards/nobody-played");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(PageRows(empty->body).empty());
  EXPECT_NE(empty->body.find(">No scores yet.</p>"), std::string::npos);
}

std::string FindOnPath(const std::vector<std::string>& names) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (const std::string& name : names)
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
  return {};
}

// Runs headless Chromium on `url` and returns the DOM it dumps once `budgetMs` of the page's own
// (virtual) time have passed, so that its timers and fetches have run. It runs in a process group
// of its own, which is killed whole if it hangs.
std::string DumpDom(const std::string& chromium, const std::string& url, int budgetMs) {
  auto profile = std::filesystem::temp_directory_path() / ("sortsmash-chromium-" + std::to_string(getpid()));
  std::filesystem::create_directories(profile);
  std::vector<std::string> args = {chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.string(),
                                   "--virtual-time-budget=" + std::to_string(budgetMs),
                                   "--dump-dom",
                                   url};
  if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  bool spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  std::string dom;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (spawned) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      kill(-pid, SIGKILL);  // its whole group: the browser and the helpers it started
      break;
    }
    char chunk[8192];
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    dom.append(chunk, static_cast<size_t>(n));
  }
  close(out[0]);
  if (spawned) waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(profile);
  return dom;
}

TEST_F(LeaderboardPageTest, AHeadlessBrowserShowsTheSameRowsAndKeepsThemFresh) {
  std::string chromium = FindOnPath({"chromium", "chromium-browser"});
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed (scripts/bootstrap installs it): the page is "
                    "not checked in a browser";
  // 11 s of the page's time: its first poll at once, then two more five seconds apart.
  std::string dom = DumpDom(chromium, PageUrl(), 11000);
  ASSERT_NE(dom.find("<tbody id=\"rows\">"), std::string::npos) << dom.substr(0, 2000);
  std::smatch updates;
  ASSERT_TRUE(std::regex_search(dom, updates, std::regex(R"re(data-updates="(\d+)")re")));
  EXPECT_GE(std::stoi(updates[1]), 2) << "the page's script polled the API more than once";
  EXPECT_EQ(PageRows(dom), ApiRows());
  EXPECT_EQ(dom.find("<img"), std::string::npos) << "the script wrote the hostile name as text";
  EXPECT_NE(dom.find("<title>SortSmash leaderboard: weekly</title>"), std::string::npos)
      << "no script of a name ran";
  EXPECT_EQ(std::get<1>(ApiRows()[2]), kHostileName);
}

}  // namespace
}  // namespace server
