// Fuzzes the resolution of a typed address into the URI the view loads. Real: the resolver, and the
// file system it asks whether a typed path exists (only asked, never written). Input: the typed text.
//
// Invariants: only an empty text and a typed script ("javascript:" as a URL parser reads it) fail,
// with the runtime's error; a text with a scheme comes back as it is; anything else becomes a
// file:// URI made only of URI-safe characters, gets http:// in front of the text as typed, gets
// https:// in front with the http:// form to fall back to, or becomes a search on the search site
// whose query is made only of URI-safe characters.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"

namespace {

bool uriSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/-_.~%").find(c) != std::string_view::npos;
}

// What a URL parser reads as the start of the text: tabs and line breaks are dropped anywhere,
// control characters and blanks in front.
bool readAsScript(const std::string& typed) {
  std::string start;
  for (unsigned char c : typed) {
    if (c == '\t' || c == '\n' || c == '\r' || (start.empty() && c <= ' ')) continue;
    start.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return start.rfind("javascript:", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  velmora::html::TypedAddress read;
  try {
    read = velmora::html::readTypedAddress(typed, "search.example");
  } catch (const velmora::basic::RuntimeError&) {
    FUZZ_CHECK(typed.empty() || readAsScript(typed), "only an empty address or a script fails");
    return 0;
  }
  FUZZ_CHECK(!typed.empty(), "an empty address fails");
  FUZZ_CHECK(!readAsScript(typed), "a typed script fails");
  const std::string& uri = read.uri;
  if (read.search) {
    const std::string start = "https://search.example/?q=";
    FUZZ_CHECK(uri.rfind(start, 0) == 0 && read.plainUri.empty(), "a search goes to the search site");
    for (char c : uri.substr(start.size())) FUZZ_CHECK(uriSafe(c), "a search's query is percent-encoded");
    return 0;
  }
  if (uri == typed) return 0;  // it had a scheme
  if (uri.rfind("file://", 0) == 0) {
    for (char c : uri.substr(7)) FUZZ_CHECK(uriSafe(c), "a file URI is percent-encoded");
    return 0;
  }
  if (!read.plainUri.empty()) {
    FUZZ_CHECK(uri == "https://" + typed && read.plainUri == "http://" + typed, "a host is tried over https:// first");
    return 0;
  }
  FUZZ_CHECK(uri == "http://" + typed, "any other address gets http:// in front");
  return 0;
}
