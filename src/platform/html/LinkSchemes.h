#pragma once

#include <string>
#include <string_view>

namespace velmora::html {

// What becomes of a link by its scheme.
enum class LinkKind {
  Page,          // the view loads it itself (or refuses it itself, as a file: link from a web page)
  Mail,          // mailto:, for the program's own mail window
  OtherProgram,  // a scheme the view does not load: for the desktop's program for that scheme
};

// The address's scheme in lower case, or empty when the text does not begin with a valid one
// (a letter, then letters, digits, "+", "-" or ".", then ":").
std::string schemeOf(std::string_view address);

// An address without a valid scheme counts as a page: the view decides what it does with it.
LinkKind classifyLink(std::string_view address);

}  // namespace velmora::html
