/*
 * Gives each control that the canvas draws an ATK object whose methods forward to a
 * ControlAccessible owner, which answers from the control's model and the form window. The
 * constructor sets the owner pointer and the destructor clears it, so a GObject still referenced
 * elsewhere then answers with empty values and a defunct state. Tracked states are cached in
 * reported_ and the name in reportedName_, so changed() signals only real differences. A click is
 * done in two deferred steps, a press from the idle loop and then a timed release, with one
 * GObject reference held across both.
 */
#include "platform/gtk/ControlAccessible.h"

#include <gtkmm/widget.h>

#include "platform/forms/Form.h"
#include "platform/gtk/AccessKey.h"
#include "platform/gtk/Canvas.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/Painter.h"
#include "platform/gtk/WindowlessPeer.h"

using velmora::gtk::ControlAccessible;

// The GObject side. Its methods ask the owner, which knows the control; without an owner the
// object is defunct.
struct VelmoraControlAccessible {
  // Must stay the first member: the casts in ownerOf and ControlAccessible treat the instance
  // pointer as this struct.
  AtkObject parent;
  // Null before the constructor sets it and after the destructor clears it; every callback checks
  // it first.
  ControlAccessible* owner;
};

struct VelmoraControlAccessibleClass {
  AtkObjectClass parent_class;
};

static void velmora_control_accessible_component_init(AtkComponentIface* iface);
static void velmora_control_accessible_action_init(AtkActionIface* iface);

// Registers the type with two interfaces: the component one for extents and the action one for the
// click.
G_DEFINE_TYPE_WITH_CODE(VelmoraControlAccessible, velmora_control_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, velmora_control_accessible_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, velmora_control_accessible_action_init))

namespace {

// How long the pressed state shows before assistive technology's click releases the button, so
// that a sighted helper sees the button go down as with the mouse.
constexpr guint kPressShownMilliseconds = 100;

// The AtkObject, AtkComponent and AtkAction pointers that the callbacks receive all point at the
// same instance, so one cast serves every callback.
ControlAccessible* ownerOf(gpointer object) {
  return reinterpret_cast<VelmoraControlAccessible*>(object)->owner;
}

const char* nameOf(AtkObject* object) {
  ControlAccessible* owner = ownerOf(object);
  return owner ? owner->name() : "";
}

AtkObject* parentOf(AtkObject* object) {
  ControlAccessible* owner = ownerOf(object);
  return owner ? owner->parent() : nullptr;
}

gint indexInParentOf(AtkObject* object) {
  ControlAccessible* owner = ownerOf(object);
  return owner ? owner->indexInParent() : -1;
}

gint childCountOf(AtkObject* object) {
  ControlAccessible* owner = ownerOf(object);
  return owner ? owner->childCount() : 0;
}

// ATK expects a new reference from ref_child, hence the extra ref; null when the owner is gone or
// the index is out of range.
AtkObject* refChild(AtkObject* object, gint index) {
  ControlAccessible* owner = ownerOf(object);
  AtkObject* child = owner ? owner->child(index) : nullptr;
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// Returns a new set that the caller owns; a defunct object reports only ATK_STATE_DEFUNCT.
AtkStateSet* refStateSet(AtkObject* object) {
  if (ControlAccessible* owner = ownerOf(object)) return owner->states();
  AtkStateSet* states = atk_state_set_new();
  atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  return states;
}

// Name, value and struct are allocated with GLib so that the caller can free the set with the
// usual ATK attribute-set release.
AtkAttribute* attribute(const char* name, const char* value) {
  auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  a->name = g_strdup(name);
  a->value = g_strdup(value);
  return a;
}

// Only status lines return attributes; every other control returns null.
AtkAttributeSet* attributesOf(AtkObject* object) {
  ControlAccessible* owner = ownerOf(object);
  if (!owner || !owner->announcesChanges()) return nullptr;
  // A live region: screen readers read each new text without the user going there.
  AtkAttributeSet* set = nullptr;
  set = g_slist_append(set, attribute("live", "polite"));
  set = g_slist_append(set, attribute("container-live", "polite"));
  set = g_slist_append(set, attribute("atomic", "true"));
  return set;
}

// Starts from screen coordinates and subtracts an origin for the other coordinate types; for
// example, a control at screen (500, 300) in a window whose client area starts at (400, 200)
// reports (100, 100) for ATK_XY_WINDOW, and ATK_XY_SCREEN keeps the offset at zero.
void extentsOf(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  *x = *y = *width = *height = 0;
  ControlAccessible* owner = ownerOf(component);
  if (!owner) return;
  owner->screenExtents(*x, *y, *width, *height);
  int ox = 0, oy = 0;
  if (type == ATK_XY_WINDOW) {
    owner->windowOrigin(ox, oy);
  } else if (type == ATK_XY_PARENT) {
    AtkObject* parent = owner->parent();
    int w = 0, h = 0;
    if (parent && ATK_IS_COMPONENT(parent)) atk_component_get_extents(ATK_COMPONENT(parent), &ox, &oy, &w, &h, ATK_XY_SCREEN);
  }
  *x -= ox;
  *y -= oy;
}

gint actionCount(AtkAction* action) {
  ControlAccessible* owner = ownerOf(action);
  return owner && owner->clickable() ? 1 : 0;
}

// Index 0 is the only action, and it exists only while the control is clickable.
const gchar* actionName(AtkAction* action, gint index) { return index == 0 && actionCount(action) ? "click" : nullptr; }

gboolean doAction(AtkAction* action, gint index) {
  ControlAccessible* owner = ownerOf(action);
  // True means the press was scheduled, not that it has happened.
  return index == 0 && owner && owner->click();
}

// Drops the reference taken in click(); if the owner went away meanwhile, the release is skipped.
gboolean releaseLater(gpointer object) {
  if (ControlAccessible* owner = ownerOf(object)) owner->control().form().assistedRelease();
  g_object_unref(object);
  return G_SOURCE_REMOVE;
}

gboolean pressLater(gpointer object) {
  // The press may unload the form: its controls then have no owner here any more.
  ControlAccessible* owner = ownerOf(object);
  // On a successful press the reference passes on to releaseLater; otherwise it is dropped here.
  if (owner && owner->control().form().assistedPress(owner->control())) {
    g_timeout_add(kPressShownMilliseconds, releaseLater, object);
    return G_SOURCE_REMOVE;
  }
  g_object_unref(object);
  return G_SOURCE_REMOVE;
}

}  // namespace

static void velmora_control_accessible_init(VelmoraControlAccessible* self) { self->owner = nullptr; }

static void velmora_control_accessible_class_init(VelmoraControlAccessibleClass* klass) {
  AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
  object->get_name = nameOf;
  object->get_parent = parentOf;
  object->get_index_in_parent = indexInParentOf;
  object->get_n_children = childCountOf;
  object->ref_child = refChild;
  object->ref_state_set = refStateSet;
  object->get_attributes = attributesOf;
}

static void velmora_control_accessible_component_init(AtkComponentIface* iface) { iface->get_extents = extentsOf; }

static void velmora_control_accessible_action_init(AtkActionIface* iface) {
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
  iface->do_action = doAction;
}

namespace velmora::gtk {

using namespace forms;

namespace {

// AccessibleRole::None and any role not listed map to ATK_ROLE_UNKNOWN.
AtkRole atkRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::Link:
      return ATK_ROLE_LINK;
    case AccessibleRole::Label:
      return ATK_ROLE_LABEL;
    case AccessibleRole::StatusLine:
      return ATK_ROLE_STATUSBAR;
    case AccessibleRole::Panel:
      return ATK_ROLE_PANEL;
    case AccessibleRole::Image:
      return ATK_ROLE_IMAGE;
    case AccessibleRole::RadioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::Text:
      return ATK_ROLE_TEXT;
    case AccessibleRole::ProgressBar:
      return ATK_ROLE_PROGRESS_BAR;
    case AccessibleRole::Embedded:
      return ATK_ROLE_EMBEDDED;
    case AccessibleRole::None:
      break;
  }
  return ATK_ROLE_UNKNOWN;
}

// The only states that announceStates compares and signals.
constexpr AtkStateType kTrackedStates[] = {ATK_STATE_VISIBLE, ATK_STATE_SHOWING, ATK_STATE_ENABLED,
                                           ATK_STATE_SENSITIVE};

}  // namespace

ControlAccessible::ControlAccessible(Control& control, FormWindow& window)
    : control_(control),
      window_(window),
      object_(ATK_OBJECT(g_object_new(velmora_control_accessible_get_type(), nullptr))),
      reported_(nullptr) {
  // Set before anything else so that callbacks made during construction already find an owner.
  reinterpret_cast<VelmoraControlAccessible*>(object_)->owner = this;
  atk_object_set_role(object_, atkRole(describeForAccessibility(control_).role));
  // Snapshots of the name and states, so that the first changes are measured against what existed
  // at construction.
  reportedName_ = name();
  reported_ = statesNow();
}

ControlAccessible::~ControlAccessible() {
  // Cleared before the defunct notice, so listeners that query during it see an ownerless object;
  // the GObject itself lives on while others hold references.
  reinterpret_cast<VelmoraControlAccessible*>(object_)->owner = nullptr;
  atk_object_notify_state_change(object_, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(reported_);
  g_object_unref(object_);
}

const char* ControlAccessible::name() {
  const AccessibleDescription d = describeForAccessibility(control_);
  // Stored in name_ so that the returned pointer stays valid until the next call.
  name_ = d.nameMarksAccessKey ? AccessKey::parse(d.name).text : d.name;
  return name_.c_str();
}

// Returns a new set the caller owns; SHOWING is added only together with VISIBLE and only when the
// canvas is mapped.
AtkStateSet* ControlAccessible::statesNow() const {
  AtkStateSet* states = atk_state_set_new();
  if (control_.enabledThroughContainers()) {
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  }
  if (control_.shownOnScreen()) {
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (window_.canvas().get_mapped()) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  return states;
}

AtkStateSet* ControlAccessible::states() const { return statesNow(); }

void ControlAccessible::announceStates() {
  AtkStateSet* now = statesNow();
  // Signals only the tracked states whose presence differs from the last reported set, then keeps
  // the new set as the reference.
  for (AtkStateType state : kTrackedStates) {
    const bool isNow = atk_state_set_contains_state(now, state);
    if (isNow != static_cast<bool>(atk_state_set_contains_state(reported_, state)))
      atk_object_notify_state_change(object_, state, isNow);
  }
  g_object_unref(reported_);
  reported_ = now;
}

void ControlAccessible::changed(Property what) {
  switch (what) {
    case Property::Visible:
    case Property::Enabled:
      announceStates();
      break;
    case Property::Geometry: {
      AtkRectangle r{};
      screenExtents(r.x, r.y, r.width, r.height);
      g_signal_emit_by_name(object_, "bounds-changed", &r);
      break;
    }
    case Property::Caption:
    case Property::ToolTip:
      // name() refreshes name_, so the next line copies the name just computed.
      if (reportedName_ != name()) {
        reportedName_ = name_;
        g_object_notify(G_OBJECT(object_), "accessible-name");
      }
      break;
    default:
      break;
  }
}

// Painter::bounds is taken as canvas-relative: it is moved into top-level coordinates and then
// offset by the window origin; a control at canvas x=10, with the canvas at x=5 in the top-level
// and an origin of x=400, reports 415.
void ControlAccessible::screenExtents(int& x, int& y, int& width, int& height) const {
  const PixelRect r = Painter::bounds(control_);
  Canvas& canvas = window_.canvas();
  int wx = r.x, wy = r.y;
  Gtk::Widget* top = canvas.get_toplevel();
  if (top && top != &canvas) canvas.translate_coordinates(*top, r.x, r.y, wx, wy);
  int ox = 0, oy = 0;
  windowOrigin(ox, oy);
  x = ox + wx;
  y = oy + wy;
  width = r.width;
  height = r.height;
}

// Stays (0, 0) while the top-level has no GDK window.
void ControlAccessible::windowOrigin(int& x, int& y) const {
  x = y = 0;
  Gtk::Widget* top = window_.canvas().get_toplevel();
  if (top && top->get_window()) top->get_window()->get_origin(x, y);
}

// Uses the container's drawn accessible if it has one; otherwise it falls back to the canvas
// widget's accessible.
AtkObject* ControlAccessible::parent() const {
  if (const Control* container = accessibleParent(control_))
    if (AtkObject* object = WindowlessPeer::accessibleOf(*container)) return object;
  return gtk_widget_get_accessible(window_.canvas().Gtk::Widget::gobj());
}

// The position among the controls listed for the same accessible parent; -1 when the control is
// not among them.
int ControlAccessible::indexInParent() const {
  const auto siblings = accessibleChildren(control_.form(), accessibleParent(control_));
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == &control_) return static_cast<int>(i);
  return -1;
}

int ControlAccessible::childCount() const {
  return static_cast<int>(accessibleChildren(control_.form(), &control_).size());
}

AtkObject* ControlAccessible::child(int index) const {
  const auto children = accessibleChildren(control_.form(), &control_);
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return WindowlessPeer::accessibleOf(*children[static_cast<std::size_t>(index)]);
}

bool ControlAccessible::clickable() const { return describeForAccessibility(control_).clickable; }

bool ControlAccessible::announcesChanges() const {
  return describeForAccessibility(control_).role == AccessibleRole::StatusLine;
}

// Refuses controls that are not clickable, disabled through a container, or not shown.
bool ControlAccessible::click() {
  if (!clickable() || !control_.enabledThroughContainers() || !control_.shownOnScreen()) return false;
  // Later, from the loop: the handlers may run nested loops, and the caller waits for an answer.
  g_object_ref(object_);
  g_idle_add(pressLater, object_);
  return true;
}

}  // namespace velmora::gtk
