/*
 * Logs many players in over HTTP with a small pool of threads. The workers share one atomic index
 * and take the next name from it until the names run out or a login fails. Each login is two
 * requests in order, since the second sends the identity token that the first returned. A ticket
 * is stored at its name's index, so the result keeps the order of the names whichever thread
 * finishes first.
 */
#include "bench/rooms_load/load_accounts.h"

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/accounts/title_id.h"

namespace rooms_load {
namespace {

// One player's sign-in and login; its ticket, or empty with the reason in `error`.
std::string LogIn(httplib::Client& client, const std::string& name, size_t index, std::string& error) {
  std::string deviceKey = "load-device-" + name + std::string(24, 'k');
  char accountKey[65];
  // 64 hex digits padded with zeros, plus the terminator: index 0 ends in 1, index 15 in 10. Each
  // index gets a different key.
  std::snprintf(accountKey, sizeof accountKey, "%064zx", index + 1);
  auto signIn =
      client.Post("/v1/gameservices/signin",
                  nlohmann::json{{"deviceKey", deviceKey}, {"displayName", name}}.dump(), "application/json");
  if (!signIn || signIn->status != 200) {
    error = name + ": sign-in answered " + (signIn ? std::to_string(signIn->status) : "nothing");
    return {};
  }
  auto identity = nlohmann::json::parse(signIn->body, nullptr, false).value("identityToken", "");
  auto login = client.Post("/v1/accounts/login-with-gameservices",
                           nlohmann::json{{"titleId", server::kDefaultTitleId},
                                          {"identityToken", identity},
                                          {"deviceKey", std::string(accountKey)}}
                               .dump(),
                           "application/json");
  if (!login || login->status != 200) {
    error =
        name + ": login answered " + (login ? std::to_string(login->status) + " " + login->body : "nothing");
    return {};
  }
  return nlohmann::json::parse(login->body, nullptr, false).value("sessionTicket", "");
}

}  // namespace

std::vector<std::string> LogPlayersIn(uint16_t httpPort, const std::vector<std::string>& names, int threads,
                                      std::string& error) {
  std::vector<std::string> tickets(names.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      httplib::Client client("127.0.0.1", httpPort);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      // The fetch-and-increment gives an index to one worker only, so the slots of `tickets` need
      // no lock. After a failure the others finish the login under way and stop.
      for (size_t i = next++; i < names.size() && !failed; i = next++) {
        std::string why;
        tickets[i] = LogIn(client, names[i], i, why);
        if (tickets[i].empty()) {
          std::lock_guard lock(errorMutex);
          // Only the first failure writes `error`. `why` is empty when both requests answered 200
          // but the ticket came back empty.
          if (!failed.exchange(true)) error = why.empty() ? names[i] + ": no session ticket" : why;
        }
      }
    });
  for (auto& w : workers) w.join();
  if (failed) return {};
  return tickets;
}

}  // namespace rooms_load
