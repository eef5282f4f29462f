#include "platform/log/Log.h"

#include <glib.h>

#include <string>

namespace velmora::log {

namespace {

constexpr const char* kDomain = "Velmora";

void emit(GLogLevelFlags level, std::string_view text) {
  const std::string line(text);
  g_log(kDomain, level, "%s", line.c_str());
}

}  // namespace

void debug(std::string_view text) { emit(G_LOG_LEVEL_DEBUG, text); }
void info(std::string_view text) { emit(G_LOG_LEVEL_INFO, text); }
void message(std::string_view text) { emit(G_LOG_LEVEL_MESSAGE, text); }
void warning(std::string_view text) { emit(G_LOG_LEVEL_WARNING, text); }

}  // namespace velmora::log
