// The form's window and what belongs to the whole screen: close box, border styles, caption, mouse
// pointer, message boxes, the screen's size, widget fonts and colours, and unloading a form from
// inside its own widget's signal. Real: X server, GTK, peers, forms runtime. Made up: the test form.

#include <X11/keysym.h>
#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/settings.h>

#include "GtkFormTest.h"
#include "platform/gtk/ServerTime.h"
#include "support/XInput.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"

namespace velmora::testing {
namespace {

using namespace forms;

class WindowTest : public GtkFormTest {};

// With unloadOnClose false, a close request only reaches the form, which counts it. The window
// stays shown and the peer stays attached. With it true, the same request unloads the form and
// drops its peer.
TEST_F(WindowTest, TheCloseBoxAsksTheFormAndGtkLeavesTheWindowAlone) {
  showForm(100, 100, 200, 100);
  Gtk::Window& window = peer().window();
  window.close();
  ASSERT_TRUE(waitUntil([&] { return form->closeBoxPresses == 1; }, "the close box to reach the form"));
  // Lets any pending hide or destroy run before the window's visibility is checked.
  settle();
  EXPECT_TRUE(window.get_visible());
  EXPECT_NE(form->peer(), nullptr);

  form->unloadOnClose = true;
  peer().window().close();
  ASSERT_TRUE(waitUntil([&] { return form->peer() == nullptr; }, "the form to unload"));
  EXPECT_EQ(form->closeBoxPresses, 2);
}

TEST_F(WindowTest, BorderStylesSetDecorationAndResizing) {
  struct Case {
    BorderStyle style;
    bool decorated, resizable;
    Gdk::WindowTypeHint hint;
  } cases[] = {
      {BorderStyle::None, false, false, Gdk::WINDOW_TYPE_HINT_NORMAL},
      {BorderStyle::Sizable, true, true, Gdk::WINDOW_TYPE_HINT_NORMAL},
      {BorderStyle::FixedDialog, true, false, Gdk::WINDOW_TYPE_HINT_DIALOG},
      {BorderStyle::FixedToolWindow, true, false, Gdk::WINDOW_TYPE_HINT_UTILITY},
  };
  for (const auto& c : cases) {
    // Each style gets a fresh form. Decoration, resizing and type hint are checked after Load and
    // before Show, so they are set before the window is first mapped.
    TestForm f(app, "Styled");
    f.setBorderStyle(c.style);
    f.setCaption("Site information");
    f.setClientSize(5535, 3870);
    f.Load();
    auto& w = dynamic_cast<gtk::FormWindow&>(*f.peer()).window();
    EXPECT_EQ(w.get_decorated(), c.decorated) << static_cast<int>(c.style);
    EXPECT_EQ(w.get_resizable(), c.resizable) << static_cast<int>(c.style);
    EXPECT_EQ(w.get_type_hint(), c.hint) << static_cast<int>(c.style);
    EXPECT_EQ(w.get_title(), "Site information");
    f.Show();
    ASSERT_TRUE(waitUntil([&] { return w.get_mapped(); }, "the styled window"));
    // The client area is 5535 / 15 = 369 by 3870 / 15 = 258 pixels; waiting allows for the X
    // server applying the size after mapping.
    ASSERT_TRUE(waitUntil([&] { return w.get_window()->get_width() == 369 && w.get_window()->get_height() == 258; },
                          "the client area at 5535 x 3870 twips"));
    // Tears the form down and settles so that the next case starts with no leftover window.
    f.tearDown();
    settle();
  }
}

TEST_F(WindowTest, CaptionAndHourglassFollowTheForm) {
  showForm(100, 100, 200, 100);
  Gtk::Window& window = peer().window();
  form->setCaption("Velmora  -  Page");
  EXPECT_EQ(window.get_title(), "Velmora  -  Page");
  form->setMousePointer(MousePointer::Hourglass);
  // The pointer is set on the GdkWindow; Default clears it back to no cursor.
  EXPECT_TRUE(window.get_window()->get_cursor());
  form->setMousePointer(MousePointer::Default);
  EXPECT_FALSE(window.get_window()->get_cursor());
}

TEST_F(WindowTest, MessageBoxIsModalWithOnlyOkAndTheGivenTitle) {
  showForm(100, 100, 200, 100);
  std::string seenTitle, seenText;
  // hadCancel starts true, and the other flags false, so the test fails if the idle callback never
  // finds a dialog.
  bool hadCancel = true, hadOk = false, wasModal = false;
  // MsgBox blocks in its own loop, and this idle callback runs inside that loop. It reads the
  // visible dialog and answers OK, which ends the call.
  Glib::signal_idle().connect_once([&] {
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
      auto* dialog = dynamic_cast<Gtk::MessageDialog*>(w);
      if (!dialog || !dialog->get_visible()) continue;
      seenTitle = dialog->get_title();
      seenText = dialog->property_text().get_value();
      wasModal = dialog->get_modal();
      hadOk = dialog->get_widget_for_response(Gtk::RESPONSE_OK) != nullptr;
      hadCancel = dialog->get_widget_for_response(Gtk::RESPONSE_CANCEL) != nullptr;
      dialog->response(Gtk::RESPONSE_OK);
    }
  });
  app.MsgBox("Email erfolgreich verschickt");
  EXPECT_EQ(seenTitle, "Velmora");
  EXPECT_EQ(seenText, "Email erfolgreich verschickt");
  EXPECT_TRUE(wasModal);
  EXPECT_TRUE(hadOk);
  EXPECT_FALSE(hadCancel);
}

// A question is answered from the keyboard as users expect: Enter and Esc give the default answer,
// Alt with an answer's first letter gives that answer.
TEST_F(WindowTest, AQuestionGivesTheDefaultOnEnterAndEscAndAnyAnswerByItsLetter) {
  showForm(100, 100, 200, 100);
  struct Case {
    unsigned long keysym;
    std::initializer_list<unsigned long> modifiers;
    int expected;
  };
  // The third argument to Choose makes answer 1 ("Nein") the default. Enter and Escape both give
  // 1, Alt+J gives 0 ("Ja") and Alt+N gives 1.
  const Case cases[] = {{XK_Return, {}, 1}, {XK_Escape, {}, 1}, {XK_j, {XK_Alt_L}, 0}, {XK_n, {XK_Alt_L}, 1}};
  for (const Case& c : cases) {
    std::string seenTitle, seenText;
    // Keys go in once the question has the keyboard; the wait ends with the box.
    sigc::connection poll = Glib::signal_timeout().connect(
        [&] {
          for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
            auto* dialog = dynamic_cast<Gtk::MessageDialog*>(w);
            if (!dialog || !dialog->get_visible() || !dialog->get_mapped()) continue;
            // Without a window manager the box has the keyboard only once it is given it.
            if (!dialog->is_active()) {
              dialog->present(gtk::serverTime(dialog->get_window()->gobj()));
              // Returning true keeps polling every 20 ms until the box is mapped and active.
              // Returning false after the key stops the timer.
              return true;
            }
            seenTitle = dialog->get_title();
            seenText = dialog->property_text().get_value();
            testing::xTapKey(c.keysym, c.modifiers);
            return false;
          }
          return true;
        },
        20);
    EXPECT_EQ(app.Choose("2 Downloads laufen noch. Trotzdem beenden?", {"Ja", "Nein"}, 1), c.expected)
        << "key " << c.keysym;
    // Disconnects the poll in case Choose returned before the poll ended itself, so it cannot fire
    // during the next case.
    poll.disconnect();
    EXPECT_EQ(seenTitle, "Velmora");
    EXPECT_EQ(seenText, "2 Downloads laufen noch. Trotzdem beenden?");
    settle();
  }
}

// The box of a question that holds nothing up is not modal: the window keeps its keyboard while the box
// is open. Its answer comes once, by its key; a box ended from outside goes without one.
TEST_F(WindowTest, AQuestionThatHoldsNothingUpLeavesTheWindowUsableAndGoesWhenEnded) {
  auto& text = form->add<TextBox>("Text1");
  text.Move(150, 150, 2000, 315);
  showForm(100, 100, 300, 100);
  const auto shownBox = []() -> Gtk::MessageDialog* {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
      if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(w); dialog && dialog->get_mapped()) return dialog;
    return nullptr;
  };
  std::vector<int> given;
  // ChooseLater returns at once with a handle to the box; the callback receives the chosen index,
  // and given records every call.
  auto box = app.ChooseLater("Die Seite spiel.example reagiert nicht.", {"Warten", "Beenden"}, 0,
                             [&](int answer) { given.push_back(answer); });
  ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }, "the box on the screen"));
  Gtk::MessageDialog& dialog = *shownBox();
  EXPECT_FALSE(dialog.get_modal());
  EXPECT_EQ(dialog.get_transient_for(), &peer().window());
  EXPECT_EQ(dialog.get_title(), "Velmora");

  // Typing into the text box while the box is open shows that the form window still takes input.
  // given staying empty shows that this typing produced no answer.
  focusWindow();
  text.SetFocus();
  settle();
  typeText("ab");
  ASSERT_TRUE(waitUntil([&] { return text.Text() == "ab"; }, "the text typed into the window beside the box"));
  EXPECT_TRUE(given.empty());

  // With no window manager, the box must be raised with the X server's time before it gets the
  // keyboard.
  dialog.present(gtk::serverTime(dialog.get_window()->gobj()));
  ASSERT_TRUE(waitUntil([&] { return dialog.is_active(); }, "the box with the keyboard"));
  // Alt+B picks "Beenden", index 1.
  testing::xTapKey(XK_b, {XK_Alt_L});
  ASSERT_TRUE(waitUntil([&] { return !given.empty(); }, "the answer"));
  EXPECT_EQ(given, std::vector<int>{1});
  box.reset();  // the handler's usual end of its box, after the answer
  settle();
  EXPECT_EQ(shownBox(), nullptr);

  auto withdrawn = app.ChooseLater("Die Seite spiel.example reagiert nicht.", {"Warten", "Beenden"}, 0,
                                   [&](int answer) { given.push_back(answer); });
  ASSERT_TRUE(waitUntil([&] { return shownBox() != nullptr; }, "the second box on the screen"));
  // Dropping the handle ends the box without calling the callback, so given stays {1}.
  withdrawn.reset();
  ASSERT_TRUE(waitUntil([&] { return shownBox() == nullptr; }, "the ended box to go"));
  settle();
  EXPECT_EQ(given, std::vector<int>{1});
}

TEST_F(WindowTest, ScreenSizeIsTheXScreens) {
  const auto [width, height] = xScreenSize();
  EXPECT_EQ(toolkit.screenWidthPixels(), width);
  EXPECT_EQ(toolkit.screenHeightPixels(), height);
  // Screen width is reported in twips at 15 per pixel.
  EXPECT_EQ(app.ScreenWidth(), width * 15.0f);
}

TEST_F(WindowTest, WidgetsTakeTheControlsFontAndColours) {
  auto& box = form->add<TextBox>("Text1");
  box.Move(150, 150, 3495, 315);
  box.setBackColor(colors::kBlack);
  // 0x00C0C0C0 has every channel at 0xC0, so the widget's colour reads 0xC0 in red and green once
  // shifted down from 16 bits.
  box.setForeColor(0x00C0C0C0);
  box.setFont(Font{"Comic Sans MS", 8.25f, false, false, false, 0});
  auto& stats = form->add<TextBox>("Text2");
  stats.Move(150, 600, 1530, 210);
  stats.setFont(Font{"Terminal", 6, true, false, false, 255});
  showForm(100, 100, 300, 100);

  auto context = widgetOf(box).get_style_context();
  const Pango::FontDescription font = context->get_font();
  EXPECT_EQ(font.get_family(), "Comic Neue");
  // 8.25 points at 96 dpi is 11 pixels; Terminal at 6 points becomes Terminus at 8 pixels.
  EXPECT_DOUBLE_EQ(pixelSizeOf(font), 11);
  EXPECT_EQ(font.get_weight(), Pango::WEIGHT_NORMAL);
  const Gdk::RGBA color = context->get_color();
  EXPECT_EQ(color.get_red_u() >> 8, 0xC0);
  EXPECT_EQ(color.get_green_u() >> 8, 0xC0);

  const Pango::FontDescription terminal = widgetOf(stats).get_style_context()->get_font();
  EXPECT_EQ(terminal.get_family(), "Terminus");
  EXPECT_DOUBLE_EQ(pixelSizeOf(terminal), 8);
  EXPECT_EQ(terminal.get_weight(), Pango::WEIGHT_BOLD);

  // Changing the font later restyles the widget.
  box.setFontBold(true);
  settle();
  EXPECT_EQ(widgetOf(box).get_style_context()->get_font().get_weight(), Pango::WEIGHT_BOLD);
}

TEST_F(WindowTest, WidgetTextKeepsItsPixelSizeWhateverTheScreensDpi) {
  auto& box = form->add<TextBox>("Text1");
  box.Move(150, 150, 3495, 315);
  box.setFont(Font{"Arial", 8.25f, false, false, false, 0});
  box.setText("Xg");
  showForm(100, 100, 300, 100);
  auto textHeight = [&] {
    int w = 0, h = 0;
    widgetOf(box).create_pango_layout("Xg")->get_pixel_size(w, h);
    return h;
  };
  const int at96 = textHeight();
  auto settings = Gtk::Settings::get_default();
  const int before = settings->property_gtk_xft_dpi();
  // gtk-xft-dpi is in 1/1024 dpi, so this sets 144 dpi. Text sized in absolute pixels should
  // measure the same height as before.
  settings->property_gtk_xft_dpi() = 144 * 1024;
  settle();
  const int at144 = textHeight();
  // The old dpi is restored before the check, so a failure does not leave later tests at 144 dpi.
  settings->property_gtk_xft_dpi() = before;
  settle();
  EXPECT_EQ(at144, at96);
}

TEST_F(WindowTest, AFormUnloadedFromItsOwnButtonsClickGoesQuietly) {
  auto& close = form->add<CommandButton>("Close");
  close.Move(300, 300, 1200, 450);
  close.setCaption("&Close");
  bool clicked = false;
  close.onClick = [&] {
    clicked = true;
    // Unloads while the button's own click signal is still being handled.
    form->Unload();
  };
  showForm(100, 100, 200, 100);
  // The button spans twips 300..1500 across and 300..750 down, that is pixels 20..100 and 20..50,
  // so (40, 35) lies inside it.
  pointerTo(40, 35);
  pressButton(1);
  releaseButton(1);
  ASSERT_TRUE(waitUntil([&] { return clicked; }, "the click"));
  settle();
  // After the signal returns and events settle, the form has no peer and reports itself hidden.
  EXPECT_EQ(form->peer(), nullptr);
  EXPECT_FALSE(form->Visible());
}

}  // namespace
}  // namespace velmora::testing
