// Timed routines: the coroutine type and its waits. The engine steps them once per frame.
#include <exception>
#include <string>

#include "runtime/engine/engine.h"

namespace tarn {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  // The awaited routine starts at once, like a routine started on its own; the parent waits
  // only if it did not finish in one go.
  handle_.promise().parent = parent;
  handle_.resume();
  if (handle_.done()) return false;
  parent.promise().wait = promise_type::Wait::Child;
  parent.promise().child = handle_;
  return true;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    engine::LogLine(std::string("a routine stopped on an exception: ") + e.what());
  } catch (...) {
    engine::LogLine("a routine stopped on an exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = Wait::Seconds;
  until = engine::Engine::Current().time() + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = Wait::Realtime;
  until = engine::Engine::Current().unscaledTime() + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = Wait::Until;
  predicate = std::move(w.predicate);
  return {};
}

}  // namespace tarn
