#pragma once

namespace velmora::mainwindow {
class Velmora;
}
namespace velmora::profile {
class SessionStore;
struct KeptPage;
}  // namespace velmora::profile

namespace velmora::app {

// The page the main window shows, kept for the next run: each page its view commits or completes
// goes to the session store with the view's history, so that a run that ends without closing (a
// crash, a power cut) can be offered back. Without a store (a run that keeps no saved data, or one
// that does not hold the profile) nothing is kept.
class KeptSession {
 public:
  KeptSession(mainwindow::Velmora& window, profile::SessionStore* store);
  // A page still waiting for its write is taken now, while the view is still there.
  ~KeptSession();
  KeptSession(const KeptSession&) = delete;
  KeptSession& operator=(const KeptSession&) = delete;

  // The view has committed or completed a page: the store keeps the page as it stands now.
  void pageChanged();

  // Puts back the page of an earlier run with its history, and the window's counts as the
  // navigations through that history would have left them. A page that was still loading is not
  // loaded again (it may be what ended that run): its address goes into the address box instead.
  void restore(const profile::KeptPage& page);

 private:
  profile::KeptPage take() const;

  mainwindow::Velmora& window_;
  profile::SessionStore* store_;
  bool changed_ = false;
  // Whether the view was still loading at its last report: the history is taken later, when its
  // write is due, and the view may have started the next load by then without a report.
  bool loading_ = false;
};

}  // namespace velmora::app
