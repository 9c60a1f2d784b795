/*
 * Keeps a queue of failure times for each folded user name and each address, and decides from them
 * whether a login may start. Admit records a failure in advance and raises the checking counts;
 * Finish takes back what the outcome allows, lowers the counts and hands out waiting retries,
 * which go through Admit again. An admitted login therefore needs one Finish with the same name,
 * address and admission time. One mutex guards the maps, and the private helpers expect it to be
 * held.
 */
#include "server/accounts/login_throttle.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {
// User names are unique without regard to case, so their failures are counted that way too.
std::string Fold(const std::string& name) {
  std::string out = name;
  // std::tolower is undefined for negative values, hence the cast through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// Stops at the first failure still inside the window, so it relies on the oldest being in front.
// With a 300-second window, a failure at 1000 counts until 1299 and is dropped at 1300.
void LoginThrottle::Prune(Failures& failures, int64_t now) const {
  while (!failures.empty() && failures.front() + limits_.windowSeconds <= now) failures.pop_front();
}

// Costs nothing until the map reaches its key limit; from then on it walks the whole map, dropping
// keys whose failures have all aged out.
void LoginThrottle::Sweep(std::unordered_map<std::string, Failures>& map, int64_t now) {
  if (map.size() < limits_.maxTrackedKeys) return;
  for (auto it = map.begin(); it != map.end();) {
    Prune(it->second, now);
    it = it->second.empty() ? map.erase(it) : std::next(it);
  }
  if (map.size() >= limits_.maxTrackedKeys) map.clear();  // a flood of distinct keys: start over
}

// Looks up with find, so asking about an unknown key adds no entry.
int64_t LoginThrottle::Check(std::unordered_map<std::string, Failures>& map, const std::string& key,
                             int limit, int64_t now) {
  auto it = map.find(key);
  if (it == map.end()) return 0;
  Prune(it->second, now);
  if (static_cast<int>(it->second.size()) < limit) return 0;
  // Wait until enough failures have aged out to drop below the limit.
  int64_t until = it->second[it->second.size() - limit] + limits_.windowSeconds;
  // With limit 5 and six failures, index 1 is used: the two oldest must age out before four
  // remain. The floor of 1 keeps a full limit distinct from 0, which means go ahead.
  return std::max<int64_t>(1, until - now);
}

int64_t LoginThrottle::RetryAfter(const std::string& username, const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  return std::max(Check(byUsername_, Fold(username), limits_.failuresPerUsername, now),
                  Check(byAddress_, address, limits_.failuresPerAddress, now));
}

Admission LoginThrottle::Admit(const std::string& username, const std::string& address, int64_t now,
                               std::function<void()> retry) {
  std::lock_guard lock(mutex_);
  const std::string name = Fold(username);
  int64_t nameWait = Check(byUsername_, name, limits_.failuresPerUsername, now);
  int64_t addressWait = Check(byAddress_, address, limits_.failuresPerAddress, now);
  if (nameWait == 0 && addressWait == 0) {
    // Recorded under the same lock as the checks above, so no other login can pass them before
    // this one is counted.
    RecordFailureLocked(username, address, now);
    ++checkingByUsername_[name];
    ++checkingByAddress_[address];
    return {Admission::Admitted, 0};
  }
  // A limit full of failures alone stays full until they age out; one that holds logins still
  // being checked may free up when they end.
  bool nameFailed = nameWait > 0 && checkingByUsername_.count(name) == 0;
  // EndChecking erases a key when its count reaches zero, so presence in the map means that a
  // login is still running.
  bool addressFailed = addressWait > 0 && checkingByAddress_.count(address) == 0;
  if (nameFailed || addressFailed)
    return {Admission::Refused, std::max(nameFailed ? nameWait : 0, addressFailed ? addressWait : 0)};
  // When both limits are full the retry queues under the name alone; a later Admit may queue it
  // under the address. The chosen key has a login being checked, whose Finish will reach this
  // queue.
  if (waiting_ >= limits_.maxWaiting) return {Admission::Full, 0};
  (nameWait > 0 ? waitingByUsername_[name] : waitingByAddress_[address]).push_back(std::move(retry));
  ++waiting_;
  return {Admission::Waiting, 0};
}

// Takes back one failure recorded at `at`, searching from the newest. Several logins may share a
// second, so it stops after one match; if the entry has already aged out, nothing is removed.
void LoginThrottle::Remove(std::unordered_map<std::string, Failures>& map, const std::string& key,
                           int64_t at) {
  auto it = map.find(key);
  if (it == map.end()) return;  // swept meanwhile
  Failures& failures = it->second;
  for (auto f = failures.rbegin(); f != failures.rend(); ++f) {
    if (*f == at) {
      // A reverse iterator's base() points one element further on, so stepping once first gives
      // the position of *f itself.
      failures.erase(std::next(f).base());
      break;
    }
  }
  if (failures.empty()) map.erase(it);
}

void LoginThrottle::EndChecking(Checking& checking, Waiting& waiting, const std::string& key,
                                std::vector<std::function<void()>>& released) {
  bool last = true;
  if (auto it = checking.find(key); it != checking.end()) {
    last = --it->second <= 0;
    if (last) checking.erase(it);
  }
  auto it = waiting.find(key);
  if (it == waiting.end()) return;
  // One ended login makes room for at most one more; the last one settles every waiting login,
  // which is then either let in or refused for failures alone.
  size_t count = last ? it->second.size() : 1;
  // Oldest first. With two logins being checked and three waiting, the first to end releases one
  // and the second releases the other two. Emptied queues are erased below, so a queue found here
  // has a front to take.
  for (size_t i = 0; i < count; ++i) {
    released.push_back(std::move(it->second.front()));
    it->second.pop_front();
    --waiting_;
  }
  if (it->second.empty()) waiting.erase(it);
}

std::vector<std::function<void()>> LoginThrottle::Finish(const std::string& username,
                                                         const std::string& address, int64_t admittedAt,
                                                         LoginOutcome outcome) {
  std::lock_guard lock(mutex_);
  const std::string name = Fold(username);
  // A success wipes the name's whole history but takes only this login off the address, whose
  // failures against other names still count. Failed needs no branch, because Admit has already
  // counted it.
  if (outcome == LoginOutcome::Succeeded) {
    byUsername_.erase(name);
    Remove(byAddress_, address, admittedAt);
  } else if (outcome == LoginOutcome::NotChecked) {
    Remove(byUsername_, name, admittedAt);
    Remove(byAddress_, address, admittedAt);
  }
  std::vector<std::function<void()>> released;
  // The login was counted under both keys, so both must be ended, or later logins would wait on a
  // count that never falls.
  EndChecking(checkingByUsername_, waitingByUsername_, name, released);
  EndChecking(checkingByAddress_, waitingByAddress_, address, released);
  return released;
}

// Leaves the checking counts alone, so logins still running can Finish as usual and simply find
// nobody waiting.
std::vector<std::function<void()>> LoginThrottle::TakeWaiting() {
  std::lock_guard lock(mutex_);
  std::vector<std::function<void()>> all;
  for (Waiting* waiting : {&waitingByUsername_, &waitingByAddress_}) {
    for (auto& [key, queue] : *waiting)
      for (auto& retry : queue) all.push_back(std::move(retry));
    waiting->clear();
  }
  waiting_ = 0;
  return all;
}

size_t LoginThrottle::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void LoginThrottle::RecordFailure(const std::string& username, const std::string& address, int64_t now) {
  std::lock_guard lock(mutex_);
  RecordFailureLocked(username, address, now);
}

// The caller must hold the mutex, which cannot be locked twice; Admit already has it when it calls
// this.
void LoginThrottle::RecordFailureLocked(const std::string& username, const std::string& address,
                                        int64_t now) {
  // Sweeping comes before the lookups, since it could erase the very entries they return.
  Sweep(byUsername_, now);
  Sweep(byAddress_, now);
  for (auto* entry : {&byUsername_[Fold(username)], &byAddress_[address]}) {
    Prune(*entry, now);
    entry->push_back(now);
  }
}

// Leaves the address's failures in place.
void LoginThrottle::RecordSuccess(const std::string& username) {
  std::lock_guard lock(mutex_);
  byUsername_.erase(Fold(username));
}

}  // namespace server
