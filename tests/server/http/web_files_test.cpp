// The browser game's files at /play/ from a real server: types, the gzip copy, the cache's
// validator, the page's policy, and nothing outside the folder.
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "server/http/web_files.h"
#include "tests/server/test_http_server.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = server_.dir() / "dist";
    Write(root_ / "index.html", "<!doctype html><title>SortSmash</title>");
    Write(root_ / "sortsmash.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(root_ / "sortsmash.js", "console.log('plain');");
    Write(root_ / "sortsmash.js.gz", "pretend-gzip");
    Write(root_ / ".hidden", "secret");
    Write(root_ / "assets" / "font.txt", "font");
    Write(server_.dir() / "outside.txt", "outside");
    fs::create_symlink(server_.dir() / "outside.txt", root_ / "link.txt");
    server_.configure = [this](HttpServerOptions& o) { o.webRoot = root_.string(); };
    server_.Start();
  }

  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", server_.server().port());
    client.set_decompress(false);
    return client.Get(path.c_str(), headers);
  }

  TestHttpServer server_;
  fs::path root_;
};

TEST_F(WebFilesTest, EachFileComesWithItsTypeThePolicyAndAValidator) {
  struct Case {
    std::string path;
    std::string type;
    std::string body;
  };
  for (const Case& c : std::vector<Case>{
           {"/play/", "text/html; charset=utf-8", "<!doctype html><title>SortSmash</title>"},
           {"/play/index.html", "text/html; charset=utf-8", "<!doctype html><title>SortSmash</title>"},
           {"/play/sortsmash.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
           {"/play/sortsmash.js", "text/javascript; charset=utf-8", "console.log('plain');"},
           {"/play/assets/font.txt", "text/plain; charset=utf-8", "font"},
       }) {
    auto res = Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(res->body, c.body) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), WebFiles::ContentSecurityPolicy()) << c.path;
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << c.path;
    EXPECT_FALSE(res->get_header_value("ETag").empty()) << c.path;
  }
}

TEST_F(WebFilesTest, TheGzipCopyGoesOnlyToABrowserThatTakesGzip) {
  struct Case {
    std::string acceptEncoding;
    bool gzip;
  };
  for (const Case& c : std::vector<Case>{{"gzip, deflate, br", true},
                                         {"br;q=1.0, GZIP;q=0.5", true},
                                         {"*", true},
                                         {"gzip;q=0", false},
                                         {"br", false},
                                         {"", false}}) {
    httplib::Headers headers;
    if (!c.acceptEncoding.empty()) headers.emplace("Accept-Encoding", c.acceptEncoding);
    auto res = Get("/play/sortsmash.js", headers);
    ASSERT_TRUE(res) << c.acceptEncoding;
    EXPECT_EQ(res->body, c.gzip ? "pretend-gzip" : "console.log('plain');") << c.acceptEncoding;
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.gzip ? "gzip" : "") << c.acceptEncoding;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8") << c.acceptEncoding;
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << c.acceptEncoding;
  }
  auto plain = Get("/play/sortsmash.js");
  auto gzip = Get("/play/sortsmash.js", {{"Accept-Encoding", "gzip"}});
  EXPECT_NE(plain->get_header_value("ETag"), gzip->get_header_value("ETag"));
}

TEST_F(WebFilesTest, AValidatorThatStillHoldsGetsNotModifiedAndAChangedFileItsNewContent) {
  auto first = Get("/play/sortsmash.wasm");
  std::string tag = first->get_header_value("ETag");
  auto again = Get("/play/sortsmash.wasm", {{"If-None-Match", tag}});
  EXPECT_EQ(again->status, 304);
  EXPECT_EQ(again->body, "");
  Write(root_ / "sortsmash.wasm", "a new build, longer than the old one");
  auto changed = Get("/play/sortsmash.wasm", {{"If-None-Match", tag}});
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "a new build, longer than the old one");
}

TEST_F(WebFilesTest, NothingOutsideTheFolderNorHiddenIsServed) {
  for (const std::string path :
       {"/play/.hidden", "/play/link.txt", "/play/../outside.txt", "/play/%2e%2e/outside.txt",
        "/play/assets%2f..%2f..%2foutside.txt", "/play/missing.js", "/play/assets/", "/play//index.html"}) {
    auto res = Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
  }
}

TEST_F(WebFilesTest, ThePageMovesToItsFolderWithItsQueryAndOnlyReadsAreServed) {
  auto moved = Get("/play?autoplay=1&seed=3");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 301);
  EXPECT_EQ(moved->get_header_value("Location"), "/play/?autoplay=1&seed=3");

  httplib::Client client("127.0.0.1", server_.server().port());
  auto posted = client.Post("/play/index.html", "x", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  EXPECT_EQ(posted->get_header_value("Allow"), "GET, HEAD");
  auto head = client.Head("/play/sortsmash.wasm");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), "8");
}

TEST(WebFilesOff, WithoutAWebRootThePageIsNotThere) {
  TestHttpServer server;
  server.Start();
  EXPECT_EQ(server.Get("/play/").status, 404);
  EXPECT_EQ(server.Get("/play/index.html").status, 404);
}

}  // namespace
}  // namespace server::testing
