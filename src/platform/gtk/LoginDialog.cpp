/*
 * Builds and runs the modal login dialog, then returns what was typed. One CSS provider is loaded
 * from kStyle, the dialog gets the velmora-login class, and the provider is then attached to the
 * dialog, to each widget and to each button. The password entry gets the focus before run blocks.
 * When run returns, the entries and the remember box are read; no answer comes back unless the
 * response is OK.
 */
#include "platform/gtk/LoginDialog.h"

#include <initializer_list>

#include <gtkmm/checkbutton.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

namespace velmora::gtk {

namespace {

// Every rule sits under the velmora-login class, and only this dialog gets that class, so the
// rules reach only its widgets.
constexpr const char* kStyle = R"(
  .velmora-login, .velmora-login .dialog-action-area { background-color: #000000; }
  .velmora-login label, .velmora-login checkbutton label { color: #00ff00; }
  .velmora-login checkbutton:disabled label { color: #007f00; }
  .velmora-login entry { color: #0000ff; background-color: #000000; border-color: #00ff00; }
  .velmora-login button { font-family: Arial; font-size: 8.25pt; }
)";

// A provider added to a style context styles only that widget, not its children, so each widget to
// be styled is passed here in turn.
void style(Gtk::Widget& widget, const Glib::RefPtr<Gtk::CssProvider>& css) {
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::optional<forms::LoginAnswer> runLoginDialog(const forms::LoginQuestion& question, Gtk::Window* parent) {
  // The second argument makes the dialog modal.
  Gtk::Dialog dialog(question.caption, true);
  if (parent) dialog.set_transient_for(*parent);
  dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  dialog.set_resizable(false);
  dialog.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  dialog.get_style_context()->add_class("velmora-login");
  style(dialog, css);

  Gtk::Grid grid;
  grid.set_row_spacing(6);
  grid.set_column_spacing(8);
  grid.set_border_width(10);
  Gtk::Label text(question.text, Gtk::ALIGN_START);
  // The last argument makes the underscore a mnemonic: Alt with the next letter focuses the entry
  // set by set_mnemonic_widget.
  Gtk::Label userLabel("_Benutzer", Gtk::ALIGN_START, Gtk::ALIGN_CENTER, true);
  Gtk::Entry user;
  user.set_text(question.user);
  user.set_width_chars(32);
  // Enter in either entry gives the default response, which is set to OK below.
  user.set_activates_default(true);
  userLabel.set_mnemonic_widget(user);
  Gtk::Label passwordLabel("_Passwort", Gtk::ALIGN_START, Gtk::ALIGN_CENTER, true);
  Gtk::Entry password;
  // The typed characters are not shown.
  password.set_visibility(false);
  password.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  password.set_activates_default(true);
  passwordLabel.set_mnemonic_widget(password);
  Gtk::CheckButton remember("Passwort im _Schlüsselbund merken", true);
  remember.set_sensitive(question.canRemember);
  if (!question.canRemember) remember.set_tooltip_text("Kein Schlüsselbund verfügbar: das Passwort gilt nur bis zum Ende");
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&text, &userLabel, &user, &passwordLabel, &password,
                                                            &remember})
    style(*w, css);
  grid.attach(text, 0, 0, 2, 1);
  grid.attach(userLabel, 0, 1, 1, 1);
  grid.attach(user, 1, 1, 1, 1);
  grid.attach(passwordLabel, 0, 2, 1, 1);
  grid.attach(password, 1, 2, 1, 1);
  grid.attach(remember, 1, 3, 1, 1);
  dialog.get_content_area()->pack_start(grid);
  // add_button returns the button it made, so each button is styled as it is added.
  style(*dialog.add_button("_Abbrechen", Gtk::RESPONSE_CANCEL), css);
  style(*dialog.add_button("_Anmelden", Gtk::RESPONSE_OK), css);
  dialog.set_default_response(Gtk::RESPONSE_OK);
  // The dialog and its widgets are locals, so they stay alive until run returns and the answer has
  // been read.
  dialog.show_all();
  // The user name is usually right; the password is what is typed.
  password.grab_focus();

  // run blocks until a response arrives; Abbrechen, Esc or the close box all give something other
  // than OK.
  const int response = dialog.run();
  if (response != Gtk::RESPONSE_OK) return std::nullopt;
  // Remember is reported only when a keyring can take the password, whatever the box's state.
  return forms::LoginAnswer{user.get_text(), password.get_text(), remember.get_active() && question.canRemember};
}

}  // namespace velmora::gtk
