// The admin door's room routes: GET /admin/rooms lists this process's rooms and their players,
// POST /admin/rooms/close closes one, POST /admin/players/remove removes a room's player. Answers
// are JSON; a refusal is {"error", "errorMessage"} as on the public API.
#pragma once

#include "server/http/http_request.h"
#include "server/http/rooms_admin.h"

namespace server {

// True when the request is one of these routes (then `respond` is called, maybe later, from a
// room loop's thread). `admin` null: the routes answer 501.
bool HandleAdminRooms(RoomsAdmin* admin, const HttpRequest& request, HttpRespond& respond);

}  // namespace server
