// sortsmash-server's settings from one place: built-in defaults, then the file named by
// --config (lines of "key = value", the keys being the flags' names without "--"), then the
// command line. Every value passes the same checks whichever way it came, and --print-config
// lists what is in force with where each value came from.
#pragma once

#include <string>
#include <vector>

#include "server/accounts/http_server_options.h"
#include "server/host/host_options.h"
#include "server/rooms/room_server.h"
#include "server/rooms/rooms_server_options.h"

namespace server {

struct ServerSettings {
  rooms::RoomServerOptions rooms = rooms::DefaultRoomsServerOptions();  // a loop thread per core
  HttpServerOptions http;
  HostOptions host;
};

struct SettingInForce {
  std::string key;
  std::string value;   // as the flag would take it; a password in an address shows as ***
  std::string source;  // "default", "FILE:LINE" or "flag"
};

struct ServerConfig {
  ServerSettings settings;
  std::string configPath;         // empty: no file
  std::vector<std::string> args;  // the command line it came from: a reload reads them again
  bool printConfig = false;
  std::string backupPath;  // --backup FILE: copy the database there, then exit
  std::vector<SettingInForce> inForce;
};

// False, with a one-line reason that names the flag or the file, line and key, on anything that
// is not a known setting with a valid value.
bool LoadServerConfig(const std::vector<std::string>& args, ServerConfig& out, std::string& error);

// The same checks on a file's text, named `path` in messages (tests).
bool LoadServerConfigText(const std::string& path, const std::string& text,
                          const std::vector<std::string>& flags, ServerConfig& out, std::string& error);

// One "key = value  # source" line per setting: a file that --config reads back.
std::string RenderSettingsInForce(const ServerConfig& config);

std::string ServerFlagsHelp();

}  // namespace server
