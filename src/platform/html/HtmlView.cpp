#include "platform/html/HtmlView.h"

#include <algorithm>
#include <array>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace velmora::html {

namespace {

constexpr std::array kZoomSteps{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// Factors closer than this count as the same step.
constexpr double kSameStep = 0.001;

}  // namespace

void HtmlView::ZoomIn() {
  const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double s) { return s > zoom_ + kSameStep; });
  if (next != kZoomSteps.end()) zoomTo(*next);
}

void HtmlView::ZoomOut() {
  const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](double s) { return s < zoom_ - kSameStep; });
  if (next != kZoomSteps.rend()) zoomTo(*next);
}

void HtmlView::ResetZoom() { zoomTo(1.0); }

void HtmlView::zoomTo(double factor) {
  applyZoom(factor);
  zoom_ = factor;
}

void HtmlView::raiseNavigateComplete2() {
  if (onNavigateComplete2) form().app().runHandler(name() + "_NavigateComplete2", onNavigateComplete2);
}

void HtmlView::raiseDocumentComplete() {
  if (onDocumentComplete) form().app().runHandler(name() + "_DocumentComplete", onDocumentComplete);
}

void HtmlView::raiseDownload(const DownloadReport& report) {
  if (onDownload) form().app().runHandler(name() + "_Download", [&] { onDownload(report); });
}

void HtmlView::raiseLinkForOtherProgram(const std::string& address) {
  if (onLinkForOtherProgram)
    form().app().runHandler(name() + "_LinkForOtherProgram", [&] { onLinkForOtherProgram(address); });
}

void HtmlView::raisePageProcessGone() {
  if (onPageProcessGone) form().app().runHandler(name() + "_PageProcessGone", onPageProcessGone);
}

}  // namespace velmora::html
