#pragma once

#include <string>
#include <vector>

namespace velmora::forms {

class Control;
class Form;

// What a control is for assistive technology such as a screen reader, in the runtime's own terms;
// the toolkit's peers translate it into the platform's accessibility objects.
enum class AccessibleRole {
  None,  // decorative: left out of the tree (backgrounds, pressed images, lines, empty boxes)
  PushButton,
  Link,
  Label,
  StatusLine,  // a label whose changes are announced as they happen
  Panel,
  Image,
  RadioButton,
  Text,
  ProgressBar,
  Embedded,  // a foreign control that describes itself (the HTML view)
};

struct AccessibleDescription {
  AccessibleRole role = AccessibleRole::None;
  std::string name;
  // The name is a caption whose "&" marks an access key (shown underlined, not spoken).
  bool nameMarksAccessKey = false;
  // Offers the primary-button click (press, release, click) as its action.
  bool clickable = false;
};

// The role follows from the control's kind and what it reacts to, unless the window has given one;
// the name is the one the window gave, else its label's caption, else its own caption or tooltip.
AccessibleDescription describeForAccessibility(const Control& control);

// The tree that assistive technology sees of the controls the form draws itself (the windowless
// ones): a control that is not left out hangs under its nearest container that is not left out,
// or under the form's surface (null).
const Control* accessibleParent(const Control& control);
// The children of a container (null: the form's surface) in reading order, top to bottom and
// then left to right.
std::vector<const Control*> accessibleChildren(const Form& form, const Control* container);

}  // namespace velmora::forms
