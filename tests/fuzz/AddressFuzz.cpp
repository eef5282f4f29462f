// Fuzzes the resolution of a typed address into the URI the view loads. Real: the resolver, and the
// file system it asks whether a typed path exists (only asked, never written). Input: the typed text.
//
// Invariants: only an empty text fails, with the runtime's error; a text with a scheme comes back as
// it is; anything else becomes a file:// URI made only of URI-safe characters, or gets http:// in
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  std::string uri;
  try {
    uri = velmora::html::resolveAddress(typed);
  } catch (const velmora::basic::RuntimeError&) {
    FUZZ_CHECK(typed.empty(), "only an empty address fails");
    return 0;
  }
  FUZZ_CHECK(!typed.empty(), "an empty address fails");
  if (uri == typed) return 0;  // it had a scheme
  if (uri.rfind("file://", 0) == 0) {
    for (char c : uri.substr(7)) FUZZ_CHECK(uriSafe(c), "a file URI is percent-encoded");
    return 0;
  }
  FUZZ_CHECK(uri == "http://" + typed, "anything else gets http:// in front");
  return 0;
}
