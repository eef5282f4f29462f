#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <functional>
#include <string>

#include "platform/forms/ForeignControl.h"
#include "platform/html/PageReports.h"
#include "platform/html/QuestionDesk.h"

namespace velmora::html {

// The embedded HTML view as the main window uses it. Commands start work and return at once; the
// page events report the outcome later, from the loop, never inside a handler of the window. A
// command that the view rejects throws basic::RuntimeError (a failure of that call).
class HtmlView : public forms::ForeignControl {
 public:
  HtmlView(forms::Form& form, std::string name);

  virtual void Navigate(const std::string& address) = 0;
  // The host name of the site that Navigate sends typed words to.
  void setSearchSite(std::string host) { searchSite_ = std::move(host); }
  const std::string& searchSite() const { return searchSite_; }
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // Title of the current page; empty when it has none.
  virtual std::string LocationName() const = 0;
  // Address of the current page; empty when there is none.
  virtual std::string LocationURL() const = 0;
  virtual bool Busy() const = 0;
  // Whether the current page came over an encrypted connection (TLS).
  virtual bool Encrypted() const = 0;

  // Content blocking of the page shown: whether the program has filters at all, whether they apply to
  // the page's site (the user's choice for that site, kept with the profile), and how many of the
  // page's requests they refused, which is not known in a run that keeps no site data: WebKit tells
  // a page's refused requests only to a profile that keeps it. A changed choice applies from the
  // site's next load on.
  virtual bool BlockingAvailable() const = 0;
  virtual bool BlockingOn() const = 0;
  virtual void setBlockingOn(bool on) = 0;
  virtual std::optional<std::size_t> BlockedRequests() const = 0;

  // The page's zoom factor, 1 for 100 %. Zooming in and out moves through the steps that common
  // browsers use, from 25 % to 500 %; it stays at either end.
  double Zoom() const { return zoom_; }
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();

  // Find in page, ignoring case and wrapping at either end. A new text is searched from the top of
  // the page (an empty one ends the search); next and previous move from the match shown, which is
  // the page's selection. Each step reports its result through onFindResult. EndFind takes the
  // marks off the matches and leaves the last one selected.
  void Find(const std::string& text);
  void FindNext();
  void FindPrevious();
  void EndFind();
  bool finding() const { return !findText_.empty(); }

  // The view's history with its current entry, in the engine's own form, for a later run to give
  // back through restoreSession; empty when there is none, or when an entry in it carries a secret
  // that must not reach a file: a password in its address, or the data of a form that brought it.
  virtual std::string sessionState() const = 0;
  // How many entries lie behind and ahead of the current one in a restored history.
  struct RestoredHistory {
    int back = 0;
    int forward = 0;
  };
  // Puts back a history that sessionState() gave, in place of the view's own. With `load` its
  // current entry loads, as a step through the history would, and the page events follow; without,
  // nothing loads. A state that the view cannot read is a failure of the call.
  virtual RestoredHistory restoreSession(const std::string& state, bool load) = 0;

  // Opens the desktop's print dialog for the page; printing goes on after it has closed.
  virtual void Print() = 0;
  // Ends the full screen that the page itself asked for (a video's), as its own exit would.
  virtual void LeaveFullScreen() = 0;

  // Raised once the new location and title are current: after each committed navigation (possibly
  // once per frame), and when a document has finished loading.
  std::function<void()> onNavigateComplete2;
  std::function<void()> onDocumentComplete;
  // Raised as a download starts, progresses and ends.
  std::function<void(const DownloadReport&)> onDownload;
  // Raised when the page's process ended by itself (a crash): the view has gone to the cancelled
  // page without a navigation of its own, and DocumentComplete follows.
  std::function<void()> onPageProcessGone;
  // Raised with the result of each step of a search of the page's text.
  std::function<void(const FindResult&)> onFindResult;
  // Raised when a new page has ended the search.
  std::function<void()> onFindEnded;
  // Raised when the page asks to fill the screen (true) and when it asks to leave it (false).
  std::function<void(bool)> onFullScreenRequest;
  // Raised when printing fails, with the reason.
  std::function<void(const std::string&)> onPrintFailed;

  // Raised, from the loop, with each question a page puts to the user (main frame only), one at a
  // time across every kind. The handler answers through the question, now or later; until then the
  // others wait. A question nobody takes (no handler, a failing one) is answered no, the safe way:
  // no connection, no permission, nothing sent again, no other program started.
  std::function<void(const Question&)> onQuestion;

  // For the view's own parts, which report what they see straight to the window's handlers.
  void raiseNavigateComplete2();
  void raiseDocumentComplete();
  void raisePageProcessGone();
  void raiseDownload(const DownloadReport& report);
  void raiseFullScreenRequest(bool enter);
  void raisePrintFailed(const std::string& reason);
  // The engine's answer to each start and step of a search, in order: for a start the number of
  // matches, for a step any number but 0 when it found one.
  void findAnswered(unsigned matches);
  // Puts a page's question to the user through the view's one desk; `answered` gets the answer.
  Ticket ask(PageQuestion question, QuestionDesk::Answered answered, QuestionDesk::StillAsked stillAsked = {}) {
    return questions_.put(std::move(question), std::move(answered), std::move(stillAsked));
  }
  // The desk itself, for the parts that withdraw the questions they put.
  QuestionDesk& questionDesk() { return questions_; }

 protected:
  // Shows the page at the zoom factor.
  virtual void applyZoom(double factor) = 0;
  // For a view that ends before its base: nothing more is asked or answered.
  void endQuestions() { questions_.end(); }

  // The engine's side of find in page; each start and step is answered by one call of findAnswered.
  virtual void startFind(const std::string& text) = 0;
  virtual void stepFind(bool forward) = 0;
  virtual void endFind() = 0;

 private:
  void zoomTo(double factor);
  bool raiseQuestion(const Question& question);
  double zoom_ = 1.0;
  std::string searchSite_;
  QuestionDesk questions_;

  enum class FindStep { Start, Next, Previous };
  std::string findText_;
  std::deque<FindStep> findSteps_;  // asked, not yet answered
  FindResult found_;
};

}  // namespace velmora::html
