// What the user sees of a download in the main window: the real windows and forms runtime with the
// manual loop; the HTML view is the scripted one, which plays a download's reports as the real view
// sends them, and message boxes are recorded.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/DownloadFeedback.h"
#include "mainwindow/MainWindowFixture.h"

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
