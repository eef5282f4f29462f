#pragma once

#include <string_view>

namespace velmora::log {

// The program's one diagnostics channel: GLib's structured log under the domain "Velmora", so
// that G_MESSAGES_DEBUG=Velmora (or all) shows the debug and info lines as in any GTK program.
// Warnings are for faults of the program itself; what a page, a server or the user did wrong is a
// message at most.
void debug(std::string_view text);
void info(std::string_view text);
void message(std::string_view text);
void warning(std::string_view text);

}  // namespace velmora::log
