// What the program adds to the main window (its answers to a page's links, questions and downloads)
// is made with the window and ends with it. Real: the forms runtime, the window code and its
// helpers. Faked: the HTML view (scripted), the desktop's programs (a recording shell), the message
// boxes (answered by the test).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/MainWindowFixture.h"

namespace velmora::app {
namespace {

using Call = shell::RecordingShell::Call;

class MainWindowTest : public testing::MainWindowFixture {
 protected:
  MainWindowTest() {
    h.shell.programs["magnet"] = "Transmission";
    h.app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>&, int) {
      questions.push_back(text);
      if (whileAsking) std::exchange(whileAsking, {})();
      return answer;
    });
  }

  std::vector<std::string> questions;
  std::function<void()> whileAsking;
  int answer = 0;
};

// The main window is unloaded and made afresh while the user is asked about a page's link. The old
// window's helper still holds the question and acts on the answer; the new window answers its own
// view with helpers of its own.
TEST_F(MainWindowTest, AWindowUnloadedDuringAQuestionKeepsItsHelpersUntilTheAnswerAndANewOneHasItsOwn) {
  const std::string first = "magnet:?xt=urn:btih:0001";
  const std::string second = "magnet:?xt=urn:btih:0002";
  whileAsking = [this] {
    main().Unload();
    main();
  };
  view().followLinkForOtherProgram(first);
  h.loop.runPosted();
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"openUri", {first}}}));

  view().followLinkForOtherProgram(second);
  h.loop.runPosted();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"openUri", {first}}, {"openUri", {second}}}));

  view().playDownload("neu.bin", 2000, 2, "/home/u/Downloads");
  h.loop.runPosted();
  EXPECT_EQ(h.messageBoxes, std::vector<std::string>{"Velmora|Download gespeichert:\n/home/u/Downloads/neu.bin"});
}

}  // namespace
}  // namespace velmora::app
