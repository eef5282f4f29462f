#include "app/VelmoraApp.h"

#include <utility>

#include "app/Shortcuts.h"

namespace velmora::app {

VelmoraApp::VelmoraApp(forms::Application& app, const Services& services)
    : services_(services),
      startlogo(app, [&app, this] {
        return std::make_unique<Startlogo>(app, services_, [this] { handOver(); });
      }),
      velmora(app, [&app, this] {
        auto window = std::make_unique<mainwindow::Velmora>(app, services_, static_cast<MainWindowLinks&>(*this));
        watchPageExtras(app, *window);
        Shortcuts::attach(*window);
        return window;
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
  velmora->setVisible(true);
  if (startAddress_.empty()) return;
  velmora->Text1.setText(std::exchange(startAddress_, {}));
  velmora->Command1.userPushed();
}

sound::SoundPlayer& VelmoraApp::splashSoundPlayer() { return *startlogo->mp1; }
siteinfo::info& VelmoraApp::siteInformationWindow() { return *siteInfo; }
void VelmoraApp::showMailWindow() { mailWindow->Show(); }
void VelmoraApp::showAboutWindow() { aboutWindow->Show(); }

std::string VelmoraApp::enteredAddress() { return velmora->Text1.Text(); }
std::string VelmoraApp::pageTitle() { return velmora->WebBrowser1->LocationName(); }
std::string VelmoraApp::pageLocation() { return velmora->WebBrowser1->LocationURL(); }
bool VelmoraApp::viewShown() { return velmora->WebBrowser1->Visible(); }

void VelmoraApp::showBackground(int n) { velmora->showBackground(n); }

void VelmoraApp::watchPageExtras(forms::Application& app, mainwindow::Velmora& window) {
  html::HtmlView& view = *window.WebBrowser1;
  downloadFeedback_ = std::make_unique<DownloadFeedback>(app, window.windowCaption);
  view.onDownload = [feedback = downloadFeedback_.get()](const html::DownloadReport& report) {
    feedback->report(report);
  };
  view.onPageProcessGone = [&view] { view.setVisible(false); };
}

}  // namespace velmora::app
