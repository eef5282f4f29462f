#include "app/RememberedAddresses.h"

#include <utility>

#include "mainwindow/Velmora.h"
#include "platform/profile/AddressHistory.h"

namespace velmora::app {

void RememberedAddresses::attach(mainwindow::Velmora& window, profile::AddressHistory* history) {
  if (!history) return;
  html::HtmlView& view = *window.WebBrowser1;
  // The page is remembered before the window's own handler runs, so that its failure loses no visit.
  view.onDocumentComplete = [&view, history, windowsOwn = std::move(view.onDocumentComplete)] {
    history->remember(view.LocationURL(), view.LocationName());
    if (windowsOwn) windowsOwn();
  };
  window.Text1.setSuggestionSource([history](const std::string& typed) {
    std::vector<forms::TextBox::Suggestion> offered;
    for (profile::RememberedPage& page : history->bestMatches(typed, kOffered))
      offered.push_back({.text = std::move(page.address), .description = std::move(page.title)});
    return offered;
  });
  window.Text1.onSuggestionChosen = [&window] { window.Command1.userPushed(); };
}

}  // namespace velmora::app
