#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about/BackgroundChooser.h"
#include "about/frmAbout.h"
#include "app/MainWindow.h"
#include "app/Startlogo.h"
#include "mail/mailfenster.h"
#include "mainwindow/MainWindowLinks.h"
#include "platform/Services.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormInstance.h"
#include "platform/profile/SessionStore.h"
#include "siteinfo/PageSource.h"
#include "siteinfo/info.h"

namespace velmora::app {

// The application's windows, each one default instance created and loaded on first use, and the
// links between them.
class VelmoraApp : private mainwindow::MainWindowLinks,
                   private siteinfo::PageSource,
                   private about::BackgroundChooser {
  // What the windows are made with. It belongs to the caller and must outlive this object: windows
  // are made on first use, long after construction (main keeps it in a local declared before this).
  const Services& services_;
  forms::Application& app_;

 public:
  VelmoraApp(forms::Application& app, const Services& services);
  // The bundle is kept by reference: a temporary one would be gone before the first window is made.
  VelmoraApp(forms::Application& app, Services&& services) = delete;

  // Starts the application: the splash window is the startup window. An address, when given,
  // opens right after the hand-over to the main window, as if typed into its address box and "go"
  // pressed.
  void start(std::string address = {});

  // What a later start of the program hands over: the main window comes to the front and opens the
  // address as if typed into its address box and "go" pressed; an empty address only brings the
  // window to the front. While the splash window counts, the address waits for the hand-over.
  void openFromAnotherStart(const std::string& address);

  // A message for the user about this start (site data repaired or not kept), shown once the main
  // window is up, or at once when it comes later.
  void addStartNotice(std::string text);

  // The page that the last run showed when it ended without closing, as the session store found it
  // (none when there is nothing to offer). After the splash, unless an address was given, the user
  // is asked whether to open it again; "Ja" puts it back with its history.
  void offerLastSession(std::optional<profile::KeptPage> page);
  static std::string lastSessionQuestion();

  // The question before the program ends while downloads run, for one count of them.
  static std::string endWithDownloadsQuestion(std::size_t running);

  forms::FormInstance<Startlogo> startlogo;
  forms::FormInstance<MainWindow> velmora;
  forms::FormInstance<siteinfo::info> siteInfo;
  forms::FormInstance<about::frmAbout> aboutWindow;
  forms::FormInstance<mail::mailfenster> mailWindow;

 private:
  void handOver();
  void showStartNotices();
  void openAddress(std::string address);
  void askAboutLastSession();

  std::string startAddress_;
  std::optional<profile::KeptPage> lastSession_;
  bool addressOpened_ = false;
  bool handedOver_ = false;
  std::vector<std::string> startNotices_;

  // MainWindowLinks
  sound::SoundPlayer& splashSoundPlayer() override;
  siteinfo::info& siteInformationWindow() override;
  void showMailWindow() override;
  void showAboutWindow() override;
  bool mayEnd() override;
  // PageSource
  std::string enteredAddress() override;
  std::string pageTitle() override;
  std::string pageLocation() override;
  bool viewShown() override;
  bool pageEncrypted() override;
  bool blockingAvailable() override;
  bool blockingOn() override;
  void setBlockingOn(bool on) override;
  std::optional<std::size_t> blockedRequests() override;
  void countSavedLogins(std::function<void(std::optional<std::size_t>)> done) override;
  void forgetSavedLogins(std::function<void(bool)> done) override;
  // BackgroundChooser
  void showBackground(int n) override;

};

}  // namespace velmora::app
