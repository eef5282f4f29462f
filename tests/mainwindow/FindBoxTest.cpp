// Find in page in the main window: the box over the readout, searching as the user types, the count
// of matches, next and previous with wrapping, closing by the user and by a new page. Real: forms
// runtime, window code, the find box and the view's count of matches. Faked: the HTML view
// (scripted, searching a text of its own), the sound player (recording).

#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"

namespace velmora::mainwindow {
namespace {

using forms::Control;

class FindBoxTest : public testing::MainWindowFixture {
 protected:
  FindBoxTest() {
    view().pageText = "Ein Wort, noch ein wort und ein letztes WORT.";
    main().Text1.userEdited("page.test");
    main().Command1.userPushed();
    h.loop.runPosted();
  }
  FindBox& box() { return main().findBox; }
  void type(const std::string& text) {
    box().findText.userEdited(text);
    h.loop.runPosted();
  }
  std::string result() {
    h.loop.runPosted();
    return box().findResult.Caption();
  }
  std::vector<Control*> readout() { return {&main().Text2, &main().Text3, &main().Text4, &main().Text5}; }
};

TEST_F(FindBoxTest, TypingCountsTheMatchesAndNextAndPreviousWrapAtEitherEnd) {
  box().open();
  EXPECT_TRUE(box().findText.Visible());
  EXPECT_EQ(main().ActiveControl(), &box().findText);
  type("w");
  EXPECT_EQ(result(), "1 von 3");
  type("wo");
  EXPECT_EQ(result(), "1 von 3");
  type("wort");
  EXPECT_EQ(result(), "1 von 3");
  const std::string steps[] = {"2 von 3", "3 von 3", "1 von 3"};
  for (const std::string& expected : steps) {
    box().next();
    EXPECT_EQ(result(), expected);
  }
  box().previous();
  EXPECT_EQ(result(), "3 von 3");
  box().previous();
  EXPECT_EQ(result(), "2 von 3");
  type("worte");
  EXPECT_EQ(result(), "nicht gefunden");
  const auto calls = view().calls.size();
  box().next();  // nothing to go to
  EXPECT_EQ(result(), "nicht gefunden");
  EXPECT_EQ(view().calls.size(), calls);
  type("");
  EXPECT_EQ(result(), "");
  EXPECT_EQ(view().calls.back(), "EndFind");
}

TEST_F(FindBoxTest, TheBoxLiesOverTheReadoutWhichComesBackWhereItWasWhenItCloses) {
  std::vector<std::pair<forms::Twips, forms::Twips>> places;
  for (Control* c : readout()) places.emplace_back(c->Left(), c->Top());
  EXPECT_FALSE(box().isOpen());
  box().open();
  for (Control* c : readout()) EXPECT_FALSE(c->Visible()) << c->name();
  for (Control* c : {static_cast<Control*>(&box().findLabel), static_cast<Control*>(&box().findText),
                     static_cast<Control*>(&box().findResult)}) {
    EXPECT_TRUE(c->Visible());
    EXPECT_GE(c->Left(), 4935);
    EXPECT_LE(c->Left() + c->Width(), 7995) << c->name();  // the reset button stays uncovered
    EXPECT_GE(c->Top(), 120);
    EXPECT_LE(c->Top() + c->Height(), 515 + 60) << c->name();
  }
  type("wort");
  box().close();
  EXPECT_FALSE(box().isOpen());
  EXPECT_EQ(view().calls.back(), "EndFind");
  EXPECT_EQ(main().ActiveControl(), main().WebBrowser1.get());
  for (std::size_t i = 0; i < readout().size(); ++i) {
    EXPECT_TRUE(readout()[i]->Visible());
    EXPECT_EQ(std::make_pair(readout()[i]->Left(), readout()[i]->Top()), places[i]);
  }
  // Opened again, it searches its text again from the top of the page, the text selected.
  box().open();
  EXPECT_EQ(view().calls.back(), "Find wort");
  EXPECT_EQ(result(), "1 von 3");
  EXPECT_EQ(box().findText.SelLength(), 4);
}

TEST_F(FindBoxTest, ANewPageClosesTheBox) {
  box().open();
  type("ein");
  EXPECT_EQ(result(), "1 von 3");
  main().Text1.userEdited("other.test");
  main().Command1.userPushed();
  h.loop.runPosted();
  EXPECT_FALSE(box().isOpen());
  EXPECT_FALSE(main().WebBrowser1->finding());
  for (Control* c : readout()) EXPECT_TRUE(c->Visible());
  box().open();  // the text stays for the next search
  EXPECT_EQ(box().findText.Text(), "ein");
  EXPECT_EQ(result(), "1 von 3");
}

TEST_F(FindBoxTest, TheTextBoxIsNamedAndLabelledAndTheCountIsAStatusLine) {
  const auto text = forms::describeForAccessibility(box().findText);
  EXPECT_EQ(text.role, forms::AccessibleRole::Text);
  EXPECT_EQ(text.name, "Suchen:");
  EXPECT_EQ(box().findText.accessibleLabel(), &box().findLabel);
  EXPECT_EQ(box().findLabel.Caption(), "Suchen:");
  EXPECT_EQ(forms::describeForAccessibility(box().findResult).role, forms::AccessibleRole::StatusLine);
}

}  // namespace
}  // namespace velmora::mainwindow
