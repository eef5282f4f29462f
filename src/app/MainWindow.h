#pragma once

#include <cstddef>
#include <functional>

#include "app/DownloadFeedback.h"
#include "app/ExternalLinks.h"
#include "app/KeptSession.h"
#include "app/PageQuestions.h"
#include "app/RememberedAddresses.h"
#include "mail/MailtoLink.h"
#include "mainwindow/Velmora.h"

namespace velmora::app {

// The main window as this program runs it: the design's window, and what a browser adds around its
// view. The helpers that the view's events reach are members, so they are made with the window and
// end with it; a window that is unloaded while one of them waits for the user (a message box) stays
// until that handler has returned, and its helpers with it.
class MainWindow final : public mainwindow::Velmora {
 public:
  MainWindow(forms::Application& app, const Services& services, mainwindow::MainWindowLinks& links,
             std::function<void(const mail::MailtoLink&)> writeMail);

  // How many downloads of this window's view have started and not ended.
  std::size_t runningDownloads() const { return downloadFeedback_.running(); }
  // Puts back the page an earlier run kept, with its history.
  void restoreSession(const profile::KeptPage& page) { keptSession_.restore(page); }

 private:
  DownloadFeedback downloadFeedback_;
  ExternalLinks externalLinks_;
  PageQuestions pageQuestions_;
  RememberedAddresses rememberedAddresses_;
  KeptSession keptSession_;
};

}  // namespace velmora::app
