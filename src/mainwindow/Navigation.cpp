/*
 * Handles the browser window's navigation buttons and page events, and two timers that update the
 * buttons and the caption. Each navigation command enables timTimer. While the view is busy, that
 * timer shows a loading caption; once the view is idle, it shows the page title and stops itself.
 * The handlers keep backCount, forwardCount and loadCount, which Timer1 reads to enable or disable
 * the refresh, back and forward buttons.
 */
#include "mainwindow/Velmora.h"

#include "platform/html/Addresses.h"

namespace velmora::mainwindow {

namespace {

// The addresses of the classic view's navigation-cancelled page, compared as plain texts ("#*" is
// two characters, not a pattern), and the address our own view gives its cancelled page.
const char* const kCancelledPageAddresses[] = {
    "res://C:\\WINDOWS\\SYSTEM\\SHDOCLC.DLL/navcancl.htm#*",
    "res://C:\\WINDOWS\\SYSTEM\\SHDOCLC.DLL/navcancl.htm",
    html::kCancelledPageUri,
};

}  // namespace

void Velmora::connectNavigation() {
  Command1.onClick = [this] { Command1_Click(); };
  WebBrowser1->onNavigateComplete2 = [this] { WebBrowser1_NavigateComplete2(); };
  WebBrowser1->onDocumentComplete = [this] { WebBrowser1_DocumentComplete(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  timTimer.onTimer = [this] { timTimer_Timer(); };
}

// --- commands; a view operation or count update that fails ends the handler at that step ---

void Velmora::Command1_Click() {
  WebBrowser1->Navigate(Text1.Text());
  WebBrowser1->setVisible(true);
  timTimer.setEnabled(true);
}

void Velmora::zurueck_MouseUp() {
  WebBrowser1->GoBack();
  // The page that Back reaches raises backCount by one again in NavigateComplete2, so the net step
  // is one: 3 goes to 1 here, then back to 2.
  backCount -= 2;
  forwardCount += 1;
  timTimer.setEnabled(true);
}

void Velmora::vor_MouseUp() {
  WebBrowser1->GoForward();
  forwardCount -= 1;
  backCount += 1;
  timTimer.setEnabled(true);
}

void Velmora::vor_Click() { WebBrowser1->setVisible(true); }

void Velmora::aktual_MouseUp() {
  WebBrowser1->Refresh();
  timTimer.setEnabled(true);
}

void Velmora::aktual_Click() { WebBrowser1->setVisible(true); }

void Velmora::stopb_MouseUp() { WebBrowser1->Stop(); }

void Velmora::stopb_Click() {
  timTimer.setEnabled(false);
  windowCaption.showPageTitle(WebBrowser1->LocationName());
}

void Velmora::startseite_MouseUp() {
  WebBrowser1->GoHome();
  WebBrowser1->setVisible(true);
  timTimer.setEnabled(true);
}

void Velmora::Picture2_MouseUp() {
  WebBrowser1->Navigate(kSearchSite);
  WebBrowser1->setVisible(true);
  Text1.setText(kSearchSite);
  timTimer.setEnabled(true);
}

// --- page events ---

void Velmora::WebBrowser1_NavigateComplete2() {
  // A cancelled navigation hides the view, whether it is recognised by its address or by its
  // title.
  for (const char* address : kCancelledPageAddresses)
    if (WebBrowser1->LocationURL() == address) WebBrowser1->setVisible(false);
  const std::string title = WebBrowser1->LocationName();
  if (title == html::kCancelledPageTitle) WebBrowser1->setVisible(false);
  loadCount += 1;
  backCount += 1;
}

void Velmora::WebBrowser1_DocumentComplete() { windowCaption.showPageTitle(WebBrowser1->LocationName()); }

// --- timers ---

void Velmora::Timer1_Timer() {
  // Back needs a backCount of at least 2, because the first completed navigation already brings it
  // to 1. Forward needs a forwardCount of at least 1.
  if (loadCount == 1) aktual.setEnabled(true);
  if (backCount > 1) zurueck.setEnabled(true);
  if (backCount < 2) zurueck.setEnabled(false);
  if (forwardCount < 1) vor.setEnabled(false);
  if (forwardCount > 0) vor.setEnabled(true);
}

void Velmora::timTimer_Timer() {
  if (!WebBrowser1->Busy()) {
    timTimer.setEnabled(false);
    windowCaption.showPageTitle(WebBrowser1->LocationName());
  } else {
    windowCaption.showLoading();
  }
}

}  // namespace velmora::mainwindow
