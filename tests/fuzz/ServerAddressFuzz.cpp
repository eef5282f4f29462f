// Fuzzes the reading of the mail server text ("host", "host:port", "[IPv6]", "[IPv6]:port"). Real:
// the parser. Input: the server text.
//
// Invariants: it fails only with the runtime's error; a port is from 1 to 65535; the host is a part
// of the text; the standard port 25 is used when the text names none; writing host and port back in
// the same form reads the same again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "mail/ServerAddress.h"
#include "platform/basic/RuntimeError.h"

using velmora::mail::ServerAddress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ServerAddress a;
  try {
    a = ServerAddress::parse(text);
  } catch (const velmora::basic::RuntimeError&) {
    return 0;
  }
  FUZZ_CHECK(a.port >= 1 && a.port <= 65535, "the port is in range");
  FUZZ_CHECK(text.find(a.host) != std::string_view::npos, "the host is a part of the text");
  const bool bracketed = !text.empty() && text.front() == '[';
  const bool namesPort = bracketed ? text.find("]:") != std::string_view::npos
                                   : std::count(text.begin(), text.end(), ':') == 1;
  if (!namesPort) FUZZ_CHECK(a.port == 25, "no port named: the standard one");

  const std::string port = std::to_string(a.port);
  std::string again;
  if (bracketed)
    again = "[" + a.host + "]:" + port;
  else if (a.host.find(':') != std::string::npos)
    again = a.host;  // a bare IPv6 address cannot carry a port
  else
    again = a.host + ":" + port;
  try {
    const ServerAddress b = ServerAddress::parse(again);
    FUZZ_CHECK(b.host == a.host, "the host reads the same again");
    if (again != a.host) FUZZ_CHECK(b.port == a.port, "the port reads the same again");
  } catch (const velmora::basic::RuntimeError&) {
    FUZZ_CHECK(false, "host and port written back read again");
  }
  return 0;
}
