#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Accessibility.h"
#include "platform/forms/Peers.h"
#include "platform/forms/Types.h"

namespace velmora::forms {

class Form;

enum class ControlKind {
  PictureBox,
  Label,
  TextBox,
  CommandButton,
  OptionButton,
  Frame,
  Line,
  ProgressBar,
  Foreign,
};

// Common state of every visible control. Controls hold their own state and work without a peer;
// a peer, when attached, mirrors the state on screen.
class Control {
 public:
  using MouseHandler = std::function<void(const MouseEvent&)>;

  Control(Form& form, std::string name, ControlKind kind, Control* container);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }
  Form& form() const { return form_; }
  Control* container() const { return container_; }

  Twips Left() const { return left_; }
  Twips Top() const { return top_; }
  Twips Width() const { return width_; }
  Twips Height() const { return height_; }
  void setLeft(Twips v);
  void setTop(Twips v);
  // A negative width or height is refused as a failure of the call, as the classic controls do.
  void setWidth(Twips v);
  void setHeight(Twips v);
  void Move(Twips left, Twips top, Twips width, Twips height);

  bool Visible() const { return visible_; }
  void setVisible(bool v);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v);

  Color BackColor() const { return backColor_; }
  void setBackColor(Color c);
  Color ForeColor() const { return foreColor_; }
  void setForeColor(Color c);
  const forms::Font& Font() const { return font_; }
  void setFont(const forms::Font& f);
  void setFontSize(float points);
  void setFontBold(bool bold);

  const std::string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::string text);

  // Position on the form's client area (containers' offsets added).
  Twips absoluteLeft() const;
  Twips absoluteTop() const;
  // Visible itself and through all of its containers.
  bool shownOnScreen() const;
  // Enabled itself and through all of its containers: only then does it take input.
  bool enabledThroughContainers() const;
  bool contains(Twips formX, Twips formY) const;

  // Moves the control to the top or the bottom of its form's stacking order.
  void ZOrder(bool toBottom = false);

  void SetFocus();
  // Position in the form's keyboard focus order; controls without one follow in creation order.
  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int i) { tabIndex_ = i; changed(Property::Focus); }

  // What a screen reader is told, where the control's kind, caption and tooltip do not say it
  // (describeForAccessibility). Set by the window's constructor, before the window is loaded.
  const std::string& accessibleName() const { return accessibleName_; }
  void setAccessibleName(std::string name) { accessibleName_ = std::move(name); }
  // Named by that control's caption: the label beside a text box or under an option mark.
  const Control* accessibleLabel() const { return accessibleLabel_; }
  void setAccessibleLabel(const Control& label) { accessibleLabel_ = &label; }
  const std::optional<AccessibleRole>& accessibleRole() const { return accessibleRole_; }
  void setAccessibleRole(AccessibleRole role) { accessibleRole_ = role; }

  // Events; the window's code connects its handlers here.
  MouseHandler onMouseDown;
  MouseHandler onMouseUp;
  MouseHandler onMouseMove;
  std::function<void()> onClick;

  // Raised by the runtime's input dispatch; each goes through the handler boundary.
  void raiseMouseDown(const MouseEvent& e);
  void raiseMouseUp(const MouseEvent& e);
  void raiseMouseMove(const MouseEvent& e);
  virtual void raiseClick();

  void attachPeer(std::unique_ptr<ControlPeer> peer);
  void detachPeer();
  ControlPeer* peer() const { return peer_.get(); }

  // Whether the control is drawn by its form rather than being a widget of its own. Windowless
  // controls get their mouse input from the form's hit test.
  bool windowless() const;
  // Whether the control takes every key itself while it has the focus, Enter and Esc included, as
  // a push button takes Enter: the form's default and cancel buttons then leave those keys alone.
  virtual bool handlesOwnKeys() const { return false; }

 protected:
  void changed(Property what);
  std::string handlerName(const char* event) const { return name_ + "_" + event; }

 private:
  Form& form_;
  std::string name_;
  ControlKind kind_;
  Control* container_;
  Twips left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  Color backColor_ = colors::kButtonFace;
  Color foreColor_ = colors::kWindowText;
  forms::Font font_;
  std::string toolTip_;
  int tabIndex_ = -1;
  std::string accessibleName_;
  const Control* accessibleLabel_ = nullptr;
  std::optional<AccessibleRole> accessibleRole_;
  std::unique_ptr<ControlPeer> peer_;
};

}  // namespace velmora::forms
