#include "app/VelmoraApp.h"

#include "platform/html/LoginKeeper.h"

#include <utility>

namespace velmora::app {

VelmoraApp::VelmoraApp(forms::Application& app, const Services& services)
    : services_(services),
      app_(app),
      startlogo(app, [&app, this] {
        return std::make_unique<Startlogo>(app, services_, [this] { handOver(); });
      }),
      velmora(app,
              [&app, this] {
                return std::make_unique<MainWindow>(
                    app, services_, static_cast<MainWindowLinks&>(*this),
                    [this](const mail::MailtoLink& link) { mailWindow->fillFromPageLink(link); });
              }),
      siteInfo(app, [&app, this] { return std::make_unique<siteinfo::info>(app, static_cast<PageSource&>(*this)); }),
      aboutWindow(app,
                  [&app, this] {
                    return std::make_unique<about::frmAbout>(app, services_, static_cast<BackgroundChooser&>(*this));
                  }),
      mailWindow(app, [&app, this] { return std::make_unique<mail::mailfenster>(app, services_); }) {}

void VelmoraApp::start(std::string address) {
  startAddress_ = std::move(address);
  startlogo->Show();
}

void VelmoraApp::handOver() {
  handedOver_ = true;
  velmora->setVisible(true);
  if (!startAddress_.empty()) openAddress(std::exchange(startAddress_, {}));
  askAboutLastSession();
  showStartNotices();
}

std::string VelmoraApp::lastSessionQuestion() {
  return "Velmora wurde nicht ordnungsgemäß beendet. Die zuletzt gezeigte Seite wieder öffnen?";
}

void VelmoraApp::offerLastSession(std::optional<profile::KeptPage> page) {
  if (!page) return;
  lastSession_ = std::move(page);
  // The store may answer after the hand-over, on a slow disk.
  if (handedOver_) askAboutLastSession();
}

void VelmoraApp::askAboutLastSession() {
  if (!lastSession_ || addressOpened_) return;
  // After the current handler, as the start notices: the box waits for the user in a loop of its own.
  app_.loop().post([this] {
    app_.runHandler("the last session", [this] {
      // An address given meanwhile, or a page the user has opened, goes first: nothing is offered.
      if (!lastSession_ || addressOpened_ || velmora->WebBrowser1->Visible() || velmora->loadCount != 0) return;
      const profile::KeptPage page = *std::exchange(lastSession_, std::nullopt);
      const bool yes = app_.YesNo(lastSessionQuestion(), true);
      // A later start may have handed over an address while the box was open: that one stays.
      if (yes && !addressOpened_) velmora->restoreSession(page);
    });
  });
}

void VelmoraApp::showStartNotices() {
  if (startNotices_.empty()) return;
  // After the current handler: the boxes wait for the user in a loop of their own.
  app_.loop().post([this] {
    app_.runHandler("start notices", [this] {
      for (const std::string& notice : std::exchange(startNotices_, {})) app_.MsgBox(notice);
    });
  });
}

void VelmoraApp::openAddress(std::string address) {
  addressOpened_ = true;
  velmora->Text1.setText(std::move(address));
  velmora->Command1.userPushed();
}

void VelmoraApp::openFromAnotherStart(const std::string& address) {
  app_.runHandler("a later start", [&] {
    if (!handedOver_) {
      if (!address.empty()) startAddress_ = address;
      return;
    }
    velmora->Show();
    if (!address.empty()) openAddress(address);
  });
}

void VelmoraApp::addStartNotice(std::string text) {
  startNotices_.push_back(std::move(text));
  // One that comes after the hand-over (from a check that ran beside the start) is said at once.
  if (handedOver_) showStartNotices();
}

std::string VelmoraApp::endWithDownloadsQuestion(std::size_t running) {
  if (running == 1) return "1 Download läuft noch. Trotzdem beenden?\nDer Download wird abgebrochen.";
  return std::to_string(running) + " Downloads laufen noch. Trotzdem beenden?\nDie Downloads werden abgebrochen.";
}

bool VelmoraApp::mayEnd() {
  const std::size_t running = velmora.exists() ? velmora->runningDownloads() : 0;
  if (running == 0) return true;
  return app_.YesNo(endWithDownloadsQuestion(running));
}

sound::SoundPlayer& VelmoraApp::splashSoundPlayer() { return *startlogo->mp1; }
siteinfo::info& VelmoraApp::siteInformationWindow() { return *siteInfo; }
void VelmoraApp::showMailWindow() { mailWindow->Show(); }
void VelmoraApp::showAboutWindow() { aboutWindow->Show(); }

std::string VelmoraApp::enteredAddress() { return velmora->Text1.Text(); }
std::string VelmoraApp::pageTitle() { return velmora->WebBrowser1->LocationName(); }
std::string VelmoraApp::pageLocation() { return velmora->WebBrowser1->LocationURL(); }
bool VelmoraApp::viewShown() { return velmora->WebBrowser1->Visible(); }
bool VelmoraApp::pageEncrypted() { return velmora->WebBrowser1->Encrypted(); }
bool VelmoraApp::blockingAvailable() { return velmora->WebBrowser1->BlockingAvailable(); }
bool VelmoraApp::blockingOn() { return velmora->WebBrowser1->BlockingOn(); }
void VelmoraApp::setBlockingOn(bool on) { velmora->WebBrowser1->setBlockingOn(on); }
std::optional<std::size_t> VelmoraApp::blockedRequests() { return velmora->WebBrowser1->BlockedRequests(); }

void VelmoraApp::countSavedLogins(std::function<void(std::optional<std::size_t>)> done) {
  if (!services_.logins || pageLocation().empty()) return done(std::nullopt);
  services_.logins->count(pageLocation(), std::move(done));
}

void VelmoraApp::forgetSavedLogins(std::function<void(bool)> done) {
  if (!services_.logins || pageLocation().empty()) return done(false);
  services_.logins->forget(pageLocation(), std::move(done));
}

void VelmoraApp::showBackground(int n) { velmora->showBackground(n); }

}  // namespace velmora::app
