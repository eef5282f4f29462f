#include "platform/html/HtmlView.h"

#include "platform/forms/Handler.h"

namespace velmora::html {

void HtmlView::raiseNavigateComplete2() {
  if (onNavigateComplete2) forms::runHandler(name() + "_NavigateComplete2", onNavigateComplete2);
}

void HtmlView::raiseDocumentComplete() {
  if (onDocumentComplete) forms::runHandler(name() + "_DocumentComplete", onDocumentComplete);
}

void HtmlView::raiseDownload(const DownloadReport& report) {
  if (onDownload) forms::runHandler(name() + "_Download", [&] { onDownload(report); });
}

void HtmlView::raisePageProcessGone() {
  if (onPageProcessGone) forms::runHandler(name() + "_PageProcessGone", onPageProcessGone);
}

}  // namespace velmora::html
