#include "platform/html/HtmlView.h"

#include "platform/forms/Handler.h"

namespace velmora::html {

void HtmlView::raiseNavigateComplete2() {
  if (onNavigateComplete2) forms::runHandler(name() + "_NavigateComplete2", onNavigateComplete2);
}

void HtmlView::raiseDocumentComplete() {
  if (onDocumentComplete) forms::runHandler(name() + "_DocumentComplete", onDocumentComplete);
}

}  // namespace velmora::html
