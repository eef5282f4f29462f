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

// A login form came to be in a frame, sent by the page: the page's address, the frame's and the
// form's action, as (sss). Answered with the logins to offer as an array of user and password,
// a(ss), the one to fill first at its head; an empty array when nothing may be filled.
constexpr const char* kLoginFormMessage = "velmora-login-form";

// A form with a password field is being sent, sent by the page: the page's address, the frame's,
// the form's action, and the form's input fields in their order as type, name and value,
// (sssa(sss)). Not answered.
constexpr const char* kFormSentMessage = "velmora-form-sent";

// Where the program's part for the page's process is kept: a folder of this name beside the
// program, or under its installation's libexec/velmora.
constexpr const char* kExtensionFolderName = "web-extensions";

}  // namespace velmora::html::page
