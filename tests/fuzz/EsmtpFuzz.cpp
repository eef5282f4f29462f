// Fuzzes the readers of a server's offers and AUTH challenges with the bytes a server may send.
// Real: the reply reader, the EHLO offers reader, the challenge reader and base64. Input: the
// server's byte stream, cut into replies by the reply reader.
//
// Invariants: a mechanism is offered only with AUTH; nothing is offered by a reply other than a
// "250"; a challenge is read only from a one-line "334", and only when its text is canonical
// base64, so that encoding what was read gives back exactly the text sent; any text that base64
// reads back the same way encodes again to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "mail/Base64.h"
#include "mail/Esmtp.h"
#include "mail/ReplyReader.h"

using namespace velmora::mail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (auto decoded = base64Decode(bytes))
    FUZZ_CHECK(base64Encode(*decoded) == bytes, "base64 reads only canonical texts");

  ReplyReader reader;
  reader.feed(bytes);
  while (auto reply = reader.take()) {
    const Extensions offered = Extensions::parse(*reply);
    FUZZ_CHECK(offered.auth || !(offered.authPlain || offered.authLogin), "mechanisms come with AUTH");
    if (!reply->hasCode("250"))
      FUZZ_CHECK(!offered.auth && !offered.startTls, "only a 250 offers anything");
    if (auto text = challengeText(*reply)) {
      FUZZ_CHECK(reply->lines.size() == 1 && reply->hasCode("334"), "a challenge is a one-line 334");
      const std::string& line = reply->lines.front();
      FUZZ_CHECK(base64Encode(*text) == (line.size() > 4 ? line.substr(4) : std::string()),
                 "the challenge read is the text sent");
    }
    if (reply->oversized) break;
  }
  return 0;
}
