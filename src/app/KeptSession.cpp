#include "app/KeptSession.h"

#include "mainwindow/Velmora.h"
#include "platform/profile/SessionStore.h"

namespace velmora::app {

KeptSession::KeptSession(mainwindow::Velmora& window, profile::SessionStore* store)
    : window_(window), store_(store) {}

KeptSession::~KeptSession() {
  if (store_ && changed_) store_->keep(take());
}

profile::KeptPage KeptSession::take() const {
  const html::HtmlView& view = *window_.WebBrowser1;
  return profile::KeptPage{.state = view.sessionState(), .address = view.LocationURL(), .loading = loading_};
}

void KeptSession::pageChanged() {
  if (!store_) return;
  // Taking the history is the engine's work and belongs on the loop, once per write however many
  // reports came since the last; the write is the store's worker's.
  loading_ = window_.WebBrowser1->Busy();
  changed_ = true;
  store_->keep([this] { return take(); });
}

void KeptSession::restore(const profile::KeptPage& page) {
  html::HtmlView& view = *window_.WebBrowser1;
  const html::HtmlView::RestoredHistory history = view.restoreSession(page.state, !page.loading);
  // Each page behind the current one was once a navigation; the current one's own comes with its
  // load, or, for one that was still loading, counts as the commit it had before the run ended.
  window_.backCount = history.back + (page.loading ? 1 : 0);
  window_.forwardCount = history.forward;
  if (page.loading) {
    window_.Text1.setText(page.address);
  } else {
    view.setVisible(true);
    window_.timTimer.setEnabled(true);
  }
  if (store_) store_->restored();
}

}  // namespace velmora::app
