/*
 * Keeps the state that every engine behind the view shares: the zoom factor, the bookkeeping of
 * find in page, and the questions desk built in the constructor, which calls raiseQuestion. Page
 * events reach the window's handlers through the application's runHandler, named after the control
 * and the event. Each start or step of a search is queued in findSteps_ before the engine is
 * asked, and findAnswered pops one per answer, so the engine must answer in the order it was
 * asked.
 */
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

HtmlView::HtmlView(forms::Form& form, std::string name)
    : forms::ForeignControl(form, std::move(name)),
      questions_(form.app().loop(), [this](const Question& question) { return raiseQuestion(question); }) {}

void HtmlView::ZoomIn() {
  // Takes the first step more than kSameStep above the current factor: from 1.0 this is 1.1, and
  // at 5.0 none is found, so the zoom stays.
  const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double s) { return s > zoom_ + kSameStep; });
  if (next != kZoomSteps.end()) zoomTo(*next);
}

void HtmlView::ZoomOut() {
  // Searching from the back finds the largest step below the current factor; at 0.25 nothing is
  // found.
  const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](double s) { return s < zoom_ - kSameStep; });
  if (next != kZoomSteps.rend()) zoomTo(*next);
}

void HtmlView::ResetZoom() { zoomTo(1.0); }

void HtmlView::zoomTo(double factor) {
  // The engine goes first, so if applyZoom throws, zoom_ keeps the old factor.
  applyZoom(factor);
  zoom_ = factor;
}

void HtmlView::Find(const std::string& text) {
  if (text.empty()) {
    EndFind();
    return;
  }
  findText_ = text;
  // Queued before startFind, so an answer given during that call still finds its step.
  findSteps_.push_back(FindStep::Start);
  startFind(text);
}

void HtmlView::FindNext() {
  // With no matches there is nothing to move to, so no step is asked of the engine.
  if (!finding() || found_.matches == 0) return;
  findSteps_.push_back(FindStep::Next);
  stepFind(true);
}

void HtmlView::FindPrevious() {
  if (!finding() || found_.matches == 0) return;
  findSteps_.push_back(FindStep::Previous);
  stepFind(false);
}

void HtmlView::EndFind() {
  if (!finding()) return;
  findText_.clear();
  // While the queue is empty, answers still on their way find no step and are dropped by
  // findAnswered.
  findSteps_.clear();
  found_ = {};
  endFind();
}

void HtmlView::findAnswered(unsigned matches) {
  if (findSteps_.empty()) return;  // an answer for a search that has ended since
  const FindStep step = findSteps_.front();
  findSteps_.pop_front();
  // Only the start counts the matches: WebKit's answer to a step counts just the one it found.
  if (matches == 0) {
    found_ = {};
  } else if (step == FindStep::Start || found_.matches == 0) {
    found_ = {1, matches};
  } else if (step == FindStep::Next) {
    // This wraps at the end: with 3 matches, Next from 3 gives 1.
    found_.current = found_.current >= found_.matches ? 1 : found_.current + 1;
  } else {
    // This wraps at the start: with 3 matches, Previous from 1 gives 3.
    found_.current = found_.current <= 1 ? found_.matches : found_.current - 1;
  }
  if (onFindResult) {
    // The handler gets a copy, so a search step it starts itself cannot change the value it was
    // given.
    const FindResult result = found_;
    form().app().runHandler(name() + "_FindResult", [&] { onFindResult(result); });
  }
}

void HtmlView::raiseNavigateComplete2() {
  // The matches were the old page's.
  if (finding()) {
    // The search ends before FindEnded is raised, so the handler already sees finding() as false.
    EndFind();
    if (onFindEnded) form().app().runHandler(name() + "_FindEnded", onFindEnded);
  }
  if (onNavigateComplete2) form().app().runHandler(name() + "_NavigateComplete2", onNavigateComplete2);
}

void HtmlView::raiseDocumentComplete() {
  if (onDocumentComplete) form().app().runHandler(name() + "_DocumentComplete", onDocumentComplete);
}

void HtmlView::raiseDownload(const DownloadReport& report) {
  if (onDownload) form().app().runHandler(name() + "_Download", [&] { onDownload(report); });
}

void HtmlView::raisePageProcessGone() {
  if (onPageProcessGone) form().app().runHandler(name() + "_PageProcessGone", onPageProcessGone);
}

void HtmlView::raiseFullScreenRequest(bool enter) {
  if (onFullScreenRequest) form().app().runHandler(name() + "_FullScreenRequest", [&] { onFullScreenRequest(enter); });
}

void HtmlView::raisePrintFailed(const std::string& reason) {
  if (onPrintFailed) form().app().runHandler(name() + "_PrintFailed", [&] { onPrintFailed(reason); });
}

bool HtmlView::raiseQuestion(const Question& question) {
  // Without a handler this returns false, and otherwise it returns whatever runHandler reports.
  if (!onQuestion) return false;
  return form().app().runHandler(name() + "_Question", [&] { onQuestion(question); });
}

}  // namespace velmora::html
