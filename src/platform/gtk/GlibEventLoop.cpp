#include "platform/gtk/GlibEventLoop.h"

#include <glib.h>

namespace velmora::gtk {

namespace {

struct Callback {
  std::function<void()> fn;
};

gboolean runTimer(gpointer data) {
  // A copy keeps the callback alive when the tick stops its own timer.
  auto fn = static_cast<Callback*>(data)->fn;
  fn();
  return G_SOURCE_CONTINUE;
}

gboolean runOnce(gpointer data) {
  static_cast<Callback*>(data)->fn();
  return G_SOURCE_REMOVE;
}

void freeCallback(gpointer data) { delete static_cast<Callback*>(data); }

}  // namespace

GlibEventLoop::GlibEventLoop() = default;

GlibEventLoop::~GlibEventLoop() {
  for (auto& [id, source] : sources_) g_source_remove(source);
}

forms::EventLoop::TimerId GlibEventLoop::startTimer(int intervalMs, std::function<void()> tick) {
  const TimerId id = nextId_++;
  const guint interval = intervalMs < 1 ? 1u : static_cast<guint>(intervalMs);
  sources_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, runTimer, new Callback{std::move(tick)},
                                    freeCallback);
  return id;
}

void GlibEventLoop::stopTimer(TimerId id) {
  if (auto it = sources_.find(id); it != sources_.end()) {
    g_source_remove(it->second);
    sources_.erase(it);
  }
}

void GlibEventLoop::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, runOnce, new Callback{std::move(task)}, freeCallback);
}

void GlibEventLoop::doEvents() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

void GlibEventLoop::waitForEvent() { g_main_context_iteration(nullptr, TRUE); }

void GlibEventLoop::run() {
  quit_ = false;
  ++runDepth_;
  while (!quit_) g_main_context_iteration(nullptr, TRUE);
  --runDepth_;
}

void GlibEventLoop::quit() {
  quit_ = true;
  g_main_context_wakeup(nullptr);
}

std::int64_t GlibEventLoop::nowMs() const { return g_get_monotonic_time() / 1000; }

}  // namespace velmora::gtk
