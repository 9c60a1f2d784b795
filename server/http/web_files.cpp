/*
 * Maps a request path under /play to a file below one root folder and answers with its bytes, a
 * redirect or an error. Serve checks the method, builds the wanted path one segment at a time, and
 * lets Resolve follow links and confirm that the result is still inside the root. Only then does
 * it choose between the file and its .gz copy, and that choice decides the tag, the body and the
 * Content-Encoding together. Files are read from disk for each request; the object holds nothing
 * but the root.
 */
#include "server/http/web_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace server {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "/play";
constexpr std::string_view kIndex = "index.html";

bool SafeSegment(const std::string& segment) {
  if (segment.empty() || segment.front() == '.') return false;
  // Segments arrive decoded, so a slash that was escaped in the request could otherwise add a
  // folder level inside one segment.
  for (char c : segment)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// Whether the client takes gzip: "gzip" among Accept-Encoding's codings, not refused with q=0.
bool TakesGzip(const std::string& acceptEncoding) {
  std::istringstream codings(acceptEncoding);
  std::string item;
  while (std::getline(codings, item, ',')) {
    std::string name = item.substr(0, item.find(';'));
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "gzip" && name != "*") continue;
    size_t q = item.find("q=");
    // For "gzip;q=0" the number parsed is 0 and the coding is skipped; without a q it counts as
    // accepted.
    if (q != std::string::npos && std::strtod(item.c_str() + q + 2, nullptr) <= 0) continue;
    return true;
  }
  return false;
}

bool InsideRoot(const fs::path& root, const fs::path& file) {
  // Whole path components are compared, so with root /srv/web the file /srv/web2/a gives ../web2/a
  // and is refused, which a plain text prefix test would let through.
  auto rel = file.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// A regular file inside the root after every link is followed, or empty.
fs::path Resolve(const fs::path& root, const fs::path& wanted) {
  std::error_code ec;
  fs::path real = fs::canonical(wanted, ec);
  if (ec || !InsideRoot(root, real) || !fs::is_regular_file(real, ec)) return {};
  return real;
}

bool ReadWhole(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  // An empty file still counts as read: inserting no characters sets the fail bit on `data`, while
  // the result looks at `in`.
  data << in.rdbuf();
  out = std::move(data).str();
  return !in.bad();
}

// A validator of the file's content as served: size and modification time in nanoseconds.
std::string EntityTag(const fs::path& file, bool gzip) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return {};
  char tag[96];
  // The -gz suffix keeps the tags of the two forms apart even if size and time agree, so a cached
  // copy of one does not validate the other. Numbers are in hex: a size of 4096 is written as
  // 1000.
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                gzip ? "-gz" : "");
  return tag;
}

bool Matches(const std::string& ifNoneMatch, const std::string& tag) {
  if (ifNoneMatch.empty() || tag.empty()) return false;
  if (ifNoneMatch == "*") return true;
  std::istringstream tags(ifNoneMatch);
  std::string item;
  while (std::getline(tags, item, ',')) {
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    // If-None-Match is compared weakly, so the mark is dropped and W/"x" matches "x".
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == tag) return true;
  }
  return false;
}

HttpResponse Plain(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/plain; charset=utf-8";
  r.body = std::move(body);
  r.SetHeader("X-Content-Type-Options", "nosniff");
  return r;
}

}  // namespace

WebFiles::WebFiles(fs::path root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  // canonical fails when the folder does not exist; the absolute form still keeps later requests
  // independent of the working directory.
  if (ec) root_ = fs::absolute(root, ec).lexically_normal();
}

// "/playground" is not taken: after the prefix the path must end or go on with a slash. The size
// test comes first so that the index stays in range.
bool WebFiles::Takes(std::string_view path) {
  return path == kPrefix || (path.size() > kPrefix.size() && path.substr(0, kPrefix.size()) == kPrefix &&
                             path[kPrefix.size()] == '/');
}

const char* WebFiles::ContentSecurityPolicy() {
  return "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; "
         "img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; media-src 'self' data: blob:; "
         "worker-src 'self' blob:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

std::string WebFiles::ContentTypeOf(const fs::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".data", "application/octet-stream"},
  };
  std::string ext = file.extension().string();
  for (auto& [known, type] : kTypes)
    if (ext == known) return type;
  return "application/octet-stream";
}

HttpResponse WebFiles::Serve(const HttpRequest& request, const std::vector<std::string>& segments) const {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse r = Plain(405, "Only GET and HEAD are served here.\n");
    r.SetHeader("Allow", "GET, HEAD");
    return r;
  }
  if (segments.size() == 1) {  // "/play": the page lives at "/play/", where its relative links work
    HttpResponse r = Plain(301, "Moved to /play/\n");
    size_t query = request.target.find('?');
    // The query survives the move: /play?a=1 goes to /play/?a=1.
    r.SetHeader("Location", "/play/" + (query == std::string::npos ? "" : request.target.substr(query)));
    return r;
  }
  fs::path wanted = root_;
  for (size_t i = 1; i < segments.size(); ++i) {
    bool last = i + 1 == segments.size();
    // Only the last segment may be empty; one in the middle, as in /play//a, fails in SafeSegment.
    if (last && segments[i].empty()) {
      wanted /= kIndex;  // a folder's page
    } else if (!SafeSegment(segments[i])) {
      return Plain(404, "There is no such file.\n");
    } else {
      wanted /= segments[i];
    }
  }
  fs::path file = Resolve(root_, wanted);
  if (file.empty()) return Plain(404, "There is no such file.\n");

  // The copy goes through Resolve too, so a .gz link that leads out of the root counts as absent
  // and the plain file is served.
  fs::path gzipFile = Resolve(root_, fs::path(file.string() + ".gz"));
  bool gzip = !gzipFile.empty() && TakesGzip(request.Header("Accept-Encoding"));
  const fs::path& source = gzip ? gzipFile : file;

  HttpResponse r;
  // The type comes from the plain name; a name ending in .wasm.gz would give .gz and the generic
  // type.
  r.contentType = ContentTypeOf(file);
  r.SetHeader("Content-Security-Policy", ContentSecurityPolicy());
  r.SetHeader("X-Content-Type-Options", "nosniff");
  r.SetHeader("Referrer-Policy", "no-referrer");
  r.SetHeader("Cross-Origin-Opener-Policy", "same-origin");
  // Sent with the plain form as well, since a shared cache must not hand the gzip form to a
  // browser that does not take it.
  if (!gzipFile.empty()) r.SetHeader("Vary", "Accept-Encoding");
  // The files keep their names from build to build: the browser keeps a copy and asks each time
  // whether it is still current, so a new build is picked up at the next load.
  r.SetHeader("Cache-Control", "no-cache");
  std::string tag = EntityTag(source, gzip);
  if (!tag.empty()) r.SetHeader("ETag", tag);
  // The 304 goes out with the headers set so far and before the body is read.
  if (Matches(request.Header("If-None-Match"), tag)) {
    r.status = 304;
    return r;
  }
  if (!ReadWhole(source, r.body)) return Plain(500, "The file could not be read.\n");
  if (gzip) r.SetHeader("Content-Encoding", "gzip");
  return r;
}

}  // namespace server
