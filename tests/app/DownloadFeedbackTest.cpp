// What the user sees of a download in the main window: the real windows and forms runtime with the
// manual loop; the HTML view is the scripted one, which plays a download's reports as the real view
// sends them, and message boxes are recorded.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/DownloadFeedback.h"
#include "app/VelmoraApp.h"
#include "mainwindow/MainWindowFixture.h"
#include "support/Harness.h"

namespace velmora::app {
namespace {

class DownloadFeedbackTest : public testing::MainWindowFixture {
 protected:
  // A page is shown and its caption is up.
  void showPage() {
    view().titles["http://127.0.0.1/seite"] = "Seite";
    main().Text1.userEdited("127.0.0.1/seite");
    main().keyPressed(forms::Key::Enter);
    for (int i = 0; i < 5; ++i) tick();
    ASSERT_EQ(main().Caption(), "Velmora  -  Seite");
  }
};

TEST_F(DownloadFeedbackTest, TheCaptionShowsProgressThenThePageAndAMessageSaysWhereTheFileWent) {
  ASSERT_NO_FATAL_FAILURE(showPage());
  const auto counts = std::make_tuple(main().loadCount.value(), main().backCount.value(), main().forwardCount.value());
  std::vector<std::string> captions;
  main().WebBrowser1->onDownload = [&, inner = main().WebBrowser1->onDownload](const html::DownloadReport& r) {
    inner(r);
    captions.push_back(main().Caption());
  };

  view().playDownload("bericht.pdf", 2000, 2, "/home/u/Downloads");
  h.loop.runPosted();
  EXPECT_EQ(captions, (std::vector<std::string>{"Velmora  -  Herunterladen: bericht.pdf  0 %",
                                                "Velmora  -  Herunterladen: bericht.pdf  50 %",
                                                "Velmora  -  Herunterladen: bericht.pdf  100 %",
                                                "Velmora  -  Seite"}));
  EXPECT_EQ(h.messageBoxes, std::vector<std::string>{"Velmora|Download gespeichert:\n/home/u/Downloads/bericht.pdf"});
  EXPECT_EQ(counts, std::make_tuple(main().loadCount.value(), main().backCount.value(), main().forwardCount.value()));
  EXPECT_TRUE(main().WebBrowser1->Visible());
}

TEST_F(DownloadFeedbackTest, AFailureIsReportedWithItsReasonAndACaptionWrittenSinceStays) {
  ASSERT_NO_FATAL_FAILURE(showPage());
  view().playDownload("daten.bin", 0, 1, "/home/u/Downloads", "the transfer broke off");
  h.loop.runPosted();
  EXPECT_EQ(main().Caption(), "Velmora  -  Seite");
  EXPECT_EQ(h.messageBoxes, std::vector<std::string>{"Velmora|Download fehlgeschlagen: daten.bin\nthe transfer broke off"});

  // While a page loads, its caption is the window's; the download's end leaves it alone.
  view().deliverAutomatically = false;
  view().playDownload("zwei.bin", 4096, 1, "/home/u/Downloads");
  main().Text1.userEdited("127.0.0.1/weiter");
  main().keyPressed(forms::Key::Enter);
  tick();
  h.loop.runPosted();
  EXPECT_EQ(main().Caption(), "Loading Site...");
}

// Ending the program while downloads run asks first; without downloads the close sequence runs as
// designed, with no question. Each case has windows of its own: the program ends only once.
TEST(EndWithDownloads, EachWayOfEndingAsksWhileDownloadsRunAndOnlyYesEnds) {
  struct Way {
    const char* name;
    void (*end)(mainwindow::Velmora&);
    bool delayed;  // the close button's sequence: the sound, then 15 ticks
  };
  const Way ways[] = {
      {"close button", [](mainwindow::Velmora& w) { testing::clickOn(w.Picture13); }, true},
      {"Ctrl+Q", [](mainwindow::Velmora& w) { w.keyPressed(forms::keyFor('Q'), forms::shift::kCtrl); }, true},
      {"close box", [](mainwindow::Velmora& w) { w.closeBoxPressed(); }, false},
  };
  struct Case {
    int downloads;
    int answer;  // 0 "Ja", 1 "Nein"
    bool asked, ends;
  };
  const Case cases[] = {{0, 1, false, true}, {1, 1, true, false}, {2, 1, true, false}, {2, 0, true, true}};
  for (const Way& way : ways) {
    for (const Case& c : cases) {
      const std::string where = std::string(way.name) + ", " + std::to_string(c.downloads) + " downloads";
      testing::Harness h;
      VelmoraApp windows(h.app, h.services);
      std::vector<std::string> questions;
      h.app.setChoiceHandler([&](const std::string& text, const std::vector<std::string>& answers, int d) {
        questions.push_back(text);
        EXPECT_EQ(answers, (std::vector<std::string>{"Ja", "Nein"}));
        EXPECT_EQ(d, 1) << "\"Nein\" is the default";
        return c.answer;
      });
      windows.velmora->setVisible(true);
      mainwindow::Velmora& main = *windows.velmora;
      for (int i = 1; i <= c.downloads; ++i) {
        html::DownloadReport report;
        report.id = static_cast<std::uint64_t>(i);
        report.name = "datei" + std::to_string(i);
        main.WebBrowser1->onDownload(report);
      }
      way.end(main);
      EXPECT_EQ(questions, c.asked ? std::vector<std::string>{VelmoraApp::endWithDownloadsQuestion(c.downloads)}
                                   : std::vector<std::string>{})
          << where;
      if (h.endCalls == 0) {
        EXPECT_EQ(main.Timer2.running(), c.ends && way.delayed) << where;
        EXPECT_TRUE(main.Picture13.Visible()) << where;
      }
      h.loop.advance(150);
      EXPECT_EQ(h.endCalls, c.ends ? 1 : 0) << where;
    }
  }
}

TEST(DownloadFeedbackTexts, TheQuestionCountsTheDownloads) {
  EXPECT_EQ(VelmoraApp::endWithDownloadsQuestion(1), "1 Download läuft noch. Trotzdem beenden?\nDer Download wird abgebrochen.");
  EXPECT_EQ(VelmoraApp::endWithDownloadsQuestion(3),
            "3 Downloads laufen noch. Trotzdem beenden?\nDie Downloads werden abgebrochen.");
}

TEST(DownloadFeedbackTexts, ProgressWithoutAKnownSizeCountsKilobytes) {
  html::DownloadReport report;
  report.name = "strom.bin";
  report.receivedBytes = 3 * 1024 * 1024;
  EXPECT_EQ(DownloadFeedback::progressText(report), "Herunterladen: strom.bin  3072 kB");
  report.state = html::DownloadReport::State::Failed;
  report.name.clear();
  report.reason = "cannot write into /x";
  EXPECT_EQ(DownloadFeedback::endMessage(report), "Download fehlgeschlagen\ncannot write into /x");
}

}  // namespace
}  // namespace velmora::app
