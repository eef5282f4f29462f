#pragma once

#include <string>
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

// An address as a log line may carry it: its scheme and host (with the port), never its user
// information, path, query or fragment, which may hold a password or a token. An address without
// a host keeps its scheme alone; a text without a scheme is only said to be an address.
std::string cutAddress(std::string_view address);

}  // namespace velmora::log
