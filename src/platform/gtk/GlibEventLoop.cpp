#include "platform/gtk/GlibEventLoop.h"

#include <glib.h>

#include <algorithm>

namespace velmora::gtk {

namespace {

struct Callback {
  std::function<void()> fn;
};

// A periodic timer that keeps its cadence: each tick is due one interval after the previous tick
// was due, not after it ended, so the time the ticks take does not add up over a countdown. GLib's
// own timeouts count from the end of each tick.
struct CadenceSource {
  GSource source;
  std::int64_t intervalUs;
  std::function<void()>* tick;
};

// The loop's time of this pass: the same for every source the pass looks at.
bool cadenceReady(GSource* source) {
  const auto* cadence = reinterpret_cast<CadenceSource*>(source);
  return tickReady(g_source_get_ready_time(source), cadence->intervalUs, g_source_get_time(source));
}

gboolean prepareCadence(GSource* source, gint* timeout) {
  *timeout = -1;  // GLib wakes the loop at the ready time
  return cadenceReady(source);
}

gboolean checkCadence(GSource* source) { return cadenceReady(source); }

gboolean dispatchCadence(GSource* source, GSourceFunc, gpointer) {
  auto* cadence = reinterpret_cast<CadenceSource*>(source);
  const std::int64_t due = g_source_get_ready_time(source);
  // Taken before the tick: timers that tick in one pass stay in step however long each tick takes.
  const std::int64_t dispatched = g_source_get_time(source);
  // A copy keeps the callback alive when the tick stops its own timer.
  auto fn = *cadence->tick;
  fn();
  if (!g_source_is_destroyed(source))
    g_source_set_ready_time(source, nextTickDueUs(due, cadence->intervalUs, dispatched));
  return G_SOURCE_CONTINUE;
}

void finalizeCadence(GSource* source) { delete reinterpret_cast<CadenceSource*>(source)->tick; }

GSourceFuncs cadenceFuncs = {prepareCadence, checkCadence, dispatchCadence, finalizeCadence, nullptr, nullptr};

gboolean runOnce(gpointer data) {
  static_cast<Callback*>(data)->fn();
  return G_SOURCE_REMOVE;
}

void freeCallback(gpointer data) { delete static_cast<Callback*>(data); }

}  // namespace

std::int64_t nextTickDueUs(std::int64_t dueUs, std::int64_t intervalUs, std::int64_t nowUs) {
  // Ticks missed while the loop was busy are not made up in a burst: one comes at once, and the
  // cadence goes on from there.
  return std::max(dueUs + intervalUs, nowUs);
}

bool tickReady(std::int64_t dueUs, std::int64_t intervalUs, std::int64_t nowUs) {
  // A tick that is nearly due goes with a pass the loop makes anyway, so timers whose ticks fall
  // close together wake the process once, not once each. A twentieth of the interval keeps each
  // timer's own pace (its next tick is still due an interval after this one was due).
  return dueUs - intervalUs / 20 <= nowUs;
}

GlibEventLoop::GlibEventLoop() = default;

GlibEventLoop::~GlibEventLoop() {
  for (auto& [id, source] : sources_) g_source_remove(source);
}

forms::EventLoop::TimerId GlibEventLoop::startTimer(int intervalMs, std::function<void()> tick) {
  const TimerId id = nextId_++;
  const std::int64_t intervalUs = std::int64_t{intervalMs < 1 ? 1 : intervalMs} * 1000;
  GSource* source = g_source_new(&cadenceFuncs, sizeof(CadenceSource));
  auto* cadence = reinterpret_cast<CadenceSource*>(source);
  cadence->intervalUs = intervalUs;
  cadence->tick = new std::function<void()>(std::move(tick));
  g_source_set_name(source, "velmora timer");
  g_source_set_ready_time(source, g_get_monotonic_time() + intervalUs);
  sources_[id] = g_source_attach(source, nullptr);
  g_source_unref(source);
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
