#include "app/CommandLine.h"

#include <glib.h>

#include <memory>
#include <vector>

namespace velmora::app {

namespace {

constexpr const char* kProgram = "velmora";
constexpr int kUsageError = 2;

CommandLine usageError(const std::string& message) {
  CommandLine result;
  result.next = CommandLine::Next::Exit;
  result.exitStatus = kUsageError;
  result.standardError = std::string(kProgram) + ": " + message + "\nTry \"" + kProgram +
                         " --help\" for more information.\n";
  return result;
}

// Arguments arrive in the locale's encoding; the address box holds UTF-8.
bool toUtf8(const char* argument, std::string& out) {
  if (g_utf8_validate(argument, -1, nullptr)) {
    out = argument;
    return true;
  }
  gchar* converted = g_locale_to_utf8(argument, -1, nullptr, nullptr, nullptr);
  if (!converted) return false;
  out = converted;
  g_free(converted);
  return true;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  gboolean help = FALSE, version = FALSE, privateSession = FALSE;
  gchar** rest = nullptr;
  GOptionEntry entries[] = {
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show this help and exit", nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Show the program's version and exit", nullptr},
      {"private", 0, 0, G_OPTION_ARG_NONE, &privateSession,
       "Browse without keeping cookies, site storage or the cache on disk", nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &rest, nullptr, "[ADDRESS]"},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(g_option_context_new(nullptr),
                                                                             g_option_context_free);
  g_option_context_set_summary(context.get(),
                               "A skinned web browser. The address, when given, opens as if typed into the "
                               "address box.");
  // GLib's own help would print and exit from inside the parser; ours is an option like the others.
  g_option_context_set_help_enabled(context.get(), FALSE);
  g_option_context_add_main_entries(context.get(), entries, nullptr);

  // The parser takes out what it has read, so it works on a copy that it may change.
  std::vector<gchar*> argv;
  argv.push_back(g_strdup(kProgram));  // the usage shows this name, however the program was started
  for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(g_strdup(arguments[i].c_str()));
  argv.push_back(nullptr);
  std::vector<gchar*> work = argv;  // the parser moves pointers around in here; argv keeps them all
  gint argc = static_cast<gint>(work.size() - 1);
  gchar** parsed = work.data();
  GError* error = nullptr;
  const bool ok = g_option_context_parse(context.get(), &argc, &parsed, &error);
  for (gchar* a : argv) g_free(a);
  std::unique_ptr<gchar*, decltype(&g_strfreev)> remaining(rest, g_strfreev);

  if (!ok) {
    const std::string message = error->message;
    g_error_free(error);
    return usageError(message);
  }
  CommandLine result;
  if (help) {
    result.next = Next::Exit;
    gchar* text = g_option_context_get_help(context.get(), TRUE, nullptr);
    result.standardOutput = text;
    g_free(text);
    return result;
  }
  if (version) {
    result.next = Next::Exit;
    result.standardOutput = std::string("Velmora ") + VELMORA_VERSION + "\n";
    return result;
  }
  const guint count = rest ? g_strv_length(rest) : 0;
  if (count > 1) return usageError("only one address can be opened at start");
  if (count == 1) {
    if (!toUtf8(rest[0], result.address)) return usageError("the address is not readable text");
    if (result.address.empty()) return usageError("the address is empty");
  }
  result.privateSession = privateSession;
  return result;
}

}  // namespace velmora::app
