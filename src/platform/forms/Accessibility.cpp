/*
 * Builds the view of a form's controls that assistive technology gets. describeForAccessibility
 * picks a name first, from the given name, then the label's caption, then the control's own
 * caption, then its tooltip. It then picks a role, which for pictures, labels and frames depends
 * on whether a name was found. inTree keeps only windowless controls whose role is not None.
 * accessibleParent climbs the containers to the nearest such control, and accessibleChildren
 * collects a container's children from the form's whole control list. Nothing is cached: every
 * call works it out again from the controls.
 */
#include "platform/forms/Accessibility.h"

#include <algorithm>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"

namespace velmora::forms {

namespace {

// Any of the three button handlers counts; a control with only onMouseMove is not treated as
// reacting.
bool reactsToButtons(const Control& c) { return c.onMouseDown || c.onMouseUp || c.onClick; }

// A caption drawn by the control itself, with its access-key marks.
const std::string* captionOf(const Control& c) {
  // Only these four kinds carry a caption; every other kind gives null, which sends
  // describeForAccessibility on to the next source of a name.
  switch (c.kind()) {
    case ControlKind::Label:
      return &static_cast<const Label&>(c).Caption();
    case ControlKind::Frame:
      return &static_cast<const Frame&>(c).Caption();
    case ControlKind::CommandButton:
      return &static_cast<const CommandButton&>(c).Caption();
    case ControlKind::OptionButton:
      return &static_cast<const OptionButton&>(c).Caption();
    default:
      return nullptr;
  }
}

// Scans every control of the form, so a frame with no children and no name drops out of the tree
// (None).
bool holdsControls(const Control& container) {
  for (const Control* c : container.form().controls())
    if (c->container() == &container) return true;
  return false;
}

AccessibleRole roleByKind(const Control& c, bool named) {
  switch (c.kind()) {
    case ControlKind::PictureBox:
      // A picture that reacts to the mouse is a button; one the window named is an image worth
      // telling about (a logo); any other is decoration.
      if (reactsToButtons(c)) return AccessibleRole::PushButton;
      return named ? AccessibleRole::Image : AccessibleRole::None;
    case ControlKind::Label:
      if (c.onClick) return AccessibleRole::Link;
      return named ? AccessibleRole::Label : AccessibleRole::None;
    case ControlKind::Frame:
      return named || holdsControls(c) ? AccessibleRole::Panel : AccessibleRole::None;
    case ControlKind::Line:
      return AccessibleRole::None;
    case ControlKind::CommandButton:
      return AccessibleRole::PushButton;
    case ControlKind::OptionButton:
      return AccessibleRole::RadioButton;
    case ControlKind::TextBox:
      return AccessibleRole::Text;
    case ControlKind::ProgressBar:
      return AccessibleRole::ProgressBar;
    case ControlKind::Foreign:
      return AccessibleRole::Embedded;
  }
  return AccessibleRole::None;
}

}  // namespace

AccessibleDescription describeForAccessibility(const Control& c) {
  AccessibleDescription d;
  if (!c.accessibleName().empty()) {
    d.name = c.accessibleName();
  } else if (const Control* label = c.accessibleLabel()) {
    if (const std::string* caption = captionOf(*label)) {
      d.name = *caption;
      d.nameMarksAccessKey = true;
    }
  } else if (const std::string* caption = captionOf(c)) {
    d.name = *caption;
    d.nameMarksAccessKey = true;
  } else {
    d.name = c.ToolTipText();
  }
  // The name must come first because an unnamed picture, label or frame becomes None. For example,
  // a Label with caption "" and no tooltip is None, while one with caption "Name" is Label.
  d.role = c.accessibleRole() ? *c.accessibleRole() : roleByKind(c, !d.name.empty());
  // Follows the final role, so a role given by the window also decides the click action.
  d.clickable = d.role == AccessibleRole::PushButton || d.role == AccessibleRole::Link;
  return d;
}

namespace {
bool inTree(const Control& c) {
  // Runs describeForAccessibility again on each call; nothing is stored.
  return c.windowless() && describeForAccessibility(c).role != AccessibleRole::None;
}
}  // namespace

const Control* accessibleParent(const Control& control) {
  // Starts at the container, not the control itself, and skips left-out containers, so their
  // children move up to the next level that is in the tree.
  for (const Control* c = control.container(); c; c = c->container())
    if (inTree(*c)) return c;
  return nullptr;
}

std::vector<const Control*> accessibleChildren(const Form& form, const Control* container) {
  std::vector<const Control*> children;
  for (const Control* c : form.controls())
    if (inTree(*c) && accessibleParent(*c) == container) children.push_back(c);
  // A stable sort keeps the form's control order for controls at the same position.
  std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
    if (a->absoluteTop() != b->absoluteTop()) return a->absoluteTop() < b->absoluteTop();
    return a->absoluteLeft() < b->absoluteLeft();
  });
  return children;
}

}  // namespace velmora::forms
