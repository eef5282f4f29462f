// Keyboard input through real X key events (XTest): Enter and Esc reach the form's buttons first;
// text boxes show the runtime's text and selection without reporting them back as the user's,
// report typing at once, and convert CR LF line breaks both ways. Real: X server, GTK, peers,
// forms runtime. Made up: the test form.

#include <X11/keysym.h>

#include "GtkFormTest.h"
#include "platform/forms/CommandButton.h"
#include "platform/gtk/TextBoxPeer.h"
#include "platform/forms/TextBox.h"

namespace velmora::testing {
namespace {

using namespace forms;

class KeyboardTest : public GtkFormTest {
 protected:
  KeyboardTest()
      : entry(form->add<TextBox>("Entry")),
        memo(form->add<TextBox>("Memo")),
        ok(form->add<CommandButton>("Ok")),
        cancel(form->add<CommandButton>("Cancel")),
        other(form->add<CommandButton>("Other")) {
    entry.Move(150, 150, 3000, 315);
    memo.Move(150, 600, 3000, 900);
    memo.setMultiLine(true);
    memo.setVerticalScrollBar(true);
    ok.Move(150, 1650, 900, 345);
    ok.setCaption("OK");
    ok.setDefault(true);
    cancel.Move(1200, 1650, 900, 345);
    cancel.setCaption("Cancel");
    cancel.setCancel(true);
    other.Move(2250, 1650, 900, 345);
    other.setCaption("&Other");
    ok.onClick = [this] { clicks.push_back("Ok"); };
    cancel.onClick = [this] { clicks.push_back("Cancel"); };
    other.onClick = [this] { clicks.push_back("Other"); };
    entry.onChange = [this] { ++entryChanges; };
    memo.onChange = [this] { ++memoChanges; };
  }

  void show() {
    showForm(100, 100, 240, 150);
    focusWindow();
  }
  Gtk::Entry& entryWidget() { return *dynamic_cast<gtk::TextBoxPeer&>(*entry.peer()).entry(); }
  Glib::RefPtr<Gtk::TextBuffer> memoBuffer() {
    return dynamic_cast<gtk::TextBoxPeer&>(*memo.peer()).textView()->get_buffer();
  }

  TextBox& entry;
  TextBox& memo;
  CommandButton& ok;
  CommandButton& cancel;
  CommandButton& other;
  std::vector<std::string> clicks;
  int entryChanges = 0;
  int memoChanges = 0;
};

TEST_F(KeyboardTest, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
  struct Case {
    Control* focus;
    unsigned long key;
    const char* clicked;
  } cases[] = {
      {&entry, XK_Return, "Ok"},
      {&entry, XK_KP_Enter, "Ok"},
      {&entry, XK_Escape, "Cancel"},
      {&memo, XK_Return, "Ok"},       // the default button wins over a new line
      {&other, XK_Return, "Other"},   // a focused push button takes Enter itself
      {&other, XK_Escape, "Cancel"},  // Esc is always the cancel button's
  };
  show();
  for (const auto& c : cases) {
    clicks.clear();
    c.focus->SetFocus();
    ASSERT_TRUE(waitUntil([&] { return form->ActiveControl() == c.focus; }, "focus on " + c.focus->name()));
    tapKey(c.key);
    ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }, std::string("a click from the key on ") + c.focus->name()));
    settle();
    EXPECT_EQ(clicks, std::vector<std::string>{c.clicked}) << c.focus->name() << " key " << c.key;
  }
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(memoChanges, 0);
}

TEST_F(KeyboardTest, TextSetByTheRuntimeIsNoUserEditAndTypingIs) {
  show();
  entry.setText("hello");
  EXPECT_EQ(entryChanges, 1);  // the runtime's own Change for the assignment
  settle();
  EXPECT_EQ(entryWidget().get_text(), "hello");
  EXPECT_EQ(entryChanges, 1);
  EXPECT_EQ(entry.Text(), "hello");

  entry.setSelStart(5);
  entry.SetFocus();
  // GTK selects a text box's content when it takes the keyboard focus; the runtime hears of it.
  settle();
  entry.setSelStart(5);
  typeText("xy");
  ASSERT_TRUE(waitUntil([&] { return entry.Text() == "helloxy"; }, "the typed text in the runtime"));
  EXPECT_EQ(entryChanges, 3);
  EXPECT_EQ(entry.SelStart(), 7);
  EXPECT_EQ(entry.SelLength(), 0);
}

TEST_F(KeyboardTest, SelectionsAreCharactersNotBytes) {
  show();
  entry.setText("zur\xc3\xbc" "ck");  // zurück
  entry.setSelStart(3);
  entry.setSelLength(2);
  int start = 0, end = 0;
  ASSERT_TRUE(entryWidget().get_selection_bounds(start, end));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(entryWidget().get_chars(start, end), "\xc3\xbc" "c");

  // A selection made in the widget reaches the runtime.
  entryWidget().select_region(1, 4);
  EXPECT_EQ(entry.SelStart(), 1);
  EXPECT_EQ(entry.SelLength(), 3);
}

TEST_F(KeyboardTest, MultiLineTextUsesCrLfInTheRuntimeAndLineFeedsOnScreen) {
  show();
  memo.setText("one\r\ntwo");
  EXPECT_EQ(memoBuffer()->get_text(), "one\ntwo");
  memo.setSelStart(5);
  memo.setSelLength(3);
  Gtk::TextBuffer::iterator a, b;
  ASSERT_TRUE(memoBuffer()->get_selection_bounds(a, b));
  EXPECT_EQ(a.get_offset(), 4);
  EXPECT_EQ(b.get_offset(), 7);
  EXPECT_EQ(memoChanges, 1);

  // Typing over the selection is one edit; the runtime's offsets count CR and LF.
  memo.SetFocus();
  ASSERT_TRUE(waitUntil([&] { return form->ActiveControl() == &memo; }, "focus on the memo"));
  memo.setSelStart(5);
  memo.setSelLength(3);
  typeText("x");
  ASSERT_TRUE(waitUntil([&] { return memo.Text() == "one\r\nx"; }, "the typed text"));
  EXPECT_EQ(memoChanges, 2);
  EXPECT_EQ(memo.SelStart(), 6);

  // Without a default button Enter makes a new line, which the runtime gets as CR LF.
  ok.setDefault(false);
  tapKey(XK_Return);
  typeText("y");
  ASSERT_TRUE(waitUntil([&] { return memo.Text() == "one\r\nx\r\ny"; }, "a new line"));
  EXPECT_EQ(memo.SelStart(), 9);
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

using namespace forms;

class TabOrderTest : public GtkFormTest {};

TEST_F(TabOrderTest, TheFirstInTabOrderHasTheFocusAndTabFollowsTheOrder) {
  auto& a = form->add<TextBox>("A");
  a.Move(150, 150, 1500, 315);
  auto& b = form->add<TextBox>("B");
  b.Move(150, 600, 1500, 315);
  auto& c = form->add<CommandButton>("C");
  c.Move(150, 1050, 1500, 315);
  auto& untabbed = form->add<TextBox>("Untabbed");
  untabbed.Move(1800, 150, 1500, 315);
  c.setTabIndex(0);
  a.setTabIndex(1);
  b.setTabIndex(2);
  showForm(100, 100, 240, 100);
  focusWindow();
  ASSERT_TRUE(waitUntil([&] { return form->ActiveControl() == &c; }, "the focus on the first in tab order"));
  const Control* expected[] = {&a, &b, &untabbed, &c};
  for (const Control* next : expected) {
    tapKey(XK_Tab);
    ASSERT_TRUE(waitUntil([&] { return form->ActiveControl() == next; }, "Tab to " + next->name()))
        << (form->ActiveControl() ? form->ActiveControl()->name() : "nothing");
  }
}

}  // namespace
}  // namespace velmora::testing
