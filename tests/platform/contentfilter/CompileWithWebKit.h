#pragma once

// Compiles rule lists with the real WebKit, as the program's filter store does, and waits on the
// GLib main loop for each answer. Shared by the compile test and the benchmark.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <string>

namespace velmora::contentfilter::testing {

struct WebKitCompile {
  bool accepted = false;
  std::string error;  // WebKit's own words when it refused the list
  double milliseconds = 0;
};

// Compiles one JSON rule list into the store under identifier.
inline WebKitCompile compileWithWebKit(WebKitUserContentFilterStore* store, const std::string& identifier,
                                       const std::string& json) {
  struct Wait {
    WebKitUserContentFilterStore* store;
    WebKitCompile result;
    bool done = false;
  } wait{store, {}, false};
  GBytes* bytes = g_bytes_new(json.data(), json.size());
  const gint64 start = g_get_monotonic_time();
  webkit_user_content_filter_store_save(
      store, identifier.c_str(), bytes, nullptr,
      [](GObject*, GAsyncResult* answer, gpointer data) {
        auto& wait = *static_cast<Wait*>(data);
        GError* error = nullptr;
        if (WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(wait.store, answer, &error)) {
          wait.result.accepted = true;
          webkit_user_content_filter_unref(filter);
        } else {
          wait.result.error = error ? error->message : "no filter and no error";
          g_clear_error(&error);
        }
        wait.done = true;
      },
      &wait);
  g_bytes_unref(bytes);
  // Compiling the largest list takes WebKit a while: the answer is awaited, however long it takes.
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  wait.result.milliseconds = static_cast<double>(g_get_monotonic_time() - start) / 1000.0;
  return wait.result;
}

}  // namespace velmora::contentfilter::testing
