/*
 * Builds one ServerConfig by turning each line of the config file into a "--key=value" flag, so
 * that file and command line pass through the same parsers. LoadServerConfig takes out the flags
 * it handles itself, reads the file and hands its text to LoadServerConfigText, where ParseFile
 * splits it into entries and Resolve parses them with the command line's flags placed after them.
 * Resolve also notes where each value came from, which RenderSettingsInForce prints in the syntax
 * ParseFile reads. A failed load returns false with the reason in error.
 */
#include "server/host/server_config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "server/rooms/rooms_server_options.h"

namespace server {
namespace {

struct FileEntry {
  std::string key;
  std::string value;
  // Counted from 1; it goes into error messages and into the "FILE:LINE" source of the setting.
  int line = 0;
};

// Runs every service's parser over args, each taking its own flags; what is left is unknown.
bool ParseFlags(std::vector<std::string> args, ServerSettings& settings, std::string& error,
                std::string* unknown) {
  // Each parser reports a bad value through error. *unknown is set only once all three have
  // accepted their own flags, so a caller tells a bad value from an unknown name by whether
  // unknown is empty.
  if (!rooms::ParseRoomsServerFlags(args, settings.rooms, error)) return false;
  HttpFlagsResult http = ParseHttpServerFlags(args);
  if (!http.error.empty()) {
    error = http.error;
    return false;
  }
  settings.http = http.options;
  settings.http.redisUrl = settings.rooms.lobby.redisUrl;  // one Redis for the lobby and the login throttle
  args = http.rest;
  if (!ParseHostFlags(args, settings.host, error)) return false;
  if (!args.empty()) {
    *unknown = args.front();
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> AllSettings(const ServerSettings& s) {
  auto all = rooms::RoomsServerSettings(s.rooms);
  for (auto& kv : HttpServerSettings(s.http)) all.push_back(std::move(kv));
  for (auto& kv : HostSettings(s.host)) all.push_back(std::move(kv));
  return all;
}

std::string Trim(const std::string& text) {
  // "\r" is among the blanks because getline leaves it at the end of each line of a file with CRLF
  // endings.
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool IsKeyText(const std::string& key) {
  if (key.empty() || key[0] < 'a' || key[0] > 'z') return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// "key = value", "key = \"value\"", "# comment" or blank; a " #" outside quotes ends the line.
bool ParseFile(const std::string& path, const std::string& text, std::vector<FileEntry>& entries,
               std::string& error) {
  std::istringstream lines(text);
  std::string raw;
  std::map<std::string, int> seen;
  for (int number = 1; std::getline(lines, raw); ++number) {
    std::string where = path + ":" + std::to_string(number) + ": ";
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // Only the first "=" splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = where + "expected \"key = value\", not \"" + line + "\"";
      return false;
    }
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (!IsKeyText(key)) {
      error = where + "\"" + key + "\" is not a key (keys are the flags' names without \"--\")";
      return false;
    }
    // There are no escapes: the next quote ends the value, and only blanks or a comment may follow
    // it. The text "x # y" in quotes, then # note, gives x # y, since the "#" inside the quotes is
    // never looked at.
    if (!value.empty() && value[0] == '"') {
      size_t close = value.find('"', 1);
      std::string after = close == std::string::npos ? "" : Trim(value.substr(close + 1));
      if (close == std::string::npos || (!after.empty() && after[0] != '#')) {
        error = where + key + ": the quoted value does not end with a quote";
        return false;
      }
      value = value.substr(1, close - 1);
    } else {
      // A "#" counts as a comment only after a blank: "80 # main" becomes "80", while "a#b" stays
      // whole. Starting at 1 keeps value[i - 1] in range and leaves a value that begins with "#"
      // as it is.
      for (size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
          value = Trim(value.substr(0, i));
          break;
        }
      }
    }
    // emplace leaves the first entry in place on a duplicate, so it->second is the line that set
    // the key first.
    if (auto [it, fresh] = seen.emplace(key, number); !fresh) {
      error = where + key + " is set twice (also on line " + std::to_string(it->second) + ")";
      return false;
    }
    entries.push_back({key, value, number});
  }
  return true;
}

// A parser's message names "--key" (and the flags that go with it); in a file they are "key".
std::string AsFileMessage(std::string message) {
  // After an erase, at stands on the first letter of the name and the search goes on from there:
  // "--tls-cert needs --tls-key" becomes "tls-cert needs tls-key". Dashes not followed by a
  // lower-case letter are stepped over and kept.
  for (size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at)) {
    if (at + 2 < message.size() && message[at + 2] >= 'a' && message[at + 2] <= 'z') {
      message.erase(at, 2);
    } else {
      at += 2;
    }
  }
  return message;
}

bool Resolve(const std::string& path, const std::vector<FileEntry>& entries,
             const std::vector<std::string>& flags, ServerConfig& out, std::string& error) {
  std::vector<std::string> fileFlags;
  for (const FileEntry& e : entries) fileFlags.push_back("--" + e.key + "=" + e.value);
  // Each file line alone first, so that a fault names its line; a line that reads well only beside
  // another (tls-cert with tls-key) is one when the whole file reads well.
  for (const FileEntry& e : entries) {
    ServerSettings scratch;
    std::string unknown;
    if (!ParseFlags({"--" + e.key + "=" + e.value}, scratch, error, &unknown)) {
      ServerSettings whole;
      std::string ignored, unknownInWhole;
      // Only a bad value gets this second chance; an unknown key is refused at once, whatever the
      // other lines say.
      if (unknown.empty() && ParseFlags(fileFlags, whole, ignored, &unknownInWhole)) continue;
      std::string where = path + ":" + std::to_string(e.line) + ": ";
      error = unknown.empty() ? where + AsFileMessage(error) : where + "unknown key \"" + e.key + "\"";
      return false;
    }
  }
  std::vector<std::string> all;
  for (const FileEntry& e : entries) all.push_back("--" + e.key + "=" + e.value);
  all.insert(all.end(), flags.begin(), flags.end());  // later wins: flags override the file
  std::string unknown;
  // The file has no unknown key by now, so an unknown name here comes from the command line. The
  // settings in out are not reset first: the caller passes a fresh ServerConfig.
  if (!ParseFlags(all, out.settings, error, &unknown)) {
    if (!unknown.empty()) error = "unknown flag " + unknown + " (see --help)";
    return false;
  }

  std::map<std::string, std::string> sources;
  for (const FileEntry& e : entries) sources[e.key] = path + ":" + std::to_string(e.line);
  // Runs after the file's entries so that a flag replaces the file as the source of its key, just
  // as its value won above. Arguments without "--" are values of the flag before them and name no
  // key.
  for (const std::string& arg : flags) {
    if (arg.rfind("--", 0) != 0) continue;
    // For "--port=80" the "=" is at 6, so 4 characters from position 2 give "port"; without "="
    // the rest of the argument is the key.
    sources[arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2)] =
        "flag";
  }
  out.inForce.clear();
  for (auto& [key, value] : AllSettings(out.settings)) {
    auto it = sources.find(key);
    out.inForce.push_back({key, base::RedactUrl(value), it == sources.end() ? "default" : it->second});
  }
  return true;
}

}  // namespace

bool LoadServerConfigText(const std::string& path, const std::string& text,
                          const std::vector<std::string>& flags, ServerConfig& out, std::string& error) {
  std::vector<FileEntry> entries;
  if (!ParseFile(path, text, entries, error)) return false;
  // Needed here as well as in the messages: RenderSettingsInForce names this path in its heading.
  out.configPath = path;
  return Resolve(path, entries, flags, out, error);
}

bool LoadServerConfig(const std::vector<std::string>& args, ServerConfig& out, std::string& error) {
  // Kept whole, with --config still in it, because a reload passes these arguments to this
  // function again and must find the same file.
  out.args = args;
  std::vector<std::string> flags;
  std::string path;
  bool havePath = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--print-config") {
      out.printConfig = true;
    } else if (arg == "--backup" || arg.rfind("--backup=", 0) == 0) {
      if (arg == "--backup") {
        if (i + 1 >= args.size()) {
          error = "--backup needs a file path";
          return false;
        }
        // Takes the next argument as the path and moves i past it, so that it does not end up
        // among the flags.
        out.backupPath = args[++i];
      } else {
        // "--backup=" is 9 characters long, and so is "--config=" below; what follows is the path.
        out.backupPath = arg.substr(9);
      }
      if (out.backupPath.empty()) {
        error = "--backup needs a file path";
        return false;
      }
    } else if (arg == "--config" || arg.rfind("--config=", 0) == 0) {
      if (havePath) {
        error = "--config is given twice";
        return false;
      }
      if (arg == "--config") {
        if (i + 1 >= args.size()) {
          error = "--config needs a file path";
          return false;
        }
        path = args[++i];
      } else {
        path = arg.substr(9);
      }
      if (path.empty()) {
        error = "--config needs a file path";
        return false;
      }
      havePath = true;
    } else {
      flags.push_back(arg);
    }
  }
  if (!havePath) return Resolve("", {}, flags, out, error);
  // A directory opens as a stream that reads as empty: it is refused, not taken as a file of no lines.
  std::error_code ec;
  // With ec this does not throw. A path that does not exist gives false and is reported by the
  // failed open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read the config file " + path + ": it is a directory";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the config file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "cannot read the config file " + path + ": " + std::strerror(errno);
    return false;
  }
  return LoadServerConfigText(path, text.str(), flags, out, error);
}

std::string RenderSettingsInForce(const ServerConfig& config) {
  std::string out = "# sortsmash-server settings in force";
  out += config.configPath.empty() ? " (no config file)\n" : " (config file " + config.configPath + ")\n";
  size_t width = 0;
  // The 3 is for " = "; quotes added later are not counted.
  for (const SettingInForce& s : config.inForce) width = std::max(width, s.key.size() + s.value.size() + 3);
  for (const SettingInForce& s : config.inForce) {
    // Quoted where the file would read it otherwise; rooms-public-host comes quoted already.
    bool quoted = s.value.size() >= 2 && s.value.front() == '"' && s.value.back() == '"';
    bool plain = !s.value.empty() && s.value.find(" #") == std::string::npos && s.value.front() != '"' &&
                 s.value.front() != ' ' && s.value.back() != ' ';
    std::string value = quoted || plain ? s.value : "\"" + s.value + "\"";
    std::string line = s.key + " = " + value;
    // Puts the sources in one column. With a width of 20 the column is 24: a line of 20 gets four
    // spaces, and one that quotes made 22 long still gets two.
    line.resize(std::max(line.size() + 2, width + 4), ' ');
    // The spaces before "#" make ParseFile take the source as a comment when this output is read
    // as a config file.
    out += line + "# " + s.source + "\n";
  }
  return out;
}

std::string ServerFlagsHelp() {
  return rooms::RoomsServerFlagsHelp() + HttpServerFlagsHelp() + HostFlagsHelp();
}

}  // namespace server
