#include "platform/forms/Form.h"

#include <algorithm>

#include "platform/forms/Application.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Timer.h"

namespace velmora::forms {

Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)), caption_(name_) {
  app_.registerForm(*this);
}

Form::~Form() {
  tearDown();
  app_.unregisterForm(*this);
}

void Form::syncPeer(Property p) {
  if (peer_) peer_->sync(p);
}

void Form::Load() {
  if (loaded_ || tornDown_) return;
  loaded_ = true;
  if (Toolkit* tk = app_.toolkit()) {
    peer_ = tk->createFormPeer(*this);
    for (Control* c : controls_) c->attachPeer(peer_->createControlPeer(*c));
  }
  for (Timer* t : timers_) t->reschedule();
  app_.runHandler("Form_Load", [this] { Form_Load(); });
}

void Form::Show() { setVisible(true); }
void Form::Hide() { setVisible(false); }

void Form::setVisible(bool v) {
  if (tornDown_) return;
  if (v) Load();
  if (tornDown_) return;
  if (visible_ == v) {
    // Showing a window that is already shown only brings it forward.
    if (v && peer_) peer_->bringToFront();
    return;
  }
  const bool firstShow = v && !shownBefore_;
  if (firstShow && centred_) {
    left_ = (app_.ScreenWidth() - Width()) / 2;
    top_ = (app_.ScreenHeight() - Height()) / 2;
    syncPeer(Property::Geometry);
  }
  visible_ = v;
  if (v) shownBefore_ = true;
  syncPeer(Property::Visible);
  if (firstShow) app_.runHandler("Form_Resize", [this] { Form_Resize(); });
}

void Form::Unload() {
  if (unloader_) {
    auto unloader = unloader_;
    unloader();
  } else {
    tearDown();
  }
}

void Form::tearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  visible_ = false;
  for (Timer* t : timers_) t->shutDown();
  captured_ = nullptr;
  for (Control* c : controls_) c->detachPeer();
  if (peer_) {
    peer_->destroy();
    peer_.reset();
  }
}

void Form::setCaption(std::string c) {
  // Timers may set the same caption many times a second (the busy indicator every 5 ms); only a
  // change goes to the window system.
  if (c == caption_) return;
  caption_ = std::move(c);
  syncPeer(Property::Caption);
}

void Form::setLeft(Twips v) { left_ = v; syncPeer(Property::Geometry); }
void Form::setTop(Twips v) { top_ = v; syncPeer(Property::Geometry); }

void Form::setWidth(Twips v) {
  clientWidth_ = std::max<Twips>(0, v - frame_.left - frame_.right);
  syncPeer(Property::Geometry);
}

void Form::setHeight(Twips v) {
  clientHeight_ = std::max<Twips>(0, v - frame_.top - frame_.bottom);
  syncPeer(Property::Geometry);
}

void Form::setClientSize(Twips w, Twips h) {
  clientWidth_ = w;
  clientHeight_ = h;
  syncPeer(Property::Geometry);
}

void Form::setWindowState(forms::WindowState s) {
  state_ = s;
  syncPeer(Property::WindowState);
}

void Form::showAlone(Control* control) {
  if (alone_ == control) return;
  alone_ = control;
  syncPeer(Property::ShownAlone);
}

void Form::setMousePointer(forms::MousePointer p) {
  pointer_ = p;
  syncPeer(Property::MousePointer);
}

// --- controls and stacking ---

void Form::addControl(Control& c) { controls_.push_back(&c); }

void Form::removeControl(Control& c) {
  std::erase(controls_, &c);
  if (captured_ == &c) captured_ = nullptr;
  if (focus_ == &c) focus_ = nullptr;
  if (alone_ == &c) alone_ = nullptr;
}

void Form::restack(Control& c, bool toBottom) {
  std::erase(controls_, &c);
  if (toBottom)
    controls_.insert(controls_.begin(), &c);
  else
    controls_.push_back(&c);
  if (c.peer()) c.peer()->sync(Property::Visible);
}

void Form::addTimer(Timer& t) { timers_.push_back(&t); }
void Form::removeTimer(Timer& t) { std::erase(timers_, &t); }

Control* Form::controlAt(Twips x, Twips y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = *it;
    if (c->kind() == ControlKind::Line) continue;  // lines take no mouse input
    if (c->shownOnScreen() && c->contains(x, y)) return c;
  }
  return nullptr;
}

namespace {
MouseEvent eventFor(const Control& c, MouseButton b, Twips x, Twips y) {
  return MouseEvent{b, 0, x - c.absoluteLeft(), y - c.absoluteTop()};
}
}  // namespace

// --- input: the rules live here, not in the peers ---

void Form::pointerPressed(MouseButton button, Twips x, Twips y) {
  if (tornDown_ || captured_) return;  // a second button while one is held goes nowhere
  lastX_ = x;
  lastY_ = y;
  Control* c = controlAt(x, y);
  if (!c || !c->enabledThroughContainers()) return;
  captured_ = c;
  capturedButton_ = button;
  c->raiseMouseDown(eventFor(*c, button, x, y));
}

void Form::pointerReleased(MouseButton button, Twips x, Twips y) {
  if (!captured_ || button != capturedButton_) return;
  Control* c = captured_;
  captured_ = nullptr;
  // The release belongs to the control that got the press, wherever the pointer is and even if the
  // control was hidden in the meantime.
  c->raiseMouseUp(eventFor(*c, button, x, y));
  if (tornDown_ || button != MouseButton::Left) return;
  if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) return;
  if (c->contains(x, y)) c->raiseClick();
}

void Form::pointerCaptureLost() {
  if (!captured_) return;
  Control* c = captured_;
  captured_ = nullptr;
  c->raiseMouseUp(eventFor(*c, capturedButton_, lastX_, lastY_));
}

bool Form::assistedPress(const Control& control) {
  if (tornDown_ || captured_ || !control.enabledThroughContainers()) return false;
  const Twips x = control.absoluteLeft() + control.Width() / 2;
  const Twips y = control.absoluteTop() + control.Height() / 2;
  if (controlAt(x, y) != &control) return false;
  // The pointer comes over the control before it presses, as the mouse's does; a move handler
  // may change what lies there (a link that grows under the pointer).
  pointerMoved(x, y);
  assistedPoint_.emplace(x, y);
  pointerPressed(MouseButton::Left, x, y);
  return true;
}

void Form::assistedRelease() {
  if (!assistedPoint_) return;
  const auto [x, y] = *assistedPoint_;
  assistedPoint_.reset();
  pointerReleased(MouseButton::Left, x, y);
}

void Form::pointerMoved(Twips x, Twips y) {
  if (tornDown_) return;
  lastX_ = x;
  lastY_ = y;
  Control* c = captured_ ? captured_ : controlAt(x, y);
  if (!c || !c->enabledThroughContainers()) return;
  c->raiseMouseMove(eventFor(*c, capturedButton_, x, y));
}

CommandButton* Form::defaultButton() const {
  for (Control* c : controls_)
    if (c->kind() == ControlKind::CommandButton && static_cast<CommandButton*>(c)->isDefault())
      return static_cast<CommandButton*>(c);
  return nullptr;
}

CommandButton* Form::cancelButton() const {
  for (Control* c : controls_)
    if (c->kind() == ControlKind::CommandButton && static_cast<CommandButton*>(c)->isCancel())
      return static_cast<CommandButton*>(c);
  return nullptr;
}

bool Form::keyPressed(Key key, int shiftState) {
  if (tornDown_) return false;
  if (onKeyDown) {
    // A preview that fails has taken the key all the same: it must not act a second time.
    bool taken = true;
    app_.runHandler("Form_KeyDown", [&] { taken = onKeyDown(key, shiftState); });
    if (taken || tornDown_) return true;
  }
  // With Ctrl or Alt held, Enter and Esc are other keys; a control that handles its own keys, like
  // a push button, takes them itself.
  if ((shiftState & (shift::kCtrl | shift::kAlt)) != 0) return false;
  if (focus_ && focus_->handlesOwnKeys()) return false;
  CommandButton* target = nullptr;
  if (key == Key::Enter) {
    // Enter pushes the focused push button, else the default button.
    if (focus_ && focus_->kind() == ControlKind::CommandButton)
      target = static_cast<CommandButton*>(focus_);
    else
      target = defaultButton();
  } else if (key == Key::Escape) {
    target = cancelButton();
  }
  if (!target) return false;
  target->userPushed();
  return true;
}

bool Form::pushByKey(Control& control) {
  if (tornDown_ || captured_ || !control.shownOnScreen() || !control.enabledThroughContainers()) return false;
  const Twips x = control.absoluteLeft() + control.Width() / 2;
  const Twips y = control.absoluteTop() + control.Height() / 2;
  const MouseEvent event = eventFor(control, MouseButton::Left, x, y);
  control.raiseMouseDown(event);
  if (tornDown_) return true;
  control.raiseMouseUp(event);
  // The release's handler may have unloaded the form or removed the control.
  if (tornDown_ || std::find(controls_.begin(), controls_.end(), &control) == controls_.end()) return true;
  control.raiseClick();
  return true;
}

void Form::focusMoved(Control* control) { focus_ = control; }

void Form::peerResized(Twips clientWidth, Twips clientHeight, FrameExtents frame, forms::WindowState state) {
  const bool same = clientWidth == clientWidth_ && clientHeight == clientHeight_ && state == state_ &&
                    frame.left == frame_.left && frame.right == frame_.right && frame.top == frame_.top &&
                    frame.bottom == frame_.bottom;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  frame_ = frame;
  state_ = state;
  if (!same && !tornDown_) app_.runHandler("Form_Resize", [this] { Form_Resize(); });
}

void Form::peerMoved(Twips left, Twips top) {
  left_ = left;
  top_ = top;
}

void Form::closeBoxClicked() {
  if (tornDown_) return;
  app_.runHandler("Form_QueryUnload", [this] { closeBoxPressed(); });
}

}  // namespace velmora::forms
