#pragma once
// Timed routines: coroutines that run on the main thread and wait between steps.
//
//   eng::Routine Blink(Lamp* self) {
//     while (true) {
//       self->Toggle();
//       co_await eng::WaitSeconds{0.5f};
//     }
//   }
//   runtime.StartRoutine(*this, Blink(this));
//
// A routine runs to its first wait at once. It stops when its owner is destroyed or its owner's
// object is deactivated, as the engine's routines always have. Waits:
//   WaitSeconds{s}     resume in the first frame whose time is at least s later (never the same frame)
//   WaitFrames{n}      resume after n frames (WaitFrames{1} = next frame), after Update
//   WaitEndOfFrame{}   resume after this frame's interface passes
//   WaitFixedStep{}    resume after the next fixed step
//   WaitUntil{pred}    resume after Update in the first frame where pred() holds
//   co_await Other()   run another routine to its end, then continue

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

struct WaitSeconds {
  float seconds;
};
struct WaitRealSeconds {
  float seconds;
};
struct WaitFrames {
  int frames = 1;
};
struct WaitEndOfFrame {};
struct WaitFixedStep {};
struct WaitUntil {
  std::function<bool()> predicate;
};

class Routine;

struct WaitRequest {
  enum class Kind { None, Seconds, RealSeconds, Frames, EndOfFrame, FixedStep, Until, Child } kind = Kind::None;
  float amount = 0.0f;
  int frames = 0;
  std::function<bool()> predicate;
  void* child = nullptr;  // coroutine address of a nested routine
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class W>
    auto await_transform(W w) {
      struct Awaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
      };
      wait = WaitRequest{};
      if constexpr (std::is_same_v<W, WaitSeconds>) {
        wait.kind = WaitRequest::Kind::Seconds;
        wait.amount = w.seconds;
      } else if constexpr (std::is_same_v<W, WaitRealSeconds>) {
        wait.kind = WaitRequest::Kind::RealSeconds;
        wait.amount = w.seconds;
      } else if constexpr (std::is_same_v<W, WaitFrames>) {
        wait.kind = WaitRequest::Kind::Frames;
        wait.frames = w.frames < 1 ? 1 : w.frames;
      } else if constexpr (std::is_same_v<W, WaitEndOfFrame>) {
        wait.kind = WaitRequest::Kind::EndOfFrame;
      } else if constexpr (std::is_same_v<W, WaitFixedStep>) {
        wait.kind = WaitRequest::Kind::FixedStep;
      } else if constexpr (std::is_same_v<W, WaitUntil>) {
        wait.kind = WaitRequest::Kind::Until;
        wait.predicate = std::move(w.predicate);
      } else if constexpr (std::is_same_v<W, Routine>) {
        wait.kind = WaitRequest::Kind::Child;
        wait.child = w.Release().address();
      } else {
        static_assert(sizeof(W) == 0, "co_await takes a Wait* value or a Routine");
      }
      return Awaiter{};
    }
  };

  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Identifies a started routine so it can be stopped; 0 is none.
using RoutineId = unsigned long long;

}  // namespace eng
