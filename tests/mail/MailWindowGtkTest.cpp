// The mail window's time-out box on the real GTK peers under the test run's X server, with the C
// library in German (decimal comma) as GTK leaves it for a German user, and the digits typed on the
// X server's keyboard through the XTest extension; and the login dialog on GTK, filled in through
// its widgets. Faked: the socket (scripted; nothing is sent).

#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>

#include <utility>
#include <vector>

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

// The widgets of a kind in a shown dialog.
template <typename W>
std::vector<W*> widgetsIn(Gtk::Widget& root) {
  std::vector<W*> found;
  if (auto* w = dynamic_cast<W*>(&root)) found.push_back(w);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root))
    for (Gtk::Widget* child : container->get_children()) {
      auto more = widgetsIn<W>(*child);
      found.insert(found.end(), more.begin(), more.end());
    }
  return found;
}

TEST_F(MailWindowGtk, TheLoginDialogAsksForUserAndPasswordAndOffersToRememberOnlyWithAKeyring) {
  for (const bool keyring : {true, false}) {
    SCOPED_TRACE(keyring ? "with a keyring" : "without one");
    struct Seen {
      std::string user;
      bool passwordHidden = false;
      bool rememberable = false;
      bool answered = false;
    } seen;
    // Answers the dialog from the loop that runs it, once it is on the screen.
    const guint answer = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* seen = static_cast<Seen*>(data);
          // The source stays until the test removes it.
          if (seen->answered) return G_SOURCE_CONTINUE;
          for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
            auto* dialog = dynamic_cast<Gtk::Dialog*>(w);
            if (!dialog || !dialog->get_mapped() || dialog->get_title() != "Velmora Mailplugin - Anmeldung") continue;
            auto entries = widgetsIn<Gtk::Entry>(*dialog);
            auto boxes = widgetsIn<Gtk::CheckButton>(*dialog);
            if (entries.size() != 2 || boxes.size() != 1) return G_SOURCE_CONTINUE;
            // The password box is the one that hides what is typed.
            if (!entries[0]->get_visibility()) std::swap(entries[0], entries[1]);
            seen->user = entries[0]->get_text();
            seen->passwordHidden = !entries[1]->get_visibility();
            seen->rememberable = boxes[0]->get_sensitive();
            entries[1]->set_text("geheim");
            boxes[0]->set_active(true);
            seen->answered = true;
            dialog->response(Gtk::RESPONSE_OK);
            return G_SOURCE_CONTINUE;
          }
          return G_SOURCE_CONTINUE;
        },
        &seen);
    const auto got = app.AskLogin({"Velmora Mailplugin - Anmeldung", "Anmeldung bei mx:587", "jo@example.org", keyring});
    g_source_remove(answer);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(seen.user, "jo@example.org");
    EXPECT_TRUE(seen.passwordHidden);
    EXPECT_EQ(seen.rememberable, keyring);
    EXPECT_EQ(got->user, "jo@example.org");
    EXPECT_EQ(got->password, "geheim");
    // A box that cannot be ticked by the user does not count when ticked otherwise.
    EXPECT_EQ(got->remember, keyring);
  }
}

}  // namespace
}  // namespace velmora::mail
