#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora::html {

template <class... Args>
class GuardedCallback;

// GLib may call back after the object that asked has gone: an answer from the page's process that
// arrives late, a menu item chosen after the view ended, an idle report still queued. An object
// that hands out such callbacks owns a Lifetime and guards each callback with it; a guarded
// callback runs only while its owner lives.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // Seen from code that may have destroyed the owner (a page event's handler may close the window).
  class Watch {
   public:
    bool ended() const { return token_.expired(); }

   private:
    friend class Lifetime;
    explicit Watch(std::weak_ptr<const char> token) : token_(std::move(token)) {}
    std::weak_ptr<const char> token_;
  };
  Watch watch() const { return Watch(token_); }

  // From here on no guarded callback runs; the owner calls this first when it goes away.
  void end() { token_.reset(); }

  // A callback for GLib to hold as its `gpointer` data; GuardedCallback says how to call and free it.
  // Its arguments are named: guard<const char*>([](const char* text) {...}).
  template <class... Args>
  GuardedCallback<Args...>* guard(std::type_identity_t<std::function<void(Args...)>> call) const {
    return new GuardedCallback<Args...>(watch(), std::move(call));
  }

 private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

template <class... Args>
class GuardedCallback {
 public:
  GuardedCallback(Lifetime::Watch owner, std::function<void(Args...)> call)
      : owner_(std::move(owner)), call_(std::move(call)) {}

  // Calls through unless the owner has gone.
  void operator()(Args... args) const {
    if (!owner_.ended()) call_(std::forward<Args>(args)...);
  }

  // For GLib's callbacks: the data back as the callback, and a destroy notify that frees it.
  static GuardedCallback& from(void* data) { return *static_cast<GuardedCallback*>(data); }
  static std::unique_ptr<GuardedCallback> take(void* data) {
    return std::unique_ptr<GuardedCallback>(static_cast<GuardedCallback*>(data));
  }
  static void destroy(void* data) { delete static_cast<GuardedCallback*>(data); }

 private:
  Lifetime::Watch owner_;
  std::function<void(Args...)> call_;
};

// Runs `call` from the loop once it is idle, unless the owner of `lifetime` has gone by then.
void whenIdle(const Lifetime& lifetime, std::function<void()> call);

}  // namespace velmora::html
