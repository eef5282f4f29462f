// Wires the real toolkit, loop and platform services to the windows, then runs the loop.

#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ApplicationId.h"
#include "app/CommandLine.h"
#include "app/DesktopIdentity.h"
#include "app/ProfileStart.h"
#include "app/SingleInstance.h"
#include "app/VelmoraApp.h"
#include "platform/forms/Application.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/webkit/AccessibilityBus.h"
#include "platform/html/webkit/ContentFilters.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/net/gio/GioTcpSocket.h"
#include "platform/log/Log.h"
#include "platform/process/LinkingTables.h"
#include "platform/profile/BlockingChoices.h"
#include "platform/profile/DatabaseCheck.h"
#include "platform/profile/Folders.h"
#include "platform/profile/HistoryService.h"
#include "platform/profile/SessionStore.h"
#include "platform/profile/NeverSaveSites.h"
#include "platform/html/LoginKeeper.h"
#include "platform/secrets/libsecret/SecretServiceFormPasswords.h"
#include "platform/secrets/libsecret/SecretServiceKeyring.h"
#include "platform/registry/Registry.h"
#include "platform/shell/gio/DesktopShell.h"
#include "platform/sound/helperclient/HelperSoundPlayer.h"

int main(int argc, char** argv) {
  using namespace velmora;
  // Large blocks (decoded pictures and their pixels for the X server, several MB each) get pages of
  // their own that go back to the system when freed. By default the allocator raises this threshold
  // after the first such block is freed and then serves the next ones from its heaps, where the
  // pictures decoded on the worker while others were freed on the main thread left megabytes behind.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024);
  // The command line is read before anything needs a display, so that --help and --version work
  // without one; its usage names the program as it is typed. GTK gets none of it.
  const app::CommandLine commandLine = app::CommandLine::parse(std::vector<std::string>(argv, argv + argc));
  if (commandLine.next == app::CommandLine::Next::Exit) {
    std::fputs(commandLine.standardOutput.c_str(), stdout);
    std::fputs(commandLine.standardError.c_str(), stderr);
    return commandLine.exitStatus;
  }
  app::setProgramName();
  const profile::Folders folders = profile::folders();
  // The profile's lock comes before its name on the bus, so that the name only ever belongs to the
  // browser that has the profile: a run that must still ask the user (another program holds the
  // profile) would drop what later starts hand to it when it ends or runs without saved data.
  app::ProfileStart opened = app::ProfileStart::lockProfile(folders, commandLine.privateSession);
  // One browser per profile: a later start hands its address to the running one and ends, before
  // it has a display or a window. A private run is no profile's browser: it neither registers nor
  // hands over.
  std::optional<app::SingleInstance> instance;
  if (app::forgetUnusableSessionBus() && !commandLine.privateSession) {
    instance.emplace(app::applicationIdFor(folders.data, profile::accountDataFolder()));
    const bool keepsProfile = opened.keepsProfile();
    switch (keepsProfile ? instance->claim(commandLine.address) : instance->handOverToRunning(commandLine.address)) {
      case app::SingleInstance::Role::HandedOver:
        return 0;
      case app::SingleInstance::Role::Failed:
        std::fputs(("velmora: " + instance->failure() + "\n").c_str(), stderr);
        return 1;
      case app::SingleInstance::Role::First:
      case app::SingleInstance::Role::Alone:
        break;
    }
    if (!keepsProfile) instance.reset();
  }
  // An accessibility bus that went away must not end the program at its first page.
  html::leaveOutAGoneAccessibilityBus();
  gtk_init(nullptr, nullptr);
  app::setWindowClass();
  Gtk::Main::init_gtkmm_internals();

  gtk::GtkToolkit toolkit;
  // The main window's backgrounds are decoded while the splash counts down.
  toolkit.pictures().prefetch({mainwindow::Velmora::kBackgroundPictures.begin(),
                               mainwindow::Velmora::kBackgroundPictures.end()});
  gtk::GlibEventLoop loop;
  forms::Application app(loop, &toolkit);

  // Before the first view: the user decides when another program has the profile, and the databases
  // are checked; --private, or a profile that cannot be kept, keeps every page's data in memory only.
  opened.finish(app, folders, profile::today());
  if (opened.end) return 0;
  html::configureWebContext(html::WebContextOptions{.ephemeral = opened.ephemeral});
  // Content blocking, before the first view: the sites the user let through are the profile's (a
  // run without saved data remembers them until it ends), and the filter lists are Debian's. Their
  // compiled filters are no site data: a private run uses and makes them too.
  profile::BlockingChoices blockingChoices(
      loop, opened.ephemeral ? std::string() : folders.data + "/" + profile::BlockingChoices::kFileName);
  app.addEndingStep("keeping the sites without blocking", [&blockingChoices] { blockingChoices.close(); });
  std::vector<html::FilterList> filterLists = html::findFilterLists();
  if (filterLists.empty())
    log::message(std::string("no filter lists in ") + html::kDebianFilterListFolder +
                 " (package webext-ublock-origin-firefox): nothing is blocked");
  html::ContentFilters contentFilters({.lists = std::move(filterLists),
                                       .storeFolder = html::ContentFilters::storeFolderIn(folders.cache),
                                       .choices = &blockingChoices,
                                       .listDone = {}});
  // The registry and the shell live as long as main, and so beyond every window.
  const auto registry = registry::Registry::live();
  shell::DesktopShell desktopShell;
  Services services(*registry, desktopShell);
  // The logins of web forms live in the keyring, and the sites never asked about in the profile's
  // data folder; a run that keeps no saved data has neither.
  secrets::SecretServiceFormPasswords formPasswords;
  std::unique_ptr<profile::NeverSaveSites> neverSaved;
  std::unique_ptr<html::LoginKeeper> logins;
  if (!opened.ephemeral) {
    neverSaved = std::make_unique<profile::NeverSaveSites>(loop, folders.data);
    logins = std::make_unique<html::LoginKeeper>(formPasswords, *neverSaved);
    // The process ends without running destructors: a site added just now is written first.
    app.addEndingStep("writing the sites never asked about", [&neverSaved] { neverSaved->close(); });
  }
  services.logins = logins.get();
  services.makeHtmlView = [keeper = logins.get()](forms::Form& form, const std::string& name) {
    return std::make_unique<html::WebKitHtmlView>(form, name, keeper);
  };
  services.makeSoundPlayer = [helper = sound::HelperSoundPlayer::helperForThisProcess()](forms::Form&,
                                                                                        const std::string&) {
    return std::make_unique<sound::HelperSoundPlayer>(helper);
  };
  services.makeTcpSocket = [](forms::Form& form, const std::string& name) {
    return std::make_unique<net::GioTcpSocket>(form.app(), name);
  };
  secrets::PasswordStore passwords(std::make_unique<secrets::SecretServiceKeyring>());
  services.passwords = &passwords;

  app::VelmoraApp windows(app, services);
  for (std::string& notice : opened.notices) windows.addStartNotice(std::move(notice));
  // The pages the user visits are kept with the profile's data, never in a run that keeps none.
  // Their worker checks and opens the file while the splash counts; a damaged one it moves aside is
  // said like the others. The main window, made at the hand-over, finds the history in the bundle.
  std::unique_ptr<profile::HistoryService> history;
  if (!opened.ephemeral) {
    history = std::make_unique<profile::HistoryService>(
        loop, folders.data, profile::today(), [&windows](const profile::MovedDatabase& moved) {
          windows.addStartNotice(app::ProfileStart::repairedNotice(profile::kHistoryDatabase, moved.movedTo));
        });
    services.history = history.get();
    // The process ends without running destructors: the history's log goes back into its file first.
    app.addEndingStep("closing the history", [&history] { history->close(); });
  }
  // The page shown is kept for the next run, and the last run's offered back when it did not end
  // cleanly: only by the run that holds the profile, so that a second program on it neither
  // overwrites nor offers the first one's.
  std::unique_ptr<profile::SessionStore> session;
  if (opened.keepsProfile()) {
    session = std::make_unique<profile::SessionStore>(loop, folders.data, [&windows](std::optional<profile::KeptPage> page) {
      windows.offerLastSession(std::move(page));
    });
    services.session = session.get();
    // A clean close writes the page still waiting and says that the run has ended.
    app.addEndingStep("closing the session", [&session] { session->close(); });
  }
  windows.start(commandLine.address);
  if (instance) instance->setReceiver([&windows](const std::string& address) { windows.openFromAnotherStart(address); });
  // The C++ bindings' linking tables were read while the program started; their pages go back.
  process::releaseLinkingTables({"libgtkmm-3.0.so", "libgdkmm-3.0.so", "libatkmm-1.6.so", "libpangomm-1.4.so",
                                 "libgiomm-2.4.so", "libglibmm-2.4.so", "libcairomm-1.0.so", "libsigc-2.0.so"});
  loop.run();
  return 0;
}
