#include "server/accounts/login_throttle.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {
// User names are unique without regard to case, so their failures are counted that way too.
std::string Fold(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void LoginThrottle::Prune(Failures& failures, int64_t now) const {
  while (!failures.empty() && failures.front() + limits_.windowSeconds <= now) failures.pop_front();
}

void LoginThrottle::Sweep(std::unordered_map<std::string, Failures>& map, int64_t now) {
  if (map.size() < limits_.maxTrackedKeys) return;
  for (auto it = map.begin(); it != map.end();) {
    Prune(it->second, now);
    it = it->second.empty() ? map.erase(it) : std::next(it);
  }
  if (map.size() >= limits_.maxTrackedKeys) map.clear();  // a flood of distinct keys: start over
}

int64_t LoginThrottle::Check(std::unordered_map<std::string, Failures>& map, const std::string& key,
                             int limit, int64_t now) {
  auto it = map.find(key);
  if (it == map.end()) return 0;
  Prune(it->second, now);
  if (static_cast<int>(it->second.size()) < limit) return 0;
  // Wait until enough failures have aged out to drop below the limit.
  int64_t until = it->second[it->second.size() - limit] + limits_.windowSeconds;
  return std::max<int64_t>(1, until - now);
}

int64_t LoginThrottle::RetryAfter(const std::string& username, const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  return std::max(Check(byUsername_, Fold(username), limits_.failuresPerUsername, now),
                  Check(byAddress_, address, limits_.failuresPerAddress, now));
}

int64_t LoginThrottle::Admit(const std::string& username, const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  int64_t wait = std::max(Check(byUsername_, Fold(username), limits_.failuresPerUsername, now),
                          Check(byAddress_, address, limits_.failuresPerAddress, now));
  if (wait == 0) RecordFailureLocked(username, address, now);
  return wait;
}

void LoginThrottle::Remove(std::unordered_map<std::string, Failures>& map, const std::string& key,
                           int64_t at) {
  auto it = map.find(key);
  if (it == map.end()) return;  // swept meanwhile
  Failures& failures = it->second;
  for (auto f = failures.rbegin(); f != failures.rend(); ++f) {
    if (*f == at) {
      failures.erase(std::next(f).base());
      break;
    }
  }
  if (failures.empty()) map.erase(it);
}

void LoginThrottle::Succeeded(const std::string& username, const std::string& address, int64_t admittedAt) {
  std::lock_guard lock(mutex_);
  byUsername_.erase(Fold(username));
  Remove(byAddress_, address, admittedAt);
}

void LoginThrottle::Withdraw(const std::string& username, const std::string& address, int64_t admittedAt) {
  std::lock_guard lock(mutex_);
  Remove(byUsername_, Fold(username), admittedAt);
  Remove(byAddress_, address, admittedAt);
}

void LoginThrottle::RecordFailure(const std::string& username, const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  RecordFailureLocked(username, address, now);
}

void LoginThrottle::RecordFailureLocked(const std::string& username, const std::string& address,
                                        int64_t now) {
  Sweep(byUsername_, now);
  Sweep(byAddress_, now);
  for (auto* entry : {&byUsername_[Fold(username)], &byAddress_[address]}) {
    Prune(*entry, now);
    entry->push_back(now);
  }
}

void LoginThrottle::RecordSuccess(const std::string& username) {
  std::lock_guard lock(mutex_);
  byUsername_.erase(Fold(username));
}

}  // namespace server
