#include "platform/gtk/WindowlessPeer.h"

#include "platform/forms/Control.h"
#include "platform/forms/PictureBox.h"
#include "platform/gtk/ControlAccessible.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/Painter.h"

namespace velmora::gtk {

using namespace forms;

namespace {

// A picture box's picture is ready to draw as soon as it is set, shown or not: a hidden picture
// then shows without decoding anything, as all of a window's pictures load with the window.
void preparePicture(FormWindow& window, const Control& control) {
  if (control.kind() == ControlKind::PictureBox)
    window.pictures().surface(static_cast<const PictureBox&>(control).Picture());
}

}  // namespace

WindowlessPeer::WindowlessPeer(FormWindow& window, Control& control)
    : window_(window), control_(control), drawn_(Painter::bounds(control)) {
  preparePicture(window_, control_);
  window_.invalidate(drawn_);
}

WindowlessPeer::~WindowlessPeer() { window_.invalidate(drawn_); }

AtkObject* WindowlessPeer::accessibleOf(const Control& control) {
  auto* peer = dynamic_cast<WindowlessPeer*>(control.peer());
  if (!peer) return nullptr;
  if (!peer->accessible_) peer->accessible_ = std::make_unique<ControlAccessible>(peer->control_, peer->window_);
  return peer->accessible_->object();
}

void WindowlessPeer::canvasMappedOrUnmapped() {
  if (accessible_) accessible_->changed(Property::Visible);
}

void WindowlessPeer::sync(Property what) {
  if (what == Property::Picture) preparePicture(window_, control_);
  const PixelRect now = Painter::bounds(control_);
  window_.invalidate(drawn_);
  window_.invalidate(now);
  drawn_ = now;
  // A container takes its contents along when it moves, hides, shows or is disabled.
  if (what == Property::Visible || what == Property::Geometry || what == Property::Enabled)
    window_.refreshDescendants(control_, what);
  if (accessible_) accessible_->changed(what);
  // A label names the text box or option mark beside it.
  if (what == Property::Caption) window_.describeWidgets();
}

void WindowlessPeer::repaintNow() {
  window_.invalidate(drawn_);
  window_.paintNow(drawn_);
}

}  // namespace velmora::gtk
