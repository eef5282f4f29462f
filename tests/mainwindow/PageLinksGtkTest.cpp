// A page's links for the mail window and for other programs, through the whole program: the main
// window and the mail window on the real GTK peers, the real WebKitGTK view with pages from
// 127.0.0.1, clicks through the X server, and the real desktop shell on GIO. The desktop's programs
// are this test's own: a desktop entry in the test run's XDG data folder, made the default handler
// of its scheme in the run's XDG config folder, whose command writes its argument to a file. The
// test answers the message boxes; the sound player, the registry and the mail window's socket (which
// sends nothing here) are faked.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/MainWindowOnWebKit.h"
#include "platform/net/ScriptedTcpSocket.h"
#include "platform/shell/gio/DesktopShell.h"
#include "support/XInput.h"

namespace velmora::mainwindow {
namespace {

namespace fs = std::filesystem;

// The test run's own desktop: one program for the "x-velmora-test" scheme. GLib reads the folders
// when it first looks for a program, which is after this, as each test runs in a process of its own.
struct TestDesktop {
  TestDesktop() {
    const fs::path data = ::getenv("XDG_DATA_HOME");
    const fs::path config = ::getenv("XDG_CONFIG_HOME");
    received = data / "received-address";
    const fs::path program = data / "velmora-test-program";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << ".part'\nmv '"
                           << received.string() << ".part' '" << received.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / "velmora-test-program.desktop")
        << "[Desktop Entry]\nType=Application\nName=Velmora Testprogramm\nExec=" << program.string()
        << " %u\nMimeType=x-scheme-handler/x-velmora-test;\nNoDisplay=true\n";
    fs::create_directories(config);
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/x-velmora-test=velmora-test-program.desktop\n";
  }
  fs::path received;
};

std::string linkPage(const std::string& href) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Verweise</title></head><body><a href=\"" + href +
         "\" style=\"position:fixed;inset:0;display:block\">Verweis</a></body></html>";
}

shell::DesktopShell desktopShell;

class PageLinksGtk : public MainWindowOnWebKit {
 protected:
  PageLinksGtk() : MainWindowOnWebKit(20, &desktopShell) {
    app.setMessageBoxHandler([this](const std::string&, const std::string& text) { boxes.push_back(text); });
    app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>&, int defaultAnswer) {
      questions.push_back(text);
      EXPECT_EQ(defaultAnswer, 1);
      return answer;
    });
    services.makeTcpSocket = [this](forms::Form&, const std::string& name) {
      return std::make_unique<net::ScriptedTcpSocket>(app, name);
    };
    windows.velmora->setVisible(true);
  }

  // Opens a page whose one link fills the view, and clicks it through the X server.
  void clickTheLinkOf(const std::string& href) {
    server.addPage("/links", linkPage(href));
    w().Text1.userEdited(server.url("/links"));
    w().keyPressed(forms::Key::Enter);
    ASSERT_TRUE(waitUntil("the page", [&] { return w().Caption() == "Velmora  -  Verweise" && !w().WebBrowser1->Busy(); }));
    testing::xClickMiddleOf(w().WebBrowser1->nativeWidget());
  }

  // The page stays as it was: shown, with its address and caption, and no other load.
  void expectThePageStays() {
    EXPECT_TRUE(w().WebBrowser1->Visible());
    EXPECT_EQ(w().WebBrowser1->LocationURL(), server.url("/links"));
    EXPECT_EQ(w().Caption(), "Velmora  -  Verweise");
    EXPECT_EQ(w().loadCount, 1);
    EXPECT_EQ(server.hits("/links"), 1);
  }

  TestDesktop desktop;
  std::vector<std::string> boxes;
  std::vector<std::string> questions;
  int answer = 1;
};

struct MailRow {
  const char* what;
  const char* href;
  const char* recipient;
  const char* subject;
  const char* body;
};

class PageMailLinkGtk : public PageLinksGtk, public ::testing::WithParamInterface<MailRow> {};

TEST_P(PageMailLinkGtk, OpensTheMailWindowFilledAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(clickTheLinkOf(GetParam().href));
  ASSERT_TRUE(waitUntil("the mail window", [&] { return windows.mailWindow.exists() && windows.mailWindow->Visible(); }));
  mail::mailfenster& m = *windows.mailWindow;
  EXPECT_EQ(m.Text4.Text(), "");
  EXPECT_EQ(m.Text5.Text(), GetParam().recipient);
  EXPECT_EQ(m.Text6.Text(), GetParam().subject);
  EXPECT_EQ(m.Text7.Text(), GetParam().body);
  EXPECT_TRUE(m.fromPageLink);
  expectThePageStays();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(questions, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Links, PageMailLinkGtk,
    ::testing::Values(
        MailRow{"NonAscii", "mailto:j%C3%BCrgen@example.org?subject=Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln&body=%C3%84rger%3F%0D%0AKein%20%E2%82%AC",
                "jürgen@example.org", "Grüße aus Köln", "Ärger?\r\nKein €"},
        MailRow{"HeaderAttempts",
                "mailto:a@example.org?subject=Hallo%0D%0ABcc:%20evil@example.org&body=Text%0D%0A%0D%0ABcc:%20evil@example.org%0A.",
                "a@example.org", "Hallo  Bcc: evil@example.org", "Text\r\n\r\nBcc: evil@example.org\r\n."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PageLinksGtk, AnotherProgramsLinkGoesToTheDesktopsProgramOnlyAfterYes) {
  const std::string link = "x-velmora-test:open?id=%C3%A4&x=1";
  answer = 0;
  ASSERT_NO_FATAL_FAILURE(clickTheLinkOf(link));
  ASSERT_TRUE(waitUntil("the program's file", [&] { return fs::exists(desktop.received); }));
  EXPECT_EQ(questions, std::vector<std::string>{"Die Seite möchte diesen Link an ein anderes Programm geben:\n" + link +
                                                "\n\nMit „Velmora Testprogramm“ öffnen?"});
  std::ostringstream got;
  got << std::ifstream(desktop.received).rdbuf();
  EXPECT_EQ(got.str(), link);
  expectThePageStays();
}

TEST_F(PageLinksGtk, NoKeepsTheLinkFromTheDesktop) {
  ASSERT_NO_FATAL_FAILURE(clickTheLinkOf("x-velmora-test:open"));
  ASSERT_TRUE(waitUntil("the question", [&] { return !questions.empty(); }));
  // A load after the answer shows that nothing else was started meanwhile from the view.
  server.addPage("/after", "<html><head><title>Danach</title></head></html>");
  w().Text1.userEdited(server.url("/after"));
  w().Command1.userPushed();  // the page has the focus, so the go button is pressed itself
  ASSERT_TRUE(waitUntil("the next page", [&] { return w().Caption() == "Velmora  -  Danach" && !w().WebBrowser1->Busy(); }));
  EXPECT_FALSE(fs::exists(desktop.received));
  EXPECT_EQ(questions.size(), 1u);
}

TEST_F(PageLinksGtk, ASchemeWithoutAProgramIsSaidAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(clickTheLinkOf("x-velmora-none:abc"));
  ASSERT_TRUE(waitUntil("the message", [&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes, std::vector<std::string>{"Für Links der Art „x-velmora-none:“ ist kein Programm eingerichtet:\n"
                                            "x-velmora-none:abc"});
  EXPECT_EQ(questions, std::vector<std::string>{});
  expectThePageStays();
}

}  // namespace
}  // namespace velmora::mainwindow
