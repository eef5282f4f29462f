// Where the peers put controls and windows, in pixels (twips / 15), and what they show or hide.
// Real: GTK, the peers, the X server's window geometry and pixels. Made up: the test form and its
// solid-colour pictures; a plain GTK label stands in for the HTML view as a foreign widget.

#include <gtkmm/label.h>

#include "GtkFormTest.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ForeignControl.h"
#include "platform/forms/Frame.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/TextBox.h"

namespace velmora::testing {
namespace {

using namespace forms;

class ForeignLabel : public ForeignControl {
 public:
  ForeignLabel(Form& form, std::string name, Control* container) : ForeignControl(form, std::move(name), container) {}
  void* nativeWidget() override { return label.gobj(); }
  Gtk::Label label{"foreign"};
};

class PlacementTest : public GtkFormTest {
 protected:
  PlacementTest()
      : box(form->add<Frame>("Box")),
        inner(form->add<TextBox>("Inner", &box)),
        offside(form->add<CommandButton>("Offside")),
        bar(form->add<ProgressBar>("Bar")),
        picture(form->add<PictureBox>("Pic", &box)),
        leftOut(form->add<PictureBox>("LeftOut")),
        foreign(form->add<ForeignLabel>("View")) {
    form->setBackColor(colors::kBlack);
    box.Move(300, 450, 3000, 1500);  // 20, 30, 200, 100 px
    box.setBackColor(rgb(0, 0, 255));
    inner.Move(150, 300, 1500, 315);
    offside.Move(-500, 165, 75, 195);
    bar.Move(4500, 150, 1500, 300);
    picture.Move(1500, 1050, 600, 450);  // 120, 100, 40 x 30 px: in the frame, below the text box
    picture.setPicture("ff0000-40x30");
    leftOut.Move(-300, 1800, 600, 300);
    leftOut.setPicture("00ff00-40x20");
    foreign.Move(3600, 1200, 1200, 600);
  }

  Frame& box;
  TextBox& inner;
  CommandButton& offside;
  ProgressBar& bar;
  PictureBox& picture;
  PictureBox& leftOut;
  ForeignLabel& foreign;
};

TEST_F(PlacementTest, WidgetsLieAtTheirTwipsOverFifteenInsideTheirContainers) {
  showForm(100, 100, 400, 200);
  struct Case {
    Control* control;
    Gdk::Rectangle expected;
  } cases[] = {
      {&inner, {30, 50, 100, 21}},    // 300 + 150 twips left, 450 + 300 top: inside the frame
      {&offside, {-33, 11, 5, 13}},   // a negative left stays negative
      {&bar, {300, 10, 100, 20}},
      {&foreign, {240, 80, 80, 40}},  // a widget made elsewhere is placed like the others
  };
  for (const auto& c : cases) {
    const Gdk::Rectangle a = allocationOf(*c.control);
    EXPECT_EQ(a.get_x(), c.expected.get_x()) << c.control->name();
    EXPECT_EQ(a.get_y(), c.expected.get_y()) << c.control->name();
    EXPECT_EQ(a.get_width(), c.expected.get_width()) << c.control->name();
    EXPECT_EQ(a.get_height(), c.expected.get_height()) << c.control->name();
  }
}

TEST_F(PlacementTest, WindowlessControlsAreDrawnAtTheirPixelsAndClippedToTheirContainer) {
  showForm(100, 100, 400, 200);
  // The picture in the frame covers 120..159 x 100..129.
  ASSERT_TRUE(waitForPixel(120, 100, 0xFF0000));
  EXPECT_EQ(pixel(159, 129), 0xFF0000u);
  EXPECT_EQ(pixel(160, 120), 0x0000FFu);  // the frame's colour right of it...
  EXPECT_EQ(pixel(120, 99), 0x0000FFu);   // ...and above it
  EXPECT_EQ(pixel(119, 100), 0x0000FFu);
  EXPECT_EQ(pixel(120, 130), 0x000000u);  // below the frame: the form
  // A picture at a negative left shows its right part from the window's edge on.
  EXPECT_EQ(pixel(0, 120), 0x00FF00u);
  EXPECT_EQ(pixel(19, 139), 0x00FF00u);
  EXPECT_EQ(pixel(20, 135), 0x000000u);

  // The frame clips what it contains: moved half out of it, the picture shows only inside.
  picture.setLeft(2700);  // 20 + 180 = 200 .. 239 px; the frame ends at 220
  picture.setTop(1200);   // 30 + 80 = 110 .. 139 px; the frame ends at 130
  ASSERT_TRUE(waitForPixel(219, 129, 0xFF0000));
  EXPECT_EQ(pixel(219, 130), 0x000000u);
  EXPECT_EQ(pixel(220, 115), 0x000000u);
}

TEST_F(PlacementTest, ContainersTakeTheirContentsAlongWhenTheyMoveHideAndShow) {
  showForm(100, 100, 400, 200);
  box.setLeft(600);
  EXPECT_TRUE(waitUntil([&] { return allocationOf(inner).get_x() == 50; }, "the text box moved with its frame"));

  Gtk::Widget& innerWidget = widgetOf(inner);
  ASSERT_TRUE(innerWidget.get_visible());
  box.setVisible(false);
  EXPECT_FALSE(innerWidget.get_visible());
  box.setVisible(true);
  EXPECT_TRUE(innerWidget.get_visible());

  // A control hidden itself stays hidden when its container comes back.
  inner.setVisible(false);
  box.setVisible(false);
  box.setVisible(true);
  EXPECT_FALSE(innerWidget.get_visible());

  // Disabling the container takes the input from the controls inside.
  inner.setVisible(true);
  box.setEnabled(false);
  EXPECT_FALSE(innerWidget.get_sensitive());
  box.setEnabled(true);
  EXPECT_TRUE(innerWidget.get_sensitive());

  foreign.setVisible(false);
  EXPECT_FALSE(foreign.label.get_visible());
}

class FormGeometryTest : public GtkFormTest {};

TEST_F(FormGeometryTest, OuterSizeAndPlaceIncludeTheFrameTheWindowManagerAdds) {
  form->setBorderStyle(BorderStyle::FixedDialog);
  showForm(130, 90, 369, 258);
  Gtk::Window& window = peer().window();
  Gdk::Rectangle frame;
  window.get_window()->get_frame_extents(frame);
  int x = 0, y = 0;
  window.get_window()->get_origin(x, y);

  EXPECT_EQ(form->ScaleWidth(), 369 * 15);
  EXPECT_EQ(form->ScaleHeight(), 258 * 15);
  EXPECT_EQ(form->Width(), frame.get_width() * 15);
  EXPECT_EQ(form->Height(), frame.get_height() * 15);
  EXPECT_EQ(form->Left(), frame.get_x() * 15);
  EXPECT_EQ(form->Top(), frame.get_y() * 15);
  if (!windowManagerRunning()) {
    // No window manager: no frame, and the client area sits where Left and Top say.
    EXPECT_EQ(form->Width(), form->ScaleWidth());
    EXPECT_EQ(form->frameExtents().top, 0);
    EXPECT_EQ(x, 130);
    EXPECT_EQ(y, 90);
  }

  // The runtime moves the outer window and sizes it; the window reports back and Resize runs.
  const int resizesBefore = form->resizes;
  form->setLeft(200 * 15);
  form->setWidth(form->Width() + 45 * 15);
  ASSERT_TRUE(waitUntil(
      [&] {
        int ox = 0, oy = 0;
        window.get_window()->get_origin(ox, oy);
        return window.get_window()->get_width() == 414 && ox == 200 + static_cast<int>(form->frameExtents().left / 15);
      },
      "the window moved and widened"));
  EXPECT_EQ(form->ScaleWidth(), 414 * 15);
  EXPECT_GT(form->resizes, resizesBefore);
}

}  // namespace
}  // namespace velmora::testing
