/*
 * Returns an address's host as glib parses it, or an empty string when the address cannot be
 * parsed or has no host.
 */
#include "platform/html/webkit/UriHost.h"

#include <glib.h>

namespace velmora::html {

std::string hostOf(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  const char* host = g_uri_get_host(parsed);
  std::string text = host ? host : "";
  g_uri_unref(parsed);
  return text;
}

}  // namespace velmora::html
