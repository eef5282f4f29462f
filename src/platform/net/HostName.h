#pragma once

#include <string>
#include <string_view>

namespace velmora::net {

// This machine's fully qualified name when it has one that is a usable domain name (letters,
// digits, hyphens and at least one dot), else nothing. Read from the system without a lookup in
// the name service, so it never waits on the network.
std::string qualifiedHostName();

// Whether the text is a domain name that may stand on the right of a Message-ID: labels of
// letters, digits and hyphens, separated by single dots, two labels at least.
bool isDomainName(std::string_view text);

}  // namespace velmora::net
