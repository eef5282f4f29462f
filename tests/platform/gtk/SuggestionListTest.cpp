// The list of suggestions below a one-line text box, through real X input (XTest): Down, Up and
// Enter choose a row, and Enter without one goes to the form's default button as before; Esc closes
// the list and goes no further; a click chooses a row and a press elsewhere in the window closes
// the list; the list closes when the program sets the text or the keyboard leaves the box, and one
// row is no higher than the box. Real: X server, GTK, peers, forms runtime. Made up: the test form
// and its suggestions.

#include <X11/keysym.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "GtkFormTest.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "platform/gtk/SuggestionList.h"
#include "platform/gtk/TextBoxPeer.h"

namespace velmora::testing {
namespace {

using namespace forms;

const std::vector<TextBox::Suggestion> kOffered = {
    {"http://a.test/", "Alpha"}, {"http://b.test/", "Beta"}, {"http://ab.test/", "Alpha Beta"}};

class SuggestionListTest : public GtkFormTest {
 protected:
  SuggestionListTest()
      : box(form->add<TextBox>("Box")), other(form->add<TextBox>("Other")), go(form->add<CommandButton>("Go")),
        cancel(form->add<CommandButton>("Cancel")) {
    box.Move(150, 150, 3000, 315);
    other.Move(150, 1500, 3000, 315);
    go.Move(150, 2000, 900, 345);
    go.setDefault(true);
    cancel.Move(1200, 2000, 900, 345);
    cancel.setCancel(true);
    go.onClick = [this] { ++goClicks; };
    cancel.onClick = [this] { ++cancelClicks; };
    // Every suggestion whose text or description holds the typed text, in the table's order,
    // answered later from the loop as the history's worker answers.
    box.setSuggestionSource([this](const std::string& typed, TextBox::SuggestionOffer offer) {
      std::vector<TextBox::Suggestion> found;
      for (const auto& s : kOffered)
        if (s.text.find(typed) != std::string::npos || s.description.find(typed) != std::string::npos) found.push_back(s);
      form->app().loop().post([found = std::move(found), offer = std::move(offer)] { offer(found); });
    });
    box.onSuggestionChosen = [this] { chosen.push_back(box.Text()); };
  }

  void show() {
    showForm(100, 100, 260, 180);
    focusWindow();
    box.SetFocus();
    ASSERT_TRUE(waitUntil([&] { return form->ActiveControl() == &box; }, "the focus in the box"));
  }
  gtk::SuggestionList& list() { return *dynamic_cast<gtk::TextBoxPeer&>(*box.peer()).suggestions(); }
  int rowCount() { return static_cast<int>(list().rows().get_children().size()); }
  // Types into the emptied box and waits for the list of that many rows.
  void offerFor(const std::string& typed, int rows) {
    box.setText("");
    typeText(typed);
    ASSERT_TRUE(waitUntil([&] { return list().shown() && rowCount() == rows && box.Text() == typed; },
                          "the list for " + typed));
  }
  // Where a row's middle lies in the form's client area.
  std::pair<int, int> middleOfRow(int index) {
    Gtk::ListBoxRow& row = *list().rows().get_row_at_index(index);
    int rowX = 0, rowY = 0, clientX = 0, clientY = 0;
    row.get_window()->get_origin(rowX, rowY);
    peer().window().get_window()->get_origin(clientX, clientY);
    const Gtk::Allocation a = row.get_allocation();
    return {rowX + a.get_x() + a.get_width() / 4 - clientX, rowY + a.get_y() + a.get_height() / 2 - clientY};
  }

  TextBox& box;
  TextBox& other;
  CommandButton& go;
  CommandButton& cancel;
  int goClicks = 0;
  int cancelClicks = 0;
  std::vector<std::string> chosen;
};

TEST_F(SuggestionListTest, DownUpAndEnterChooseARowAndEnterWithoutOneGoesToTheDefaultButton) {
  struct Case {
    std::vector<unsigned long> keys;
    const char* chosen;  // null: Enter goes to the default button with the text as typed
  } cases[] = {
      {{XK_Down}, "http://a.test/"},
      {{XK_Down, XK_Down, XK_Up}, "http://a.test/"},
      {{XK_Down, XK_Down, XK_Down}, "http://ab.test/"},
      {{XK_Up}, "http://ab.test/"},
      {{XK_KP_Down, XK_KP_Down}, "http://b.test/"},
      // Past the last row comes the text as typed.
      {{XK_Down, XK_Down, XK_Down, XK_Down}, nullptr},
      {{XK_Up, XK_Up, XK_Up, XK_Up}, nullptr},
      {{}, nullptr},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    goClicks = 0;
    chosen.clear();
    offerFor("test", 3);
    for (unsigned long key : c.keys) tapKey(key);
    tapKey(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return !chosen.empty() || goClicks > 0; }, "the row chosen or the default button"));
    settle();
    EXPECT_FALSE(list().shown());
    if (c.chosen) {
      EXPECT_EQ(chosen, std::vector<std::string>{c.chosen});
      EXPECT_EQ(box.Text(), c.chosen);
      EXPECT_EQ(goClicks, 0);
    } else {
      EXPECT_TRUE(chosen.empty());
      EXPECT_EQ(box.Text(), "test");
      EXPECT_EQ(goClicks, 1);
    }
  }
}

// The history answers from its worker: an answer can arrive after the user picked a row.
TEST_F(SuggestionListTest, ARowPickedBeforeALaterAnswerStaysPickedByItsTextAndTypingUnpicksIt) {
  const auto selectedText = [&]() -> std::string {
    Gtk::ListBoxRow* row = list().rows().get_selected_row();
    if (!row) return {};
    auto labels = static_cast<Gtk::Box*>(row->get_child())->get_children();
    return static_cast<Gtk::Label*>(labels.at(0))->get_text();
  };
  struct Case {
    const char* name;
    std::vector<TextBox::Suggestion> later;
    std::string picked;  // empty: no row picked after the answer
  } cases[] = {
      {"the same rows", kOffered, "http://b.test/"},
      {"the rows in another order", {kOffered[2], kOffered[1], kOffered[0]}, "http://b.test/"},
      {"rows without the picked one", {kOffered[0], kOffered[2]}, ""},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offerFor("test", 3);
    tapKey(XK_Down);
    tapKey(XK_Down);
    ASSERT_TRUE(waitUntil([&] { return selectedText() == "http://b.test/"; }, "the second row picked"));
    list().offer(c.later);
    EXPECT_EQ(selectedText(), c.picked);
    tapKey(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !list().shown(); }, "the list closed"));
  }
  // A row picked for the text before the user typed on is not what Enter goes to afterwards.
  offerFor("test", 3);
  tapKey(XK_Down);
  ASSERT_TRUE(waitUntil([&] { return selectedText() == "http://a.test/"; }, "the first row picked"));
  typeText("/");
  ASSERT_TRUE(waitUntil([&] { return box.Text() == "test/" && list().shown() && rowCount() == 3; }, "the list for the new text"));
  settle();
  EXPECT_EQ(selectedText(), "");
}

TEST_F(SuggestionListTest, EscClosesTheListAndGoesNoFurther) {
  show();
  offerFor("Alpha", 2);
  tapKey(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return !list().shown(); }, "the list closed"));
  settle();
  EXPECT_EQ(cancelClicks, 0);
  EXPECT_EQ(box.Text(), "Alpha");
  // With the list closed, Esc is the cancel button's again, and Down offers the list anew.
  tapKey(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return cancelClicks == 1; }, "the cancel button"));
  tapKey(XK_Down);
  ASSERT_TRUE(waitUntil([&] { return list().shown() && rowCount() == 2; }, "the list offered again"));
}

TEST_F(SuggestionListTest, AClickChoosesARowAndAPressElsewhereClosesTheList) {
  show();
  offerFor("test", 3);
  const auto [x, y] = middleOfRow(1);
  pointerTo(x, y);
  pressButton(1);
  releaseButton(1);
  ASSERT_TRUE(waitUntil([&] { return !chosen.empty(); }, "the clicked row chosen"));
  EXPECT_EQ(chosen, std::vector<std::string>{"http://b.test/"});
  EXPECT_EQ(box.Text(), "http://b.test/");
  EXPECT_FALSE(list().shown());

  chosen.clear();
  offerFor("test", 3);
  const Gdk::Rectangle lower = allocationOf(other);
  pointerTo(lower.get_x() + lower.get_width() - 5, lower.get_y() + lower.get_height() / 2);
  pressButton(1);
  releaseButton(1);
  ASSERT_TRUE(waitUntil([&] { return !list().shown(); }, "the list closed by the press"));
  settle();
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(box.Text(), "test");
}

TEST_F(SuggestionListTest, TheListClosesWhenTheProgramSetsTheTextOrTheBoxLosesTheKeyboard) {
  show();
  offerFor("test", 3);
  box.setText("http://set.by.the.program/");
  settle();
  EXPECT_FALSE(list().shown());

  offerFor("test", 3);
  other.SetFocus();
  ASSERT_TRUE(waitUntil([&] { return !list().shown(); }, "the list closed with the focus gone"));
}

TEST_F(SuggestionListTest, OneRowIsNoHigherThanTheBoxAndTheListNoHigherThanItsRows) {
  show();
  offerFor("Beta", 2);
  offerFor("Alpha B", 1);
  Gtk::ListBoxRow& row = *list().rows().get_row_at_index(0);
  ASSERT_TRUE(waitUntil([&] { return row.get_allocated_height() > 1; }, "the row laid out"));
  Gtk::Window& popup = *dynamic_cast<Gtk::Window*>(list().rows().get_toplevel());
  // The list shrinks from two rows to one: the X server configures the popup's new size a moment
  // after the rows are replaced, so the size is waited for.
  EXPECT_TRUE(waitUntil([&] { return popup.get_allocated_height() <= row.get_allocated_height() + 2; },
                        "the list one row high"))
      << popup.get_allocated_height() << " for a row of " << row.get_allocated_height();
  EXPECT_LE(row.get_allocated_height(), allocationOf(box).get_height());
}

}  // namespace
}  // namespace velmora::testing
