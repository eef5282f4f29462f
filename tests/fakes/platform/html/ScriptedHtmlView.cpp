/*
 * Simulates the HTML view's page traffic for tests. Navigate, GoHome, GoBack, GoForward, Refresh
 * and restoreSession all pass through load, which updates the history when asked, marks the view
 * busy and, unless delivery is manual, posts complete to the loop. Each load takes a new
 * generation, and complete drops any load whose generation has moved on, so Stop or a newer load
 * cancels one still pending. Find answers, downloads and full-screen requests are also posted, so
 * a test sees them only after running the loop.
 */
#include "platform/html/ScriptedHtmlView.h"

#include <algorithm>
#include <cctype>

#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"

namespace velmora::html {

ScriptedHtmlView::ScriptedHtmlView(forms::Form& form, std::string name, forms::EventLoop& loop)
    : HtmlView(form, std::move(name)), loop_(loop) {}

void ScriptedHtmlView::Navigate(const std::string& address) {
  calls.push_back("Navigate " + address);
  // The typed text is resolved against the search site before loading, so `titles` and
  // `unreachable` must be keyed by the resolved address.
  load(resolveAddress(address, searchSite()), true);
}

std::size_t ScriptedHtmlView::putQuestion(PageQuestion question) {
  const std::size_t number = ++questionsPut_;
  // The callback runs only once the question is answered, so `answers` has no entry for this
  // number until then.
  ask(std::move(question), [this, number](bool yes) { answers[number] = yes; });
  return number;
}

void ScriptedHtmlView::GoBack() {
  calls.push_back("GoBack");
  // index_ is -1 for an empty history and 0 on the first entry; both refuse.
  if (index_ <= 0) throw basic::RuntimeError("no page to go back to");
  --index_;
  // Passing false moves only the index, so the forward entries stay available to GoForward.
  load(history_[static_cast<std::size_t>(index_)], false);
}

void ScriptedHtmlView::GoForward() {
  calls.push_back("GoForward");
  if (index_ + 1 >= static_cast<int>(history_.size())) throw basic::RuntimeError("no page to go forward to");
  ++index_;
  load(history_[static_cast<std::size_t>(index_)], false);
}

void ScriptedHtmlView::GoHome() {
  calls.push_back("GoHome");
  load(kHomePageUri, true);
}

std::string ScriptedHtmlView::sessionState() const {
  // An empty history gives an empty string, which restoreSession rejects because it needs at least
  // two lines.
  if (history_.empty()) return {};
  // For history {a, b} at index 1 this gives "1\na\nb\n".
  std::string state = std::to_string(index_) + "\n";
  for (const std::string& address : history_) state += address + "\n";
  return state;
}

HtmlView::RestoredHistory ScriptedHtmlView::restoreSession(const std::string& state, bool load) {
  calls.push_back(load ? "RestoreSession and load" : "RestoreSession");
  std::vector<std::string> lines;
  // Only newline-terminated lines are taken; any text after the last newline is ignored.
  for (std::size_t at = 0, end; (end = state.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(state.substr(at, end - at));
  if (lines.size() < 2) throw basic::RuntimeError("the kept history cannot be read");
  // A first line that is not a number makes std::stoi throw std::invalid_argument, not
  // RuntimeError.
  const int index = std::stoi(lines.front());
  lines.erase(lines.begin());
  if (index < 0 || index >= static_cast<int>(lines.size())) throw basic::RuntimeError("the kept history cannot be read");
  history_ = std::move(lines);
  index_ = index;
  if (load) this->load(history_[static_cast<std::size_t>(index_)], false);
  // For "1\na\nb\nc\n" this gives back 1 and forward 1.
  return {.back = index_, .forward = static_cast<int>(history_.size()) - index_ - 1};
}

void ScriptedHtmlView::Refresh() {
  calls.push_back("Refresh");
  // location_ is set only by complete, so before any page has completed this does nothing.
  if (!location_.empty()) load(location_, false);
}

void ScriptedHtmlView::Stop() {
  calls.push_back("Stop");
  // Incrementing the generation makes completions already posted for the stopped load return
  // early.
  ++generation_;
  busy_ = false;
  pending_.clear();
}

void ScriptedHtmlView::load(const std::string& uri, bool addToHistory) {
  // An unreachable address is swapped before it reaches the history, so the history keeps the
  // cancelled page's URI.
  const std::string target = unreachable.count(uri) ? std::string(kCancelledPageUri) : uri;
  if (addToHistory) {
    // A new entry discards the entries ahead of the current one, as a browser does.
    if (index_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
    history_.push_back(target);
    index_ = static_cast<int>(history_.size()) - 1;
  }
  busy_ = true;
  pending_ = target;
  const std::uint64_t generation = ++generation_;
  // With deliverAutomatically off, the load stays in pending_ until finishPending.
  if (deliverAutomatically) loop_.post([this, target, generation] { complete(target, generation); });
}

void ScriptedHtmlView::playDownload(const std::string& name, std::int64_t size, int steps, const std::string& folder,
                                    const std::string& failure) {
  DownloadReport report;
  report.id = ++downloads_;
  report.name = name;
  report.totalBytes = size;
  // Each post captures a copy of report as it is now, so later changes to it do not reach events
  // already posted.
  loop_.post([this, report] { raiseDownload(report); });
  report.state = DownloadReport::State::Progressed;
  for (int i = 1; i <= steps; ++i) {
    // Integer division: size 1000 in 3 steps reports 333, 666, then 1000. With 0 steps no progress
    // is reported.
    report.receivedBytes = size * i / steps;
    loop_.post([this, report] { raiseDownload(report); });
  }
  if (failure.empty()) {
    report.state = DownloadReport::State::Finished;
    report.path = folder + "/" + name;
  } else {
    report.state = DownloadReport::State::Failed;
    report.reason = failure;
  }
  loop_.post([this, report] { raiseDownload(report); });
}

void ScriptedHtmlView::startFind(const std::string& text) {
  calls.push_back("Find " + text);
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string haystack = lower(pageText), needle = lower(text);
  matches_ = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2. An empty
  // needle matches at every position, so n + 1 times in n characters.
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++matches_;
  loop_.post([this, matches = matches_] { findAnswered(matches); });
}

void ScriptedHtmlView::stepFind(bool forward) {
  calls.push_back(forward ? "FindNext" : "FindPrevious");
  // As WebKit does, a step counts only the match it found.
  loop_.post([this, found = matches_ > 0 ? 1u : 0u] { findAnswered(found); });
}

void ScriptedHtmlView::requestFullScreen(bool enter) {
  pageFullScreen = enter;
  loop_.post([this, enter] { raiseFullScreenRequest(enter); });
}

void ScriptedHtmlView::LeaveFullScreen() {
  calls.push_back("LeaveFullScreen");
  if (pageFullScreen) requestFullScreen(false);
}

void ScriptedHtmlView::finishPending() {
  // The current generation always passes complete's check. The copy is needed because complete
  // clears pending_ while still reading uri.
  if (!pending_.empty()) complete(std::string(pending_), generation_);
}

void ScriptedHtmlView::complete(const std::string& uri, std::uint64_t generation) {
  if (generation != generation_) return;  // stopped or replaced by a newer load
  pending_.clear();
  location_ = uri;
  if (uri == kCancelledPageUri)
    title_ = kCancelledPageTitle;
  else if (auto it = titles.find(uri); it != titles.end())
    title_ = it->second;
  else if (uri == kHomePageUri)
    title_ = kHomePageTitle;
  else
    title_ = "Page " + uri;
  // Busy stays true through the NavigateComplete2 events and is false by the DocumentComplete
  // events.
  for (int i = 0; i < framesPerPage; ++i) raiseNavigateComplete2();
  busy_ = false;
  for (int i = 0; i < framesPerPage; ++i) raiseDocumentComplete();
}

}  // namespace velmora::html
