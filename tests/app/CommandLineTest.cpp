// The command line read by GLib's real option parser; no display is involved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace velmora::app {
namespace {

// The expected outcome of one parse; outputStart and errorStart are prefixes, and an empty one
// also requires that stream to be empty.
struct Case {
  std::vector<std::string> arguments;  // after the program's name
  CommandLine::Next next;
  int exitStatus;
  bool privateSession;
  std::string address;
  std::string outputStart;  // what standard output begins with
  std::string errorStart;   // what standard error begins with
};

TEST(CommandLineTest, ReadsOptionsAndOneAddressAndRefusesTheRest) {
  const auto run = CommandLine::Next::Run;
  const auto exit = CommandLine::Next::Exit;
  // Worth noting in the table: an unknown option after --help still exits 2 with only the error;
  // --private before --help leaves privateSession false; "--" lets a leading dash be an address;
  // two addresses and an empty one are refused.
  const Case cases[] = {
      {{}, run, 0, false, "", "", ""},
      {{"example.org"}, run, 0, false, "example.org", "", ""},
      {{"--private"}, run, 0, true, "", "", ""},
      {{"--private", "http://127.0.0.1:8080/a b?x=1"}, run, 0, true, "http://127.0.0.1:8080/a b?x=1", "", ""},
      {{"example.org", "--private"}, run, 0, true, "example.org", "", ""},
      {{"--", "-looks-like-an-option"}, run, 0, false, "-looks-like-an-option", "", ""},
      {{"m\xc3\xbcnchen.example"}, run, 0, false, "m\xc3\xbcnchen.example", "", ""},
      {{"-h"}, exit, 0, false, "", "Usage:\n  velmora [OPTION", ""},
      {{"--help", "--bogus-after-help"}, exit, 2, false, "", "", "velmora: Unknown option --bogus-after-help\n"},
      {{"--private", "--help"}, exit, 0, false, "", "Usage:\n  velmora [OPTION", ""},
      {{"--version"}, exit, 0, false, "", "Velmora 1.4\n", ""},
      {{"--bogus"}, exit, 2, false, "", "", "velmora: Unknown option --bogus\nTry \"velmora --help\""},
      {{"-x", "example.org"}, exit, 2, false, "", "", "velmora: Unknown option -x\n"},
      {{"one.example", "two.example"}, exit, 2, false, "", "", "velmora: only one address"},
      {{""}, exit, 2, false, "", "", "velmora: the address is empty\n"},
  };
  for (const auto& c : cases) {
    // The program's name goes first, as the parser takes the first argument to be the program.
    std::vector<std::string> arguments{"/usr/local/bin/velmora"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string line;
    // The brackets show empty arguments and those containing blanks in the trace.
    for (const auto& a : c.arguments) line += " [" + a + "]";
    SCOPED_TRACE("velmora" + line);
    const CommandLine parsed = CommandLine::parse(arguments);
    EXPECT_EQ(parsed.next, c.next);
    EXPECT_EQ(parsed.exitStatus, c.exitStatus);
    EXPECT_EQ(parsed.privateSession, c.privateSession);
    EXPECT_EQ(parsed.address, c.address);
    // Only the start of each stream is compared; substr stops at the end of a shorter stream.
    EXPECT_EQ(parsed.standardOutput.substr(0, c.outputStart.size()), c.outputStart);
    EXPECT_EQ(parsed.standardError.substr(0, c.errorStart.size()), c.errorStart);
    // A prefix check passes trivially for an empty expectation, so these make an empty expectation
    // mean an empty stream.
    EXPECT_EQ(parsed.standardOutput.empty(), c.outputStart.empty());
    EXPECT_EQ(parsed.standardError.empty(), c.errorStart.empty());
  }
}

TEST(CommandLineTest, TheUsageNamesEveryOption) {
  // The first argument is the program's name here too.
  const std::string usage = CommandLine::parse({"velmora", "--help"}).standardOutput;
  for (const char* option : {"[ADDRESS]", "-h, --help", "--version", "--private"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace velmora::app
