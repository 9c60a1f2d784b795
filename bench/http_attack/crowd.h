// Crowds of raw TCP clients for the HTTP attack benchmark: many connections from many loopback
// addresses (any 127.x.y.z is this machine), requests sent without waiting, answers gathered with
// poll, and single requests timed from 127.0.0.1.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// The source address of the `index`th client when `perAddress` clients share one address; each
// crowd passes its own `firstAddress` so that crowds do not share addresses.
std::string CrowdAddress(int firstAddress, int index, int perAddress);

// Opens `count` connections (blocking connect, then non-blocking); -1 where a connect failed.
std::vector<int> ConnectMany(int port, int count, int perAddress, int firstAddress);
void CloseAll(std::vector<int>& fds);

// Sends `data` on every open connection, waiting at most `waitMs` for each; how many took it all.
int SendToAll(const std::vector<int>& fds, const std::string& data, int waitMs);

// Reads until every connection has a whole answer (or has closed) or `seconds` pass: the count of
// answers by status, with 0 for connections that gave none.
std::map<int, int> CollectAnswers(const std::vector<int>& fds, double seconds);

// How many connections are still open: nothing arrived and no hang-up.
int CountHeld(const std::vector<int>& fds);

// One request on a fresh connection from 127.0.0.1: milliseconds to the whole answer, or -1 when
// none came within `timeoutSeconds`.
double TimedRequest(int port, const std::string& request, double timeoutSeconds);

std::string GetRequest(const std::string& path);
std::string LoginRequest(const std::string& user, const std::string& password);

}  // namespace bench
