#include "app/RememberedAddresses.h"

#include <utility>

#include "mainwindow/Velmora.h"
#include "platform/profile/AddressHistory.h"

namespace velmora::app {

RememberedAddresses::RememberedAddresses(mainwindow::Velmora& window, profile::AddressHistory* history)
    : window_(window), history_(history) {
  if (!history) return;
  window.Text1.setSuggestionSource([history](const std::string& typed) {
    std::vector<forms::TextBox::Suggestion> offered;
    for (profile::RememberedPage& page : history->bestMatches(typed, kOffered))
      offered.push_back({.text = std::move(page.address), .description = std::move(page.title)});
    return offered;
  });
  window.Text1.onSuggestionChosen = [&window] { window.Command1.userPushed(); };
}

void RememberedAddresses::pageCompleted() {
  if (!history_) return;
  const html::HtmlView& view = *window_.WebBrowser1;
  history_->remember(view.LocationURL(), view.LocationName());
}

}  // namespace velmora::app
