/*
 * Builds the leaderboard page with its first rows already in it, and the security policy that lets
 * its inline style and script run. The same two constants are written into the page and hashed for
 * the policy, so an edit to either changes both together. The body's data attributes hand the
 * board, row limit and refresh time to the script, which then replaces the rows from the JSON API.
 * The script sets its next timer only after a poll has succeeded or failed, so its polls do not
 * overlap.
 */
#include "server/leaderboard/leaderboard_page.h"

#include <sodium.h>

#include <sstream>

#include "server/http/html_escape.h"

namespace server {
namespace {

// The browser hashes everything between the style tags, including the newline that opens this
// text, so it must be written to the page without any change. The three medal colours go by row
// position, which relies on the entries coming best first.
constexpr const char* kStyle = R"css(
:root { color-scheme: dark; --bg: #10261c; --panel: #173a2a; --line: #2b5a42; --text: #eef6ef;
  --muted: #9cc3a9; --gold: #ffd45c; --silver: #d9e2e8; --bronze: #e59a5c; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--text);
  font: 16px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; }
main { max-width: 40rem; margin: 0 auto; padding: 2rem 1rem 3rem; }
h1 { margin: 0; font-size: 2rem; letter-spacing: .02em; }
h1 span { color: var(--gold); }
.board { margin: .25rem 0 1.5rem; color: var(--muted); }
.board strong { color: var(--text); }
table { width: 100%; border-collapse: collapse; background: var(--panel); border-radius: .75rem;
  overflow: hidden; }
th, td { padding: .55rem .9rem; text-align: left; border-bottom: 1px solid var(--line); }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .08em; color: var(--muted); }
tbody tr:last-child td { border-bottom: none; }
td.rank { width: 3.5rem; font-weight: 700; color: var(--muted); }
td.name { overflow-wrap: anywhere; }
td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; font-weight: 600; }
tbody tr:nth-child(1) td.rank { color: var(--gold); }
tbody tr:nth-child(2) td.rank { color: var(--silver); }
tbody tr:nth-child(3) td.rank { color: var(--bronze); }
.empty { padding: 1.5rem; text-align: center; color: var(--muted); }
.status { margin-top: 1rem; font-size: .85rem; color: var(--muted); }
.status.stale { color: var(--bronze); }
)css";

// Reads the board from the page, asks the JSON API for its top and rebuilds the rows from text
// nodes only; a failed poll keeps the rows and says so.
constexpr const char* kScript = R"js(
(function () {
  'use strict';
  var body = document.body;
  var limit = Number(body.getAttribute('data-limit'));
  var every = Number(body.getAttribute('data-refresh-ms'));
  var url = '/v1/leaderboards/' + encodeURIComponent(body.getAttribute('data-board')) + '?limit=' + limit;
  var rows = document.getElementById('rows');
  var empty = document.getElementById('empty');
  var status = document.getElementById('status');
  var updates = 0;
  function cell(row, className, text) {
    var td = document.createElement('td');
    td.className = className;
    td.textContent = text;
    row.appendChild(td);
  }
  function render(entries) {
    var fresh = document.createDocumentFragment();
    entries.forEach(function (entry) {
      var tr = document.createElement('tr');
      cell(tr, 'rank', String(entry.rank));
      cell(tr, 'name', String(entry.displayName));
      cell(tr, 'score', String(entry.score));
      fresh.appendChild(tr);
    });
    while (rows.firstChild) rows.removeChild(rows.firstChild);
    rows.appendChild(fresh);
    empty.hidden = entries.length > 0;
  }
  function refresh() {
    fetch(url, { headers: { 'Accept': 'application/json' }, cache: 'no-store' })
      .then(function (answer) {
        if (!answer.ok) throw new Error('HTTP ' + answer.status);
        return answer.json();
      })
      .then(function (data) {
        render(Array.isArray(data.entries) ? data.entries : []);
        updates += 1;
        body.setAttribute('data-updates', String(updates));
        status.textContent = 'Top ' + limit + ', updated at ' + new Date().toLocaleTimeString() + '.';
        status.classList.remove('stale');
      })
      .catch(function () {
        status.textContent = 'The server did not answer; trying again.';
        status.classList.add('stale');
      })
      .then(function () { setTimeout(refresh, every); });
  }
  refresh();
})();
)js";

// Hashes the text without its terminating null, because the browser hashes just the element's
// content. The base64 form is the standard alphabet with padding.
std::string Sha256Base64(const char* text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text),
                     std::char_traits<char>::length(text));
  // The length macro counts the terminating null: 32 digest bytes become 44 characters, so the
  // buffer has 45. That null is what lets the array be returned as a string.
  char out[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(out, sizeof out, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return out;
}

}  // namespace

// Built on the first call and kept for the life of the process, so the hashes are computed once
// and the returned reference stays valid. The language makes that first initialisation safe
// between threads.
const std::string& LeaderboardPagePolicy() {
  static const std::string policy = [] {
    // sodium_init returns 1 when the library was already set up, so only a negative result is a
    // failure. The fallback policy then blocks the inline style and script, leaving the server's
    // rows as plain HTML without polling.
    if (sodium_init() < 0) return std::string("default-src 'none'");
    // connect-src 'self' is what permits the script's fetch of the JSON API. base-uri, form-action
    // and frame-ancestors do not fall back to default-src, so each has to be named.
    return "default-src 'none'; script-src 'sha256-" + Sha256Base64(kScript) + "'; style-src 'sha256-" +
           Sha256Base64(kStyle) +
           "'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
  }();
  return policy;
}

// The escaped board id serves the title, the data attribute and the visible text. The browser
// undoes the escaping when the script reads the attribute, and the script then encodes the id for
// its URL.
std::string RenderLeaderboardPage(const std::string& boardId, const std::vector<BoardEntry>& entries) {
  const std::string board = HtmlEscape(boardId);
  std::ostringstream out;
  out << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      << "<title>SortSmash leaderboard: " << board << "</title><style>" << kStyle << "</style></head>\n"
      << "<body data-board=\"" << board << "\" data-limit=\"" << kLeaderboardPageRows
      << "\" data-refresh-ms=\"" << kLeaderboardPageRefreshMs << "\" data-updates=\"0\"><main>"
      << "<h1>Sort<span>Smash</span></h1><p class=\"board\">Leaderboard <strong>" << board << "</strong></p>"
      << "<table><thead><tr><th>Rank</th><th>Player</th><th class=\"score\">Score</th></tr></thead>"
      << "<tbody id=\"rows\">";
  // The cells use the same order and class names as the script's render, so the table looks the
  // same after a poll replaces them.
  for (const BoardEntry& e : entries)
    out << "<tr><td class=\"rank\">" << e.rank << "</td><td class=\"name\">" << HtmlEscape(e.displayName)
        << "</td><td class=\"score\">" << e.score << "</td></tr>";
  // The paragraph is written even when there are rows, only hidden, because the script looks it up
  // by id and toggles it. The division gives whole seconds, 5000 ms showing as 5. The script comes
  // last so that the elements it looks up already exist.
  out << "</tbody></table><p id=\"empty\" class=\"empty\"" << (entries.empty() ? "" : " hidden")
      << ">No scores yet.</p><p id=\"status\" class=\"status\">Top " << kLeaderboardPageRows
      << ", refreshed every " << kLeaderboardPageRefreshMs / 1000 << " seconds.</p></main><script>" << kScript
      << "</script></body></html>\n";
  return out.str();
}

}  // namespace server
