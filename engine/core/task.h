// Tasks: real-time asynchronous routines, not tied to any object. A task is lazy: it runs when
// awaited by another task or when started with Start(task, name). Continuations resume on the
// main thread in frame step 6. An exception ends the task; for a started task it is logged at
// error level with the task's name, for an awaited one it passes to the awaiting task.
//   Task<int> Answer() { co_await Delay(1000); co_return 42; }
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool detached = false;
  std::string name;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      TaskPromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.detached) FinishDetached(h, p);
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
  static void FinishDetached(std::coroutine_handle<> h, TaskPromiseBase& p) noexcept;
};
}  // namespace detail

// Owns a task's coroutine frame and lets another task await it; Task<T> adds the result.
template <class Promise>
class TaskHandle {
 public:
  using Handle = std::coroutine_handle<Promise>;

  TaskHandle() = default;
  explicit TaskHandle(Handle h) : handle_(h) {}
  TaskHandle(TaskHandle&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  TaskHandle& operator=(TaskHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~TaskHandle() { Reset(); }

  bool await_ready() const noexcept { return !handle_; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  Handle Release() { return std::exchange(handle_, {}); }

 protected:
  void RethrowError() const {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }
  Handle handle_;

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
};

namespace detail {
template <class T>
struct TaskValuePromise;
struct TaskVoidPromise;
}  // namespace detail

template <class T = void>
class [[nodiscard]] Task : public TaskHandle<detail::TaskValuePromise<T>> {
 public:
  using promise_type = detail::TaskValuePromise<T>;
  using TaskHandle<promise_type>::TaskHandle;
  T await_resume() {
    this->RethrowError();
    return std::move(*this->handle_.promise().value);
  }
};

template <>
class [[nodiscard]] Task<void> : public TaskHandle<detail::TaskVoidPromise> {
 public:
  using promise_type = detail::TaskVoidPromise;
  using TaskHandle<promise_type>::TaskHandle;
  void await_resume() { RethrowError(); }
};

namespace detail {
template <class T>
struct TaskValuePromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() {
    return Task<T>(std::coroutine_handle<TaskValuePromise>::from_promise(*this));
  }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};
struct TaskVoidPromise : TaskPromiseBase {
  Task<> get_return_object() { return Task<>(std::coroutine_handle<TaskVoidPromise>::from_promise(*this)); }
  void return_void() {}
};
}  // namespace detail

// Starts a task without awaiting it; it runs now up to its first suspension.
void Start(Task<> task, std::string name = "task");

// Waits in real time; resumes in frame step 6 once the delay is over.
struct Delay {
  explicit Delay(double delayMs) : ms(delayMs) {}
  double ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Posts work to the main thread, run in frame step 6. Callable from any thread; work posted
// after the engine has gone is dropped.
class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  void Drain();  // runs what was posted before the call
  void Close();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  bool closed_ = false;
};
std::shared_ptr<MainThreadQueue> MainThread();  // the running engine's queue, or null

// A value produced on any thread and awaited in a task; the task resumes on the main thread.
template <class T>
class AsyncResult {
 public:
  AsyncResult() : state_(std::make_shared<State>()) {}

  void Resolve(T value) const {
    std::coroutine_handle<> waiter;
    std::shared_ptr<MainThreadQueue> queue;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->value) return;
      state_->value.emplace(std::move(value));
      waiter = std::exchange(state_->waiter, {});
      queue = state_->queue.lock();
    }
    if (waiter && queue) queue->Post([waiter]() mutable { waiter.resume(); });
  }

  bool await_ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->value.has_value();
  }
  bool await_suspend(std::coroutine_handle<> h) const {
    std::lock_guard lock(state_->mutex);
    if (state_->value) return false;
    state_->waiter = h;
    state_->queue = MainThread();
    return true;
  }
  T await_resume() const {
    std::lock_guard lock(state_->mutex);
    return *state_->value;
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    std::weak_ptr<MainThreadQueue> queue;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
