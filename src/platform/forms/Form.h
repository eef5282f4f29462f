#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Peers.h"
#include "platform/forms/Types.h"

namespace velmora::forms {

class Application;
class CommandButton;
class Timer;

// The space the window manager's frame takes around the client area, in twips.
struct FrameExtents {
  Twips left = 0, right = 0, top = 0, bottom = 0;
};

// A window with its controls. Created and loaded on first use (FormInstance), shown modeless,
// hidden, unloaded. The subclass declares its controls as members and overrides Form_Load and the
// other form events; control events are connected in its constructor.
class Form {
 public:
  Form(Application& app, std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }

  // --- lifecycle ---
  // Attaches the peers and runs Form_Load; does nothing when already loaded.
  void Load();
  bool loaded() const { return loaded_; }
  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  // Unloads the window: it disappears, its timers stop, and the next use creates it afresh.
  void Unload();
  // Ends the form's life on screen without any event (Unload and the application's End use it).
  void tearDown();

  // --- properties ---
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string c);
  forms::BorderStyle BorderStyle() const { return border_; }
  void setBorderStyle(forms::BorderStyle b) { border_ = b; syncPeer(Property::Style); }
  Color BackColor() const { return backColor_; }
  void setBackColor(Color c) { backColor_ = c; syncPeer(Property::Colors); }
  // A compiled-in picture drawn unscaled from the top-left corner of the client area.
  const std::string& Picture() const { return picture_; }
  void setPicture(std::string p) { picture_ = std::move(p); syncPeer(Property::Picture); }
  const std::string& Icon() const { return icon_; }
  void setIcon(std::string i) { icon_ = std::move(i); syncPeer(Property::Icon); }
  forms::Font& defaultFont() { return font_; }

  // Outer size and position, frame included.
  Twips Left() const { return left_; }
  Twips Top() const { return top_; }
  Twips Width() const { return clientWidth_ + frame_.left + frame_.right; }
  Twips Height() const { return clientHeight_ + frame_.top + frame_.bottom; }
  void setLeft(Twips v);
  void setTop(Twips v);
  void setWidth(Twips v);
  void setHeight(Twips v);
  Twips ScaleWidth() const { return clientWidth_; }
  Twips ScaleHeight() const { return clientHeight_; }
  // Design size of the client area; a peer reports the real size through peerResized.
  void setClientSize(Twips w, Twips h);
  const FrameExtents& frameExtents() const { return frame_; }
  forms::WindowState WindowState() const { return state_; }
  void setWindowState(forms::WindowState s);
  // Shows the control alone, filling the screen, with the rest of the window hidden; null brings the
  // window back as it was. Place and size stay the window's own meanwhile.
  Control* shownAlone() const { return alone_; }
  void showAlone(Control* control);
  forms::MousePointer MousePointer() const { return pointer_; }
  void setMousePointer(forms::MousePointer p);
  bool centredAtFirstShow() const { return centred_; }
  void setCentredAtFirstShow(bool c) { centred_ = c; }
  // Left and Top name the outer corner, frame included. A window placed by its client area opens
  // with the client area at Left, Top instead, wherever the window manager's frame then goes; the
  // frame learnt on screen makes Left and Top the outer corner again from there on.
  bool placedByClientArea() const { return clientPlaced_; }
  void setPlacedByClientArea(bool p) { clientPlaced_ = p; syncPeer(Property::Geometry); }

  Control* ActiveControl() const { return focus_; }

  // --- form events ---
  // The key preview: sees every key before the controls do and returns whether it took the key.
  std::function<bool(Key key, int shiftState)> onKeyDown;
  virtual void Form_Load() {}
  virtual void Form_Resize() {}
  // The close box in the caption bar. Unloads the window unless a subclass decides otherwise.
  virtual void closeBoxPressed() { Unload(); }
  // Whether something of the window still plays out after its controls have gone (a sound). When
  // the application ends, the process waits for it a little before it exits.
  virtual bool playingOut() const { return false; }

  // --- input from the peer, in twips relative to the client area ---
  void pointerPressed(MouseButton button, Twips x, Twips y);
  void pointerReleased(MouseButton button, Twips x, Twips y);
  void pointerMoved(Twips x, Twips y);
  // The toolkit lost the press's pointer grab (another window took it) and no release will come:
  // the pressed control gets its release where the pointer was last seen, without a click, so that
  // every press is followed by a release and the form takes presses again.
  void pointerCaptureLost();
  // Assistive technology's click on a windowless control, in two steps so that a pressed state can
  // show in between: the pointer goes to the control's middle and the primary button goes down
  // there; the release lets it up at the same place, and the click follows as for the mouse.
  // Returns false, doing nothing, where the mouse could not press the control (hidden, covered,
  // disabled, or a button already held).
  bool assistedPress(const Control& control);
  void assistedRelease();
  // A key went down while the window had the keyboard; shiftState is a sum of the shift:: values.
  // The form's key preview sees it first; then Enter and Esc go to the default and cancel buttons,
  // unless the focus is on a control that handles its own keys. Returns whether the form took the
  // key; a key it leaves goes on to the focused control.
  bool keyPressed(Key key, int shiftState = shift::kNone);
  // Pushes a control from the keyboard as the mouse would: press, release and click on its middle,
  // each through its own handler. A hidden or disabled control, or one while the mouse holds a
  // press, gets nothing; returns whether the control was pushed.
  bool pushByKey(Control& control);
  void focusMoved(Control* control);
  void peerResized(Twips clientWidth, Twips clientHeight, FrameExtents frame, forms::WindowState state);
  void peerMoved(Twips left, Twips top);
  void closeBoxClicked();

  // --- for the runtime and the peers ---
  // Every control, bottom of the stacking order first.
  const std::vector<Control*>& controls() const { return controls_; }
  void addControl(Control& c);
  void removeControl(Control& c);
  void restack(Control& c, bool toBottom);
  void addTimer(Timer& t);
  void removeTimer(Timer& t);
  bool timersLive() const { return loaded_ && !tornDown_; }
  FormPeer* peer() const { return peer_.get(); }
  Control* controlAt(Twips x, Twips y) const;
  Control* capturedControl() const { return captured_; }
  void setUnloader(std::function<void()> unloader) { unloader_ = std::move(unloader); }

 private:
  void syncPeer(Property p);
  CommandButton* defaultButton() const;
  CommandButton* cancelButton() const;

  Application& app_;
  std::string name_;
  std::string caption_;
  forms::BorderStyle border_ = BorderStyle::Sizable;
  Color backColor_ = colors::kButtonFace;
  std::string picture_;
  std::string icon_;
  forms::Font font_;
  Twips left_ = 0, top_ = 0, clientWidth_ = 0, clientHeight_ = 0;
  FrameExtents frame_;
  forms::WindowState state_ = WindowState::Normal;
  forms::MousePointer pointer_ = MousePointer::Default;
  bool centred_ = false;
  bool clientPlaced_ = false;
  bool loaded_ = false;
  bool tornDown_ = false;
  bool visible_ = false;
  bool shownBefore_ = false;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  Control* focus_ = nullptr;
  Control* alone_ = nullptr;
  Control* captured_ = nullptr;
  MouseButton capturedButton_ = MouseButton::Left;
  Twips lastX_ = 0, lastY_ = 0;
  std::optional<std::pair<Twips, Twips>> assistedPoint_;
  std::unique_ptr<FormPeer> peer_;
  std::function<void()> unloader_;
};

}  // namespace velmora::forms
