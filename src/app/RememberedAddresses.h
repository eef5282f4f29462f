#pragma once

namespace velmora::mainwindow {
class Velmora;
}
namespace velmora::profile {
class HistoryService;
}

namespace velmora::app {

// The addresses the main window remembers: every page its view completes goes into the history,
// and the address box offers the best of the remembered pages as the user types; choosing one
// loads it as Enter in the box does ("go").
class RememberedAddresses {
 public:
  // How many pages the address box offers at most.
  static constexpr int kOffered = 8;

  // Offers the remembered pages in the window's address box. Without a history (a run that keeps
  // no saved data) it offers and remembers nothing.
  RememberedAddresses(mainwindow::Velmora& window, profile::HistoryService* history);

  // Remembers the page that the window's view has completed.
  void pageCompleted();

 private:
  mainwindow::Velmora& window_;
  profile::HistoryService* history_;
};

}  // namespace velmora::app
