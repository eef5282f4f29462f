#pragma once

#include <functional>
#include <utility>

namespace velmora::html {

// A call that the GLib main loop makes later on behalf of its owner: after a delay, or once the loop
// is idle. At most one is pending; it is withdrawn when the owner ends.
class LoopCall {
 public:
  explicit LoopCall(std::function<void()> call) : call_(std::move(call)) {}
  ~LoopCall() { cancel(); }
  LoopCall(const LoopCall&) = delete;
  LoopCall& operator=(const LoopCall&) = delete;

  // Calls after `ms` milliseconds; a call still pending is withdrawn first.
  void after(unsigned ms);
  // Calls once the loop has nothing more urgent at `priority` (GLib's); one still pending stays.
  void whenIdle(int priority);
  void cancel();

 private:
  static int due(void* data);

  std::function<void()> call_;
  unsigned source_ = 0;
};

}  // namespace velmora::html
