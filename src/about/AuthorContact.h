#pragma once

namespace velmora::about {

// The author's addresses, fixed when the program is built. The mail domain is a reserved one, so
// that a message written through the link cannot reach a stranger.
inline constexpr const char* kAuthorEmail = "orvanek@velmora.invalid";
inline constexpr const char* kAuthorIcqNumber = "31415926";

}  // namespace velmora::about
