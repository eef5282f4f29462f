#include "platform/gtk/GlibEventLoop.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace velmora::gtk {

namespace {

// A task posted to the loop, which forgets it once it has run.
struct PostedTask {
  std::function<void()> fn;
  GlibEventLoop::PostedTasks* posted;
  unsigned id = 0;
};

// A periodic timer that keeps its cadence: each tick is due one interval after the previous tick
// was due, not after it ended, so the time the ticks take does not add up over a countdown. GLib's
// own timeouts count from the end of each tick.
struct CadenceSource {
  GSource source;
  std::int64_t intervalUs;
  std::int64_t dueUs;    // when the next tick is due
  std::int64_t armedUs;  // when that was decided
  const std::int64_t* fenceUs;  // the loop's DoEvents fence, kNoFence outside DoEvents
  std::function<void()>* tick;
};

// Whether the tick goes with this pass. Inside DoEvents only a tick that was already pending when
// DoEvents was called counts: one that was armed again since, or falls due later, waits for the
// loop, so a tick that outlasts its interval cannot keep DoEvents from returning.
bool cadenceReady(GSource* source) {
  const auto* cadence = reinterpret_cast<CadenceSource*>(source);
  const std::int64_t fence = *cadence->fenceUs;
  if (fence != GlibEventLoop::kNoFence && cadence->armedUs >= fence) return false;
  // The loop's time of this pass: the same for every source the pass looks at.
  return tickReady(cadence->dueUs, cadence->intervalUs, std::min(g_source_get_time(source), fence));
}

gboolean prepareCadence(GSource* source, gint* timeout) {
  if (cadenceReady(source)) {
    *timeout = 0;
    return TRUE;
  }
  // Wake when the tick is due, not when it is nearly due: ticks of other timers that are nearly due
  // by then go with the same pass.
  const auto* cadence = reinterpret_cast<CadenceSource*>(source);
  const std::int64_t waitUs = cadence->dueUs - g_source_get_time(source);
  *timeout = waitUs <= 0 ? 0 : static_cast<gint>(std::min<std::int64_t>((waitUs + 999) / 1000, G_MAXINT));
  return FALSE;
}

gboolean checkCadence(GSource* source) { return cadenceReady(source); }

gboolean dispatchCadence(GSource* source, GSourceFunc, gpointer) {
  auto* cadence = reinterpret_cast<CadenceSource*>(source);
  const std::int64_t due = cadence->dueUs;
  // Taken before the tick: timers that tick in one pass stay in step however long each tick takes.
  const std::int64_t dispatched = g_source_get_time(source);
  // A copy keeps the callback alive when the tick stops its own timer.
  auto fn = *cadence->tick;
  fn();
  if (!g_source_is_destroyed(source)) {
    cadence->dueUs = nextTickDueUs(due, cadence->intervalUs, dispatched);
    cadence->armedUs = dispatched;
  }
  return G_SOURCE_CONTINUE;
}

void finalizeCadence(GSource* source) { delete reinterpret_cast<CadenceSource*>(source)->tick; }

GSourceFuncs cadenceFuncs = {prepareCadence, checkCadence, dispatchCadence, finalizeCadence, nullptr, nullptr};

gboolean runPosted(gpointer data) {
  auto* task = static_cast<PostedTask*>(data);
  // Forgotten before it runs: the task may end the loop itself.
  {
    const std::lock_guard<std::mutex> lock(task->posted->mutex);
    task->posted->ids.erase(task->id);
  }
  task->fn();
  return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) { delete static_cast<PostedTask*>(data); }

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
  const std::lock_guard<std::mutex> lock(posted_.mutex);
  for (unsigned source : posted_.ids) g_source_remove(source);
}

forms::EventLoop::TimerId GlibEventLoop::startTimer(int intervalMs, std::function<void()> tick) {
  const TimerId id = nextId_++;
  const std::int64_t intervalUs = std::int64_t{intervalMs < 1 ? 1 : intervalMs} * 1000;
  GSource* source = g_source_new(&cadenceFuncs, sizeof(CadenceSource));
  auto* cadence = reinterpret_cast<CadenceSource*>(source);
  const std::int64_t now = g_get_monotonic_time();
  cadence->intervalUs = intervalUs;
  cadence->dueUs = now + intervalUs;
  cadence->armedUs = now;
  cadence->fenceUs = &fenceUs_;
  cadence->tick = new std::function<void()>(std::move(tick));
  g_source_set_name(source, "velmora timer");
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
  auto* posted = new PostedTask{std::move(task), &posted_};
  // Another thread may post (the history's worker): the task is entered under the lock before the
  // loop's thread can run it and take it out again.
  const std::lock_guard<std::mutex> lock(posted_.mutex);
  posted->id = g_idle_add_full(G_PRIORITY_DEFAULT, runPosted, posted, freePosted);
  posted_.ids.insert(posted->id);
}

void GlibEventLoop::doEvents() {
  // As on the platform the forms were made for: what is pending when DoEvents is called is
  // handled, then it returns. Timers are held to that by the fence; every other source of this
  // program delivers what it has and then has nothing more until something new arrives.
  const std::int64_t outer = std::exchange(fenceUs_, g_get_monotonic_time());
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  fenceUs_ = outer;
}

void GlibEventLoop::waitForEvent() {
  // A wait inside DoEvents (a handler that waits for a reply) must be woken by every timer.
  const std::int64_t outer = std::exchange(fenceUs_, kNoFence);
  g_main_context_iteration(nullptr, TRUE);
  fenceUs_ = outer;
}

void GlibEventLoop::run() {
  const std::int64_t outer = std::exchange(fenceUs_, kNoFence);
  quit_ = false;
  while (!quit_) g_main_context_iteration(nullptr, TRUE);
  fenceUs_ = outer;
}

void GlibEventLoop::quit() {
  quit_ = true;
  g_main_context_wakeup(nullptr);
}

std::int64_t GlibEventLoop::nowMs() const { return g_get_monotonic_time() / 1000; }

}  // namespace velmora::gtk
