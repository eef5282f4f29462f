#include "platform/html/webkit/OwnPages.h"

#include <array>

#include "platform/html/Addresses.h"

namespace velmora::html {

namespace {

// Both pages share one look; they load nothing from outside, so they work offline.
constexpr const char* kStyle = R"(
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       font-family: "Liberation Sans", Arial, sans-serif; color: #f4f1ff;
       background: linear-gradient(160deg, #1d2b64 0%, #3a1c71 55%, #5b2a86 100%); }
main { max-width: 36em; margin: 1em; text-align: center; padding: 2em 3em; border-radius: 18px; background: rgba(255, 255, 255, 0.08);
       box-shadow: 0 10px 40px rgba(0, 0, 0, 0.35); }
h1 { margin: 0 0 0.3em; font-size: 4em; letter-spacing: 0.08em; font-weight: 300; }
h2 { margin: 0 0 0.6em; font-size: 1.6em; font-weight: 400; }
p { margin: 0.3em 0; font-size: 1.1em; opacity: 0.85; }
)";

std::string pageHtml(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title><style>" + kStyle + "</style></head><body><main>" + body + "</main></body></html>\n";
}

const std::array<OwnPage, 2>& ownPages() {
  static const std::array<OwnPage, 2> pages{{
      {kHomePageUri, kHomePageTitle,
       pageHtml(kHomePageTitle,
                "<h1>Velmora</h1><p>Willkommen! Geben Sie oben eine Adresse ein und dr\xC3\xBC" "cken Sie die "
                "Eingabetaste.</p>")},
      // The failed address is deliberately not shown: this page is static, so no typed text can
      // ever become part of its markup.
      {kCancelledPageUri, kCancelledPageTitle,
       pageHtml(kCancelledPageTitle,
                std::string("<h2>") + kCancelledPageTitle +
                    "</h2><p>Die Seite konnte nicht geladen werden. Pr\xC3\xBC" "fen Sie die Adresse und die "
                    "Verbindung zum Internet.</p>")},
  }};
  return pages;
}

}  // namespace

const OwnPage* findOwnPage(std::string_view uri) {
  for (const auto& page : ownPages())
    if (page.uri == uri) return &page;
  return nullptr;
}

}  // namespace velmora::html
