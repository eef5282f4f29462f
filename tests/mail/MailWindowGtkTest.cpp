// The mail window's time-out box on the real GTK peers under the test run's X server, with the C
// library in German (decimal comma) as GTK leaves it for a German user, and the digits typed on the
// X server's keyboard through the XTest extension. Faked: the socket (scripted; nothing is sent).

#include <gtkmm/entry.h>

#include "mail/mailfenster.h"
#include "platform/forms/FormInstance.h"
#include "platform/gtk/GtkFormTest.h"
#include "platform/net/ScriptedTcpSocket.h"
#include "support/CommaDecimalLocale.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"

// Last: Xlib's macros (None, True, ...) would clash with names in the headers above.
#include <X11/keysym.h>

namespace velmora::mail {
namespace {

class MailWindowGtk : public testing::GtkFormTest {
 protected:
  MailWindowGtk() {
    services.makeTcpSocket = [this](forms::Form&, const std::string& name) {
      return std::make_unique<net::ScriptedTcpSocket>(app, name);
    };
  }
  ~MailWindowGtk() override {
    mail.unload();
    settle();
  }

  // The mail window uses neither the registry nor the shell.
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell;
  Services services{registry, shell};
  forms::FormInstance<mailfenster> mail{app, [this] { return std::make_unique<mailfenster>(app, services); }};
};

TEST_F(MailWindowGtk, TheTimeOutTypedWithAPeriodCountsItsDecimalsUnderAGermanLocale) {
  testing::CommaDecimalLocale german;
  ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is missing: run scripts/install-deps";
  mail->Show();
  auto& window = static_cast<gtk::FormWindow&>(*mail->peer());
  auto* box = dynamic_cast<Gtk::Entry*>(window.widgetOf(mail->Text8));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(waitUntil([&] { return window.window().get_mapped(); }, "the mail window on the screen"));
  window.window().present();
  ASSERT_TRUE(waitUntil([&] { return window.window().has_toplevel_focus(); }, "the keyboard on the mail window"));
  box->grab_focus();

  const struct {
    const char* typed;
    int seconds;
  } cases[] = {{"3.5", 4}, {"0.6", 1}, {"2.5", 2}, {"12,5", 12}};
  for (const auto& c : cases) {
    box->select_region(0, -1);
    tapKey(XK_BackSpace);
    typeText(c.typed);
    EXPECT_TRUE(waitUntil([&] { return mail->Text8.Text() == c.typed; }, std::string("the box showing ") + c.typed));
    EXPECT_EQ(mail->TimeoutSeconds, c.seconds) << c.typed;
  }
}

}  // namespace
}  // namespace velmora::mail
