#include "platform/html/webkit/WebContext.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/process/ProgramFiles.h"
#include "platform/html/webkit/OwnPages.h"
#include "platform/html/webkit/page/PageMessages.h"
#include "platform/log/Log.h"
#include "platform/profile/Folders.h"

namespace velmora::html {

namespace {

WebKitWebContext* context = nullptr;

void serveOwnPage(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const OwnPage* page = findOwnPage(uri ? uri : "");
  if (!page) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no page %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The page text is static and outlives the stream, so the stream need not copy it.
  GInputStream* stream = g_memory_input_stream_new_from_data(page->html.data(),
                                                             static_cast<gssize>(page->html.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page->html.size()),
                                   "text/html; charset=utf-8");
  g_object_unref(stream);
}

// The folder, made private to the user when it is new. An existing folder keeps its mode: the
// user may have chosen another one.
std::string privateFolder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    log::message("cannot make the site data folder " + folder + ": " + g_strerror(errno));
  return folder;
}

WebKitWebsiteDataManager* persistentDataManager() {
  const profile::Folders folders = profile::folders();
  const std::string data = privateFolder(folders.data);
  const std::string cache = privateFolder(folders.cache);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  gchar* cookies = g_build_filename(data.c_str(), profile::kCookieDatabase, nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  return manager;
}

WebKitWebContext* makeContext(const WebContextOptions& options) {
  WebKitWebsiteDataManager* manager =
      options.ephemeral ? webkit_website_data_manager_new_ephemeral() : persistentDataManager();
  webkit_website_data_manager_set_itp_enabled(manager, TRUE);
  // A site's HTTP login that the user asks WebKit's login dialog to remember goes into the desktop's
  // keyring; a run that keeps no saved data never keeps one.
  webkit_website_data_manager_set_persistent_credential_storage_enabled(manager, !options.ephemeral);
  webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(manager),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
  // No favicon database: nothing in the program shows a site's icon, and the database would open
  // SQLite in this process at start-up.
  WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // Pages run in WebKit's bubblewrap sandbox. It grants the web process its own data and cache
  // folders by itself, and the program has no other folder to share with pages.
  webkit_web_context_set_sandbox_enabled(made, TRUE);
  webkit_web_context_register_uri_scheme(made, kOwnScheme, serveOwnPage, nullptr, nullptr);
  // WebKit shares this folder with the sandboxed page processes, read-only.
  if (!options.pageExtensionFolder.empty())
    webkit_web_context_set_web_extensions_directory(made, options.pageExtensionFolder.c_str());
  return made;
}

}  // namespace

std::string WebContextOptions::pageExtensionFolderOfThisProgram() {
  return process::programFile(page::kExtensionFolderName, [](const std::filesystem::path& p) {
    return g_file_test(p.c_str(), G_FILE_TEST_IS_DIR);
  }).string();
}

void configureWebContext(const WebContextOptions& options) {
  if (context) {
    log::warning("the web context is already in use; its options stay as they are");
    return;
  }
  context = makeContext(options);
}

_WebKitWebContext* sharedWebContext() {
  if (!context) context = makeContext(WebContextOptions{.ephemeral = true});
  return context;
}

}  // namespace velmora::html
