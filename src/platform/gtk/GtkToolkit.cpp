#include "platform/gtk/GtkToolkit.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/messagedialog.h>

#include "platform/gtk/DeleteLater.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/LoginDialog.h"

namespace velmora::gtk {

namespace {

Gdk::Rectangle screenArea() {
  Gdk::Rectangle area(0, 0, 0, 0);
  auto display = Gdk::Display::get_default();
  if (!display) return area;
  auto monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_geometry(area);
  return area;
}

// The window the user is working in, to keep a message box above it.
Gtk::Window* activeWindow() {
  Gtk::Window* visible = nullptr;
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (!w->get_visible() || w->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP) continue;
    if (w->is_active()) return w;
    if (!visible && w->get_window_type() == Gtk::WINDOW_TOPLEVEL) visible = w;
  }
  return visible;
}

// The answer's label with its first letter as the key that gives it with Alt ("_Ja", "_Nein").
Glib::ustring withMnemonic(const std::string& answer) {
  Glib::ustring label;
  for (gunichar c : Glib::ustring(answer)) {
    if (c == '_') label += '_';  // a literal underscore
    label += c;
  }
  return label.empty() ? label : "_" + label;
}

}  // namespace

GtkToolkit::GtkToolkit(PictureCache::Loader loader) : pictures_(std::move(loader)) {}

GtkToolkit::~GtkToolkit() = default;

std::unique_ptr<forms::FormPeer> GtkToolkit::createFormPeer(forms::Form& form) {
  return std::make_unique<FormWindow>(form, pictures_);
}

void GtkToolkit::messageBox(const std::string& title, const std::string& text) {
  Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK, true);
  dialog.set_title(title);
  if (Gtk::Window* parent = activeWindow()) dialog.set_transient_for(*parent);
  dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  dialog.run();
}

namespace {

// A question box with one button per answer, each answer's response its index, so that every answer
// a GTK dialog can give back that is not one of them (the box closed, Esc) is negative. The default
// answer also has the focus: otherwise the first button would, and Enter would give it.
std::unique_ptr<Gtk::MessageDialog> questionBox(const std::string& title, const std::string& text,
                                                const std::vector<std::string>& answers, int defaultAnswer, bool modal) {
  auto dialog = std::make_unique<Gtk::MessageDialog>(text, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, modal);
  dialog->set_title(title);
  for (std::size_t i = 0; i < answers.size(); ++i) dialog->add_button(withMnemonic(answers[i]), static_cast<int>(i));
  dialog->set_default_response(defaultAnswer);
  if (Gtk::Widget* button = dialog->get_widget_for_response(defaultAnswer)) button->grab_focus();
  if (Gtk::Window* parent = activeWindow()) dialog->set_transient_for(*parent);
  dialog->set_position(dialog->get_transient_for() ? Gtk::WIN_POS_CENTER_ON_PARENT : Gtk::WIN_POS_CENTER);
  return dialog;
}

int answerOf(int response, const std::vector<std::string>& answers, int defaultAnswer) {
  return response >= 0 && response < static_cast<int>(answers.size()) ? response : defaultAnswer;
}

// The box of a question that holds nothing up. It is deleted from the loop, since the answer's
// handler, which runs inside the box's own signal, may end it.
class GtkOpenBox : public forms::OpenBox {
 public:
  explicit GtkOpenBox(std::unique_ptr<Gtk::MessageDialog> dialog) : dialog_(std::move(dialog)) {}
  ~GtkOpenBox() override {
    response_.disconnect();
    deleteLater(std::move(dialog_));
  }
  std::unique_ptr<Gtk::MessageDialog> dialog_;
  sigc::connection response_;
};

}  // namespace

int GtkToolkit::choiceBox(const std::string& title, const std::string& text, const std::vector<std::string>& answers,
                          int defaultAnswer) {
  const auto dialog = questionBox(title, text, answers, defaultAnswer, true);
  return answerOf(dialog->run(), answers, defaultAnswer);
}

std::unique_ptr<forms::OpenBox> GtkToolkit::showChoice(const std::string& title, const std::string& text,
                                                       const std::vector<std::string>& answers, int defaultAnswer,
                                                       const std::function<void(int)>& answered) {
  auto box = std::make_unique<GtkOpenBox>(questionBox(title, text, answers, defaultAnswer, false));
  GtkOpenBox* self = box.get();
  box->response_ = box->dialog_->signal_response().connect([self, answered, answers, defaultAnswer](int response) {
    // One answer only: the box goes at once. The handler may end the box and this slot with it, so
    // what it needs is taken out first.
    const std::function<void(int)> give = answered;
    const int given = answerOf(response, answers, defaultAnswer);
    self->response_.disconnect();
    self->dialog_->hide();
    give(given);
  });
  box->dialog_->show();
  return box;
}

std::optional<forms::LoginAnswer> GtkToolkit::askLogin(const forms::LoginQuestion& question) {
  return runLoginDialog(question, activeWindow());
}

int GtkToolkit::screenWidthPixels() { return screenArea().get_width(); }
int GtkToolkit::screenHeightPixels() { return screenArea().get_height(); }

}  // namespace velmora::gtk
