#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms/EventLoop.h"
#include "platform/html/HtmlView.h"

namespace velmora::html {

// A stand-in for the HTML view in unit tests. It keeps a history like a browser and reports its
// page events from the loop, as the real view does. The test decides the pages' titles, which
// addresses cannot be loaded, how many frames a page reports and which calls fail.
class ScriptedHtmlView : public HtmlView {
 public:
  ScriptedHtmlView(forms::Form& form, std::string name, forms::EventLoop& loop);

  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Refresh() override;
  void Stop() override;
  std::string LocationName() const override { return title_; }
  std::string LocationURL() const override { return location_; }
  bool Encrypted() const override { return location_.rfind("https://", 0) == 0; }
  bool Busy() const override { return busy_; }
  bool BlockingAvailable() const override { return blockingAvailable; }
  bool BlockingOn() const override { return blockingAvailable && !blockingOffHosts.contains(location_); }
  void setBlockingOn(bool on) override {
    if (on)
      blockingOffHosts.erase(location_);
    else
      blockingOffHosts.insert(location_);
  }
  std::optional<std::size_t> BlockedRequests() const override { return blockedRequests; }
  void Print() override { calls.push_back("Print"); }
  void LeaveFullScreen() override;
  // The history as text: the current entry's place, then one address per line.
  std::string sessionState() const override;
  RestoredHistory restoreSession(const std::string& state, bool load) override;

  // --- the script ---
  // resolved address -> page title; else the home page's own title, or "Page <address>"
  std::map<std::string, std::string> titles;
  std::set<std::string> unreachable;          // resolved addresses that end on the cancelled page
  int framesPerPage = 1;                      // navigation-complete events per load
  bool deliverAutomatically = true;           // post the events to the loop; else finishPending()
  std::vector<std::string> calls;             // "Navigate <text>", "GoBack", ... in order
  // The text of every page, searched without regard to case by find in page; its answers come
  // from the loop.
  std::string pageText;
  // Content blocking: whether there are filters, the pages (by address) it is switched off for,
  // and the count of the page shown.
  bool blockingAvailable = true;
  std::set<std::string> blockingOffHosts;
  std::optional<std::size_t> blockedRequests = 0;
  // Whether the page shows full screen at its own request.
  bool pageFullScreen = false;
  // The page asks to fill the screen, or to leave it, as a video's button would.
  void requestFullScreen(bool enter);

  // Plays a download from the loop: started, one progress report per step of `steps`, then
  // finished in `folder` or, with a reason, failed.
  void playDownload(const std::string& name, std::int64_t size, int steps, const std::string& folder,
                    const std::string& failure = "");

  // A page's question, put through the view's desk as the real view puts it. Returns its number, 1
  // for the first put; `answers` keeps each answer under that number once it has come.
  std::size_t putQuestion(PageQuestion question);
  std::map<std::size_t, bool> answers;
  // A page's link for another program (mailto:, tel:, ...), handed on as the view hands it on.
  std::size_t followLinkForOtherProgram(const std::string& address) {
    return putQuestion(LinkForOtherProgram{address});
  }

  // Delivers the events of a load that is still pending (with deliverAutomatically off).
  void finishPending();
  std::size_t historyLength() const { return history_.size(); }
  int historyIndex() const { return index_; }

 protected:
  void applyZoom(double) override {}
  void startFind(const std::string& text) override;
  void stepFind(bool forward) override;
  void endFind() override { calls.push_back("EndFind"); }

 private:
  void load(const std::string& uri, bool addToHistory);
  void complete(const std::string& uri, std::uint64_t generation);
  forms::EventLoop& loop_;
  std::vector<std::string> history_;
  int index_ = -1;
  std::string title_;
  std::string location_;
  bool busy_ = false;
  std::string pending_;
  std::uint64_t generation_ = 0;
  std::uint64_t downloads_ = 0;
  unsigned matches_ = 0;
  std::size_t questionsPut_ = 0;
};

}  // namespace velmora::html
