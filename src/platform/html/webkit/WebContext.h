#pragma once

#include <string>

// Kept opaque here so that main.cpp need not see WebKit's headers.
struct _WebKitWebContext;

namespace velmora::html {

struct WebContextOptions {
  // Keep no site data on disk: cookies, storage and caches live in memory and end with the program.
  bool ephemeral = false;
  // The folder of the program's part in each page's process, which answers the view's questions
  // about the document (its title). Empty: none, and titles come from WebKit's notices alone.
  std::string pageExtensionFolder = pageExtensionFolderOfThisProgram();

  // Where the running program's part lies: beside it, else under its installation's libexec.
  static std::string pageExtensionFolderOfThisProgram();
};

// Sets up the one web context that every view of the program shares. Call it once, before the
// first view is created. Persistent site data lives in XDG_DATA_HOME/velmora and
// XDG_CACHE_HOME/velmora (made with mode 0700 when missing; see profile::folders); third-party cookies are refused and WebKit's
// tracking prevention is on; web processes run in WebKit's sandbox. A later call changes nothing.
void configureWebContext(const WebContextOptions& options);

// The shared context. Made ephemeral when configureWebContext was not called first, so that a view
// created without it (in a test, say) never writes to the user's folders; its page extension is
// the running program's.
_WebKitWebContext* sharedWebContext();

}  // namespace velmora::html
