#pragma once

// The messages between a view and the program's part in the page's process (see page/).
namespace velmora::html::page {

// Asks for the title of the document shown now; answered with its text as a string. The answer
// leaves after every title notice the page sent before the question, and reads the document
// itself, so it holds the title even when WebKit has not yet told the view about it.
constexpr const char* kDocumentTitleMessage = "velmora-document-title";

// Tells the view that a content filter refused one of the page's requests (no parameters). WebKit
// refuses such a request in the page's process and says so only on the page's console.
constexpr const char* kRequestBlockedMessage = "velmora-request-blocked";

// Where the program's part for the page's process is kept: a folder of this name beside the
// program, or under its installation's libexec/velmora.
constexpr const char* kExtensionFolderName = "web-extensions";

}  // namespace velmora::html::page
