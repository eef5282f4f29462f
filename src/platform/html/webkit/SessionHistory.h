#pragma once

#include <string>

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only holds the view need not see WebKit's headers.
struct _WebKitWebView;

namespace velmora::html {

// The view's history in WebKit's own serialized form, kept by the program for a later run.
namespace SessionHistory {

// The serialized history, or empty when it holds nothing, or an address in it that carries a
// password (a secret that must not reach a file).
std::string take(_WebKitWebView* view);
// Puts a serialized history in place of the view's own, without loading anything; throws
// basic::RuntimeError when WebKit cannot read it.
HtmlView::RestoredHistory put(_WebKitWebView* view, const std::string& state);
// Whether an address carries a password in its user information.
bool carriesPassword(const char* uri);

}  // namespace SessionHistory

}  // namespace velmora::html
