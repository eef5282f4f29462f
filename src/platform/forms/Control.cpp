/*
 * Holds a control's state and mirrors each change to its peer through changed(), which only
 * updates the state when there is no peer. Construction adds the control to its form and
 * destruction removes it, after dropping the peer. Position, visibility and enabled state are
 * worked out recursively up the container chain. Raised events go through Application::runHandler,
 * so a failing handler is reported and not passed on.
 */
#include "platform/forms/Control.h"

#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace velmora::forms {

Control::Control(Form& form, std::string name, ControlKind kind, Control* container)
    : form_(form), name_(std::move(name)), kind_(kind), container_(container) {
  // The control joins its form's list here, before any derived constructor has run.
  form_.addControl(*this);
}

Control::~Control() {
  // The peer is dropped while the control is still in its form's list.
  detachPeer();
  form_.removeControl(*this);
}

void Control::changed(Property what) {
  if (peer_) peer_->sync(what);
}

void Control::setLeft(Twips v) { left_ = v; changed(Property::Geometry); }
void Control::setTop(Twips v) { top_ = v; changed(Property::Geometry); }

void Control::setWidth(Twips v) {
  // The check comes before the assignment, so a refused value leaves the old width in place.
  if (v < 0) throw basic::RuntimeError("invalid property value: negative width");
  width_ = v;
  changed(Property::Geometry);
}

void Control::setHeight(Twips v) {
  if (v < 0) throw basic::RuntimeError("invalid property value: negative height");
  height_ = v;
  changed(Property::Geometry);
}

void Control::Move(Twips left, Twips top, Twips width, Twips height) {
  // All sizes are checked before any field is set, so a refused call changes nothing. Negative
  // left and top values are allowed.
  if (width < 0 || height < 0) throw basic::RuntimeError("invalid property value: negative size");
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  changed(Property::Geometry);
}

void Control::setVisible(bool v) {
  // An unchanged value sends nothing to the peer.
  if (visible_ == v) return;
  visible_ = v;
  changed(Property::Visible);
}

void Control::setEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  changed(Property::Enabled);
}

void Control::setBackColor(Color c) { backColor_ = c; changed(Property::Colors); }
void Control::setForeColor(Color c) { foreColor_ = c; changed(Property::Colors); }
void Control::setFont(const forms::Font& f) { font_ = f; changed(Property::Font); }
// Changes only the size; the rest of the font is kept.
void Control::setFontSize(float points) { font_.size = points; changed(Property::Font); }
void Control::setFontBold(bool bold) { font_.bold = bold; changed(Property::Font); }
void Control::setToolTipText(std::string text) { toolTip_ = std::move(text); changed(Property::ToolTip); }

// Adds offsets up the chain: a control at left 120 inside a frame at left 600 on the form is at
// 720.
Twips Control::absoluteLeft() const { return left_ + (container_ ? container_->absoluteLeft() : 0); }
Twips Control::absoluteTop() const { return top_ + (container_ ? container_->absoluteTop() : 0); }

bool Control::shownOnScreen() const {
  return visible_ && (container_ == nullptr || container_->shownOnScreen());
}

bool Control::enabledThroughContainers() const {
  return enabled_ && (container_ == nullptr || container_->enabledThroughContainers());
}

bool Control::contains(Twips formX, Twips formY) const {
  const Twips x = absoluteLeft(), y = absoluteTop();
  // Half-open ranges: a control 100 wide at x 720 covers 720 to 819, not 820.
  return formX >= x && formX < x + width_ && formY >= y && formY < y + height_;
}

void Control::ZOrder(bool toBottom) { form_.restack(*this, toBottom); }

void Control::SetFocus() {
  // The form learns of the move before the peer takes the focus on screen.
  form_.focusMoved(this);
  if (peer_) peer_->setFocus();
}

void Control::raiseMouseDown(const MouseEvent& e) {
  // The lambda holds e by reference; this is sound because runHandler calls it before returning.
  if (onMouseDown) form_.app().runHandler(handlerName("MouseDown"), [&] { onMouseDown(e); });
}
void Control::raiseMouseUp(const MouseEvent& e) {
  if (onMouseUp) form_.app().runHandler(handlerName("MouseUp"), [&] { onMouseUp(e); });
}
void Control::raiseMouseMove(const MouseEvent& e) {
  if (onMouseMove) form_.app().runHandler(handlerName("MouseMove"), [&] { onMouseMove(e); });
}
void Control::raiseClick() {
  if (onClick) form_.app().runHandler(handlerName("Click"), [&] { onClick(); });
}

void Control::attachPeer(std::unique_ptr<ControlPeer> peer) { peer_ = std::move(peer); }
void Control::detachPeer() { peer_.reset(); }

// Only these four kinds are drawn by the form; every other kind is a widget of its own.
bool Control::windowless() const {
  switch (kind_) {
    case ControlKind::PictureBox:
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Line:
      return true;
    default:
      return false;
  }
}

}  // namespace velmora::forms
