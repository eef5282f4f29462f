#pragma once

#include <string>
#include <string_view>

namespace velmora::mail {

// Header lines of a message whose texts may hold any UTF-8, so that every line that goes out is
// 7-bit ASCII and at most 78 characters where it can be folded. A text that is plain ASCII keeps
// its exact characters (long lines are only folded before a blank, which unfolding undoes);
// anything else goes out as RFC 2047 encoded-words. Each function returns the whole field,
// "Name: value" with the CR LF of every line.

// An unstructured field such as the subject.
std::string unstructuredHeader(std::string_view name, std::string_view text);
// A mailbox field: the display name, then the address in angle brackets, as typed.
std::string mailboxHeader(std::string_view name, std::string_view displayName, std::string_view address);

// Whether the text can stand in a header as it is: printable ASCII and blanks only, and no "=?",
// which a reader would take for the start of an encoded-word.
bool isPlainHeaderText(std::string_view text);

}  // namespace velmora::mail
