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

  // Does nothing without a history (a run that keeps no saved data).
  static void attach(mainwindow::Velmora& window, profile::HistoryService* history);
};

}  // namespace velmora::app
