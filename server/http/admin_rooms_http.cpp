/*
 * Turns an admin's HTTP request into a call on RoomsAdmin and the result back into JSON.
 * HandleAdminRooms settles the path, method and missing-service cases at once, then checks the
 * body and starts the operation with a callback. That callback may run after the handler has
 * returned, so it owns what it needs: the shared responder and, for a close or a removal, a copy
 * of the room reference. Results other than Done go through Refusal, which picks the HTTP status
 * and error code.
 */
#include "server/http/admin_rooms_http.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "server/http/http_json.h"
#include "server/log/server_log.h"

namespace server {
namespace {

using nlohmann::json;

// Takes the HTTP status directly, since HttpStatusFor maps no code to 405 or 501.
HttpResponse Error(int status, const char* code, std::string message) {
  HttpResponse res;
  SendJson(res, status, {{"error", code}, {"errorMessage", std::move(message)}});
  return res;
}

json RoomJson(const AdminRoom& room) {
  // Starts as an array so that a room without players gives [] and not null.
  json players = json::array();
  for (const AdminPlayer& p : room.players) players.push_back({{"actor", p.actor}, {"name", p.name}});
  return {{"name", room.name},
          {"region", room.region},
          {"gameVersion", room.gameVersion},
          {"thread", room.thread},
          {"port", room.port},
          {"master", room.master},
          {"inGame", room.inGame},
          {"maxPlayers", room.maxPlayers},
          {"players", std::move(players)}};
}

// {"room": name, "region"?: "eu", "gameVersion"?: "..."}; the error as an answer otherwise.
std::optional<HttpResponse> ReadRoomRef(const json& body, AdminRoomRef& ref) {
  if (base::Status s = ReadString(body, "room", ref.name); !s.ok()) return ErrorResponse(s);
  for (auto [field, out] : {std::pair{"region", &ref.region}, std::pair{"gameVersion", &ref.gameVersion}}) {
    // An absent field leaves the ref's value as it was, but a present one must be a string:
    // {"region": null} is refused.
    if (!body.contains(field)) continue;
    if (base::Status s = ReadString(body, field, *out); !s.ok()) return ErrorResponse(s);
  }
  return std::nullopt;
}

HttpResponse Refusal(AdminOutcome outcome, const AdminRoomRef& ref, int32_t actor) {
  switch (outcome) {
    case AdminOutcome::NoSuchRoom:
      return Error(404, "RoomNotFound", "No room named \"" + ref.name + "\" is served by this process.");
    case AdminOutcome::AmbiguousRoom:
      return Error(409, "RoomAmbiguous",
                   "Rooms named \"" + ref.name + "\" are open in more than one region or game version: " +
                       "give \"region\" and \"gameVersion\".");
    case AdminOutcome::NoSuchPlayer:
      return Error(404, "PlayerNotFound",
                   "Room \"" + ref.name + "\" has no player with actor " + std::to_string(actor) + ".");
    case AdminOutcome::NotRunning:
      return Error(503, "RoomsNotRunning", "The room service is not running.");
    case AdminOutcome::Done:
      break;
  }
  // Reached for Done, which the callers handle before they come here, or for a value outside the
  // enum.
  return Error(500, "Internal", "Unexpected outcome.");
}

// `respond` is called once, from whichever thread the answer comes on.
std::shared_ptr<HttpRespond> Once(HttpRespond& respond) {
  return std::make_shared<HttpRespond>(std::move(respond));
}

}  // namespace

bool HandleAdminRooms(RoomsAdmin* admin, const HttpRequest& request, HttpRespond& respond) {
  // Without a '?' find gives npos and substr keeps the whole target; "/admin/rooms?x=1" becomes
  // "/admin/rooms".
  std::string path = request.target.substr(0, request.target.find('?'));
  bool list = path == "/admin/rooms";
  bool close = path == "/admin/rooms/close";
  bool remove = path == "/admin/players/remove";
  if (!list && !close && !remove) return false;
  if (list != (request.method == "GET")) {
    HttpResponse res = Error(405, "MethodNotAllowed", std::string(list ? "GET" : "POST") + " only.");
    res.SetHeader("Allow", list ? "GET" : "POST");
    respond(std::move(res));
    return true;
  }
  if (!admin) {
    respond(Error(501, "NoRooms", "This server has no room service."));
    return true;
  }
  // This moves respond away: from here on each path must answer through the shared pointer, which
  // the callbacks copy.
  auto answer = Once(respond);
  if (list) {
    admin->ListRooms([answer](std::optional<std::vector<AdminRoom>> rooms) {
      // Refusal reads neither the ref nor the actor for NotRunning, so blanks do.
      if (!rooms) return (*answer)(Refusal(AdminOutcome::NotRunning, {}, 0));
      json out = json::array();
      for (const AdminRoom& r : *rooms) out.push_back(RoomJson(r));
      HttpResponse res;
      SendJson(res, 200, {{"rooms", std::move(out)}});
      (*answer)(std::move(res));
    });
    return true;
  }
  auto body = ParseJsonObject(request);
  if (!body.ok()) {
    (*answer)(ErrorResponse(body.status()));
    return true;
  }
  AdminRoomRef ref;
  if (auto bad = ReadRoomRef(body.value(), ref)) {
    (*answer)(std::move(*bad));
    return true;
  }
  std::string address = request.remoteAddress;
  if (close) {
    // Logged before the call, so the entry records the request and not its success.
    LogEvent(base::LogLevel::Info, "admin_close_room", {{"address", address}, {"room", ref.name}});
    admin->CloseRoom(ref, [answer, ref](AdminResult result) {
      if (result.outcome != AdminOutcome::Done) return (*answer)(Refusal(result.outcome, ref, 0));
      HttpResponse res;
      SendJson(res, 200, {{"closed", ref.name}, {"playersTold", result.players}});
      (*answer)(std::move(res));
    });
    return true;
  }
  const json& actorField = body.value()["actor"];
  // The JSON library does not count 3.0 as an integer. An unsigned value above the int64_t range,
  // such as 18446744073709551615, converts to -1 and fails the lower bound. The upper bound keeps
  // the later cast to int32_t exact: 2147483648 is refused.
  if (!actorField.is_number_integer() || actorField.get<int64_t>() <= 0 ||
      actorField.get<int64_t>() > INT32_MAX) {
    (*answer)(ErrorResponse(InvalidParams("\"actor\" must be a player's actor number (1 or more).")));
    return true;
  }
  auto actor = int32_t(actorField.get<int64_t>());
  LogEvent(base::LogLevel::Info, "admin_remove_player",
           {{"address", address}, {"room", ref.name}, {"actor", actor}});
  admin->RemovePlayer(ref, actor, [answer, ref, actor](AdminResult result) {
    if (result.outcome != AdminOutcome::Done) return (*answer)(Refusal(result.outcome, ref, actor));
    HttpResponse res;
    SendJson(res, 200, {{"removed", actor}, {"room", ref.name}});
    (*answer)(std::move(res));
  });
  return true;
}

}  // namespace server
