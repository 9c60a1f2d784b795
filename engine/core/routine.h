// Routines: C++20 coroutines that wait in game time, owned by a component. See Component.
//   Routine Blink() { for (;;) { Toggle(); co_await WaitForSeconds(0.5); } }
// Awaitables: WaitForSeconds (game time), WaitForSecondsRealtime, NextFrame, WaitForEndOfFrame,
// WaitUntil, and another Routine (runs it at once; resumes when it has ended). Every wait but
// the end of frame resumes in frame step 6 of a later frame; end-of-frame waits resume in step 9.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Component;

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Child };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;         // seconds of game or real time, for the timed waits
    long long waitFrame = 0;  // frame in which the wait began
    std::function<bool()> predicate;
    uint64_t childId = 0;  // for a nested routine
    bool failed = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine inside a routine runs it as a child of the same owner.
  bool await_ready() const noexcept { return !handle_; }
  void await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
// Sets up a wait on the awaiting routine; the scheduler does the rest.
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds);
}  // namespace detail

struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::BeginWait(h.promise(), WaitKind::GameSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::BeginWait(h.promise(), WaitKind::RealSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::BeginWait(h.promise(), WaitKind::Until, 0);
    h.promise().predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
