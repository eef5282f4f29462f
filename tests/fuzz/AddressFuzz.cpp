// Fuzzes the resolution of a typed address into the URI the view loads. Real: the resolver, and the
// file system it asks whether a typed path exists (only asked, never written). Input: the typed text.
//
// Invariants: only an empty text and a typed script ("javascript:" as a URL parser reads it) fail,
// with the runtime's error; a text with a scheme comes back as it is; anything else becomes a file:// URI made only of URI-safe characters, or gets http:// in
// front of the text as typed.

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
  std::string uri;
  try {
    uri = velmora::html::resolveAddress(typed);
  } catch (const velmora::basic::RuntimeError&) {
    FUZZ_CHECK(typed.empty() || readAsScript(typed), "only an empty address or a script fails");
    return 0;
  }
  FUZZ_CHECK(!typed.empty(), "an empty address fails");
  FUZZ_CHECK(!readAsScript(typed), "a typed script fails");
  if (uri == typed) return 0;  // it had a scheme
  if (uri.rfind("file://", 0) == 0) {
    for (char c : uri.substr(7)) FUZZ_CHECK(uriSafe(c), "a file URI is percent-encoded");
    return 0;
  }
  FUZZ_CHECK(uri == "http://" + typed, "anything else gets http:// in front");
  return 0;
}
