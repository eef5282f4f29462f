#include "platform/shell/gio/DesktopShell.h"

#include <gio/gio.h>

#include <string>

#include "platform/log/Log.h"
#include "platform/shell/FileSearch.h"

namespace velmora::shell {

void DesktopShell::openUri(const std::string& uri) {
  // GIO finds the handler from the address's scheme and hands the address over as one argument of
  // the handler's command; no command interpreter sees it.
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    // GIO's message quotes the whole address, which may carry a password or a token.
    log::message("no handler opened the address " + log::cutAddress(uri) + " (" + g_quark_to_string(error->domain) +
                 " " + std::to_string(error->code) + ")");
    g_clear_error(&error);
  }
}

std::optional<std::string> DesktopShell::programNameFor(const std::string& uri) {
  char* scheme = g_uri_parse_scheme(uri.c_str());
  if (!scheme) return std::nullopt;
  GAppInfo* program = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (!program) return std::nullopt;
  const char* name = g_app_info_get_display_name(program);
  std::optional<std::string> found;
  if (name && *name) found = name;
  g_object_unref(program);
  return found;
}

bool DesktopShell::startProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through an intermediate child that it
  // reaps at once, so a program that ends leaves no zombie behind, and a failed exec still comes
  // back here as an error. A bare name is looked up on PATH, as a program started by name is.
  GError* error = nullptr;
  const gboolean started = g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                         nullptr, &error);
  if (!started) log::message("could not start " + argv[0] + ": " + error->message);
  g_clear_error(&error);
  return started;
}

std::optional<std::string> DesktopShell::findNormalFile(const std::string& folder, const std::string& name) {
  return shell::findNormalFile(folder, name);
}

}  // namespace velmora::shell
