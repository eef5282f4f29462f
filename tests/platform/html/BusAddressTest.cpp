// The socket files named by a D-Bus address: pure text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/BusAddress.h"

namespace velmora::html {
namespace {

// Each row pairs an address with the files expected from socketFilesOf, in the order of their
// entries. Abstract sockets, other transports, near-miss kinds, empty paths and broken percent
// escapes yield none.
TEST(BusAddress, NamesTheFileOfEachUnixPathEntryAndNoneOfOtherKinds) {
  struct Row {
    const char* address;
    std::vector<std::string> files;
  };
  // Escapes decode with lower-case hex too: "%20", "%2c" and "%3b" become a space, a comma and a
  // semicolon.
  const Row rows[] = {
      {"unix:path=/home/jo/.cache/at-spi/bus_0,guid=0123abcd", {"/home/jo/.cache/at-spi/bus_0"}},
      {"unix:guid=0123abcd,path=/run/user/1000/at-spi/bus", {"/run/user/1000/at-spi/bus"}},
      {"unix:path=/tmp/a%20b%2cc%3bd", {"/tmp/a b,c;d"}},
      {"unix:path=/tmp/one;tcp:host=127.0.0.1,port=9;unix:path=/tmp/two", {"/tmp/one", "/tmp/two"}},
      {"unix:abstract=/tmp/dbus-x", {}},
      {"tcp:host=localhost,port=4000", {}},
      {"unixx:path=/tmp/x", {}},
      {"unix:path=", {}},
      {"unix:path=/tmp/bad%2", {}},
      {"unix:path=/tmp/bad%zz", {}},
      {"disabled:", {}},
      {"", {}},
      {";;", {}},
  };
  // The address follows a failed comparison, naming the row that failed.
  for (const Row& row : rows) EXPECT_EQ(socketFilesOf(row.address), row.files) << row.address;
}

}  // namespace
}  // namespace velmora::html
