// How the forms runtime describes controls to assistive technology (role, name, whether it clicks,
// the tree of drawn controls) and the click it performs for it. Everything is real; no toolkit is
// attached.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/CommandButton.h"
#include "platform/forms/FormInstance.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "support/Harness.h"

namespace velmora::forms {
namespace {

using velmora::testing::Harness;

// A form with one control of each sort that assistive technology tells apart. Its buttons swap
// with a pressed image as the main window's picture buttons do.
class Described : public Form {
 public:
  // pressedImage lies almost over button and stays hidden until onMouseDown swaps the two; the
  // assisted click test checks both swaps.
  explicit Described(Application& app) : Form(app, "Described") {
    background.Move(0, 0, 9000, 9000);
    button.Move(150, 120, 375, 375);
    button.setToolTipText("zurück");
    pressedImage.Move(135, 135, 375, 375);
    pressedImage.setVisible(false);
    // The assisted click test expects "down 1", so the primary button converts to 1.
    button.onMouseDown = [this](const MouseEvent& e) {
      log.push_back("down " + std::to_string(static_cast<int>(e.button)));
      button.setVisible(false);
      pressedImage.setVisible(true);
    };
    // The button is shown again before "up" is logged; the runtime's click then follows, giving
    // down, up, click.
    button.onMouseUp = [this](const MouseEvent&) {
      button.setVisible(true);
      pressedImage.setVisible(false);
      log.push_back("up");
    };
    button.onClick = [this] { log.push_back("click"); };
    unnamedButton.Move(600, 120, 375, 375);
    // unnamedButton has no click handler, yet the first test expects it to be clickable.
    unnamedButton.onMouseUp = [this](const MouseEvent&) { log.push_back("unnamed up"); };
    unnamedButton.setAccessibleName("Beenden");
    logo.Move(3000, 120, 1500, 360);
    logo.setAccessibleName("Velmora-Logo");
    panel.Move(120, 1500, 6000, 3000);
    panel.setCaption("&Sender");
    strip.Move(120, 240, 2775, 285);
    strip.setCaption("SMTP");
    box.Move(960, 240, 2295, 285);
    // box takes strip's caption as its name, and the first test expects "SMTP" with its access-key
    // flag set.
    box.setAccessibleLabel(strip);
    // lower and lowerRight share a top and higher sits above them, so the tree reads higher,
    // lower, lowerRight.
    lower.Move(120, 1200, 500, 255);
    lower.setCaption("lower left");
    lowerRight.Move(900, 1200, 500, 255);
    lowerRight.setCaption("lower right");
    higher.Move(900, 600, 500, 255);
    higher.setCaption("higher");
    emptyBox.Move(7000, 0, 1000, 1000);
    // A line across the form; it is expected to have no role and to stay out of the tree.
    line.setEnds(0, 1400, 9000, 1400);
    // A label without a caption is expected to have no role.
    blank.Move(0, 0, 100, 100);
    status.setCaption("Status");
    status.setAccessibleRole(AccessibleRole::StatusLine);
    // A small link that, pointed at, gives way to a large one: the large one takes the click.
    small.Move(5000, 6000, 600, 300);
    small.setCaption("mail");
    small.setAccessibleRole(AccessibleRole::Link);
    // Pointing at small swaps it for large, which the last test uses to show that an assisted
    // press points before it presses.
    small.onMouseMove = [this](const MouseEvent&) {
      small.setVisible(false);
      large.setVisible(true);
    };
    // large starts 100 up and left of small and is bigger, so it lies under the point where small
    // was.
    large.Move(4900, 5900, 800, 500);
    large.setCaption("mail");
    large.setVisible(false);
    large.onClick = [this] { log.push_back("large click"); };
    option.Move(465, 1080, 225, 225);
    option.setCaption("Option1");
    // The radio button is expected to take its name, "BG 1", from optionLabel.
    option.setAccessibleLabel(optionLabel);
    optionLabel.Move(360, 1320, 375, 255);
    optionLabel.setCaption("BG 1");
    // The ampersand stays in the expected name, and the name is flagged as marking an access key.
    go.setCaption("&Refresh");
  }

  PictureBox background{*this, "background"};
  PictureBox button{*this, "button"};
  PictureBox pressedImage{*this, "pressedImage"};
  PictureBox unnamedButton{*this, "unnamedButton"};
  PictureBox logo{*this, "logo"};
  // panel hangs on background, which is decoration, so the tree puts panel directly under the
  // form's surface.
  Frame panel{*this, "panel", &background};
  Label strip{*this, "strip", &panel};
  TextBox box{*this, "box", &panel};
  // lowerRight is declared before lower, yet the tree lists lower first: order comes from
  // position, not declaration.
  Label lowerRight{*this, "lowerRight", &panel};
  Label lower{*this, "lower", &panel};
  Label higher{*this, "higher", &panel};
  Frame emptyBox{*this, "emptyBox"};
  Line line{*this, "line"};
  Label blank{*this, "blank"};
  Label status{*this, "status"};
  Label small{*this, "small"};
  Label large{*this, "large"};
  OptionButton option{*this, "option"};
  Label optionLabel{*this, "optionLabel"};
  CommandButton go{*this, "go"};
  // Each handler appends here in the order it runs; the tests compare the whole sequence.
  std::vector<std::string> log;
};

class Accessibility : public ::testing::Test {
 protected:
  Harness h;
  FormInstance<Described> form{h.app, [this] { return std::make_unique<Described>(h.app); }};
};

// Each case finds its control among form->controls() by name and checks the role, name, access-key
// flag and clickability that describeForAccessibility gives.
TEST_F(Accessibility, EachControlIsDescribedByItsKindWhatItReactsToAndWhatTheWindowSaid) {
  struct Case {
    const char* control;
    AccessibleRole role;
    const char* name;
    bool marksAccessKey;
    bool clickable;
  };
  const Case cases[] = {
      {"background", AccessibleRole::None, "", false, false},
      {"pressedImage", AccessibleRole::None, "", false, false},
      {"button", AccessibleRole::PushButton, "zurück", false, true},
      {"unnamedButton", AccessibleRole::PushButton, "Beenden", false, true},
      {"logo", AccessibleRole::Image, "Velmora-Logo", false, false},
      {"panel", AccessibleRole::Panel, "&Sender", true, false},
      {"strip", AccessibleRole::Label, "SMTP", true, false},
      {"box", AccessibleRole::Text, "SMTP", true, false},
      {"emptyBox", AccessibleRole::None, "", true, false},
      {"line", AccessibleRole::None, "", false, false},
      {"blank", AccessibleRole::None, "", true, false},
      {"status", AccessibleRole::StatusLine, "Status", true, false},
      {"small", AccessibleRole::Link, "mail", true, true},
      {"large", AccessibleRole::Link, "mail", true, true},
      {"option", AccessibleRole::RadioButton, "BG 1", true, false},
      {"go", AccessibleRole::PushButton, "&Refresh", true, true},
  };
  for (const auto& c : cases) {
    const Control* control = nullptr;
    for (const Control* each : form->controls())
      if (each->name() == c.control) control = each;
    ASSERT_NE(control, nullptr) << c.control;
    const AccessibleDescription d = describeForAccessibility(*control);
    EXPECT_EQ(d.role, c.role) << c.control;
    EXPECT_EQ(d.name, c.name) << c.control;
    // The access-key flag is only checked when there is a name: emptyBox's true is never compared
    // because its name is empty.
    if (!d.name.empty()) {
      EXPECT_EQ(d.nameMarksAccessKey, c.marksAccessKey) << c.control;
    }
    EXPECT_EQ(d.clickable, c.clickable) << c.control;
  }
}

// Keeps the given order so whole sequences can be compared.
std::vector<std::string> namesOf(const std::vector<const Control*>& controls) {
  std::vector<std::string> names;
  for (const Control* c : controls) names.push_back(c->name());
  return names;
}

TEST_F(Accessibility, TheTreeLeavesDecorationOutAndReadsTopToBottomThenLeftToRight) {
  // The panel lies on a decorative background, so it hangs directly under the form's surface;
  // widget controls (the text box) have a tree of their own in the toolkit.
  EXPECT_EQ(namesOf(accessibleChildren(*form, nullptr)),
            (std::vector<std::string>{"status", "button", "unnamedButton", "logo", "optionLabel", "panel", "large", "small"}));
  // box is missing from the panel's children because widget controls have a tree of their own.
  EXPECT_EQ(namesOf(accessibleChildren(*form, &form->panel)),
            (std::vector<std::string>{"strip", "higher", "lower", "lowerRight"}));
  EXPECT_EQ(accessibleParent(form->panel), nullptr);
  EXPECT_EQ(accessibleParent(form->lower), &form->panel);
}

TEST_F(Accessibility, AnAssistedClickIsThePrimaryButtonsPressReleaseAndClickWithThePressedImageBetween) {
  ASSERT_TRUE(form->assistedPress(form->button));
  EXPECT_EQ(form->log, (std::vector<std::string>{"down 1"}));
  EXPECT_FALSE(form->button.Visible());
  EXPECT_TRUE(form->pressedImage.Visible());
  // While it is held, the mouse presses nowhere else, and neither does a second assisted click.
  form->pointerPressed(MouseButton::Left, 600 + 10, 120 + 10);
  EXPECT_FALSE(form->assistedPress(form->unnamedButton));
  // Release runs onMouseUp and then the click, restoring the button and hiding the image.
  form->assistedRelease();
  EXPECT_EQ(form->log, (std::vector<std::string>{"down 1", "up", "click"}));
  EXPECT_TRUE(form->button.Visible());
  EXPECT_FALSE(form->pressedImage.Visible());
  // A release without a press does nothing.
  form->assistedRelease();
  EXPECT_EQ(form->log.size(), 3u);
}

// Each case builds a fresh Harness and form so one arrangement does not carry over to the next.
TEST_F(Accessibility, AnAssistedClickIsRefusedWhereTheMouseCouldNotClick) {
  struct Case {
    const char* what;
    std::function<void(Described&)> arrange;
  };
  const Case cases[] = {
      {"disabled", [](Described& f) { f.button.setEnabled(false); }},
      {"in a disabled container", [](Described& f) { f.panel.setEnabled(false); }},
      {"hidden", [](Described& f) { f.button.setVisible(false); }},
      {"covered",
       [](Described& f) {
         f.pressedImage.setVisible(true);
         // Brings pressedImage above button, so the image covers the point where button would be
         // pressed.
         f.pressedImage.ZOrder();
       }},
      {"a mouse button held", [](Described& f) { f.pointerPressed(MouseButton::Left, 3100, 200); }},
  };
  for (const auto& c : cases) {
    Harness local;
    Described f(local.app);
    f.Load();
    c.arrange(f);
    // The container case targets lower, a child of the disabled panel.
    const Control& target = std::string(c.what) == "in a disabled container" ? static_cast<Control&>(f.lower)
                                                                              : static_cast<Control&>(f.button);
    // Entries logged while loading or arranging are cleared so only the refused click counts.
    f.log.clear();
    EXPECT_FALSE(f.assistedPress(target)) << c.what;
    // A release after a refused press must also log nothing.
    f.assistedRelease();
    EXPECT_TRUE(f.log.empty()) << c.what;
  }
}

// The press first moves the pointer onto small, which hides it and shows large, so the press and
// release land on large and only "large click" is logged.
TEST_F(Accessibility, AnAssistedClickPointsBeforeItPressesSoALinkThatGrowsUnderThePointerTakesIt) {
  ASSERT_TRUE(form->assistedPress(form->small));
  form->assistedRelease();
  EXPECT_FALSE(form->small.Visible());
  EXPECT_EQ(form->log, (std::vector<std::string>{"large click"}));
}

}  // namespace
}  // namespace velmora::forms
