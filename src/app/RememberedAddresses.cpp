#include "app/RememberedAddresses.h"

#include <utility>

#include "mainwindow/Velmora.h"
#include "platform/profile/HistoryService.h"

namespace velmora::app {

void RememberedAddresses::attach(mainwindow::Velmora& window, profile::HistoryService* history) {
  if (!history) return;
  html::HtmlView& view = *window.WebBrowser1;
  // The page is handed to the history before the window's own handler runs, so that its failure
  // loses no visit; the write itself happens on the history's worker.
  view.onDocumentComplete = [&view, history, windowsOwn = std::move(view.onDocumentComplete)] {
    history->remember(view.LocationURL(), view.LocationName());
    if (windowsOwn) windowsOwn();
  };
  window.Text1.setSuggestionSource([history](const std::string& typed, forms::TextBox::SuggestionOffer offer) {
    history->search(typed, kOffered, [offer = std::move(offer)](std::vector<profile::RememberedPage> pages) {
      std::vector<forms::TextBox::Suggestion> offered;
      for (profile::RememberedPage& page : pages)
        offered.push_back({.text = std::move(page.address), .description = std::move(page.title)});
      offer(std::move(offered));
    });
  });
  window.Text1.onSuggestionChosen = [&window] { window.Command1.userPushed(); };
}

}  // namespace velmora::app
