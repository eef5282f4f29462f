#pragma once

// Kept opaque here so that code which only calls this need not see WebKit's headers.
struct _WebKitWebView;

namespace velmora::html {

// A screen reader reaches the page's content through the view's accessible, which embeds the
// accessible root of the page's process by that process's name on the accessibility bus. When
// the process ends (it crashed, or the view replaced a process that its page held), WebKit keeps
// that reference until a new process offers its own: until then a screen reader that walks the
// window would meet a name that no process owns any more. This withdraws the reference, so the
// view reads as empty until the next page's process has embedded its content.
void forgetEndedPageAccessible(_WebKitWebView* view);

}  // namespace velmora::html
