/*
 * Links the main window's address box and view to the history: typed text goes to the history's
 * search, whose pages come back to the box as address-and-title suggestions, and each completed
 * page is handed to remember.
 */
#include "app/RememberedAddresses.h"

#include <utility>

#include "mainwindow/Velmora.h"
#include "platform/profile/HistoryService.h"

namespace velmora::app {

RememberedAddresses::RememberedAddresses(mainwindow::Velmora& window, profile::HistoryService* history)
    : window_(window), history_(history) {
  if (!history) return;
  window.Text1.setSuggestionSource([history](const std::string& typed, forms::TextBox::SuggestionOffer offer) {
    // The box's offer is moved into the search's reply, so the suggestions reach the box only when
    // the history calls back.
    history->search(typed, kOffered, [offer = std::move(offer)](std::vector<profile::RememberedPage> pages) {
      std::vector<forms::TextBox::Suggestion> offered;
      for (profile::RememberedPage& page : pages)
        offered.push_back({.text = std::move(page.address), .description = std::move(page.title)});
      offer(std::move(offered));
    });
  });
  window.Text1.onSuggestionChosen = [&window] { window.Command1.userPushed(); };
}

void RememberedAddresses::pageCompleted() {
  if (!history_) return;
  // The write itself happens on the history's worker.
  const html::HtmlView& view = *window_.WebBrowser1;
  history_->remember(view.LocationURL(), view.LocationName());
}

}  // namespace velmora::app
