#include "app/MainWindow.h"

#include <utility>

#include "app/Shortcuts.h"

namespace velmora::app {

MainWindow::MainWindow(forms::Application& app, const Services& services, mainwindow::MainWindowLinks& links,
                       std::function<void(const mail::MailtoLink&)> writeMail)
    : Velmora(app, services, links),
      downloadFeedback_(app, windowCaption),
      externalLinks_(app, services.shell, std::move(writeMail)),
      pageQuestions_(app, externalLinks_),
      rememberedAddresses_(*this, services.history),
      keptSession_(*this, services.session) {
  html::HtmlView& view = *WebBrowser1;
  view.onDownload = [this](const html::DownloadReport& report) { downloadFeedback_.report(report); };
  // A page whose process has ended is not shown: the skin shows, as for any page that could not be.
  view.onPageProcessGone = [&view] { view.setVisible(false); };
  view.onPrintFailed = [&app](const std::string& reason) {
    app.MsgBox("Die Seite konnte nicht gedruckt werden: " + reason);
  };
  pageQuestions_.answerFor(view);
  // The page is remembered and kept before the window's own handlers run, so that their failure
  // loses nothing.
  view.onNavigateComplete2 = [this] {
    keptSession_.pageChanged();
    WebBrowser1_NavigateComplete2();
  };
  view.onDocumentComplete = [this] {
    rememberedAddresses_.pageCompleted();
    keptSession_.pageChanged();
    WebBrowser1_DocumentComplete();
  };
  Shortcuts::attach(*this);
}

}  // namespace velmora::app
