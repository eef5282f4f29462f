/*
 * Gives a control's GTK widget its place, visibility, sensitivity, tooltip, style sheet and
 * accessible name, and registers it with the window for focus. A subclass hands over its widget
 * through setWidget or setForeignWidget and then calls showState; sync applies one changed
 * property and then passes it to syncOwn. The outer widget is the one the client area places and
 * shows; the inner one takes focus, CSS and the accessible name. removeWidget undoes all of this,
 * and runs before each new widget is set and in the destructor.
 */
#include "platform/gtk/WidgetPeer.h"


#include <glibmm/main.h>

#include "platform/gtk/AccessKey.h"
#include "platform/gtk/ClientArea.h"
#include "platform/gtk/Colors.h"
#include "platform/gtk/DeleteLater.h"
#include "platform/gtk/Fonts.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/Geometry.h"
#include "platform/log/Log.h"

namespace velmora::gtk {

using namespace forms;

namespace {

PixelRect rectOf(const Control& c) { return pixelRect(c.absoluteLeft(), c.absoluteTop(), c.Width(), c.Height()); }

}  // namespace

WidgetPeer::WidgetPeer(FormWindow& window, Control& control) : window_(window), control_(control) {}

WidgetPeer::~WidgetPeer() { removeWidget(); }

void WidgetPeer::setWidget(std::unique_ptr<Gtk::Widget> outer, Gtk::Widget& inner) {
  // Any previous widget is taken down first, so a peer holds one widget at a time.
  removeWidget();
  owned_ = std::move(outer);
  outer_ = owned_.get();
  inner_ = &inner;
  foreign_ = false;
  window_.registerFocusable(*inner_, control_);
}

void WidgetPeer::setForeignWidget(Gtk::Widget& widget) {
  removeWidget();
  // The view's owner keeps its own reference; this one keeps the widget alive while it is ours.
  g_object_ref(widget.gobj());
  outer_ = inner_ = &widget;
  foreign_ = true;
  window_.registerFocusable(widget, control_);
}

void WidgetPeer::removeWidget() {
  // Connections end even when no widget is set, so handlers added through keep never reach a
  // widget being removed.
  for (auto& c : connections_) c.disconnect();
  connections_.clear();
  if (!outer_) return;
  window_.unregisterFocusable(*inner_);
  if (css_) inner_->get_style_context()->remove_provider(css_);
  css_.reset();
  window_.clientArea().unplace(*outer_);
  if (foreign_) {
    // The C++ wrapper belongs to the owner and may be gone by then; the reference is the GObject's.
    GtkWidget* widget = outer_->gobj();
    // The reference is dropped on idle, after the current event, as deleteLater does for an owned
    // widget.
    Glib::signal_idle().connect_once([widget] { g_object_unref(widget); });
  } else {
    deleteLater(std::move(owned_));
  }
  outer_ = inner_ = nullptr;
  window_.updateFocusChain();
}

void WidgetPeer::showState() {
  if (!outer_) return;
  applyCss();
  showToolTip();
  showSensitivity();
  place();
  showVisibility();
  window_.updateFocusChain();
}

// Common properties are handled here; every property, handled or not, also reaches syncOwn.
void WidgetPeer::sync(Property what) {
  if (!outer_) return;
  switch (what) {
    case Property::Visible:
      showVisibility();
      break;
    case Property::Enabled:
      showSensitivity();
      break;
    // A resize to zero width or height hides the widget, so visibility is recomputed on each move.
    case Property::Geometry:
      place();
      showVisibility();
      break;
    case Property::Colors:
    case Property::Font:
      applyCss();
      break;
    case Property::ToolTip:
      showToolTip();
      break;
    case Property::Focus:
      window_.updateFocusChain();
      break;
    default:
      break;
  }
  syncOwn(what);
}

void WidgetPeer::place() { window_.clientArea().place(*outer_, rectOf(control_)); }

void WidgetPeer::showVisibility() {
  const PixelRect r = rectOf(control_);
  // For example, a shown control 0 pixels high stays hidden.
  outer_->set_visible(control_.shownOnScreen() && r.width > 0 && r.height > 0);
}

void WidgetPeer::showSensitivity() { outer_->set_sensitive(control_.enabledThroughContainers()); }

void WidgetPeer::showToolTip() {
  // An empty tooltip turns the tooltip off instead of setting empty text.
  if (control_.ToolTipText().empty())
    outer_->set_has_tooltip(false);
  else
    outer_->set_tooltip_text(control_.ToolTipText());
}

void WidgetPeer::restyle() {
  if (outer_) applyCss();
}

// Each call replaces the previous provider; an empty sheet leaves the theme's look alone.
void WidgetPeer::applyCss() {
  const std::string sheet = css();
  auto context = inner_->get_style_context();
  if (css_) context->remove_provider(css_);
  css_.reset();
  if (sheet.empty()) return;
  css_ = Gtk::CssProvider::create();
  try {
    css_->load_from_data(sheet);
  } catch (const Glib::Error& e) {
    log::warning("style of " + control_.name() + " not applied: " + e.what().raw());
  }
  context->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::string WidgetPeer::backgroundDeclaration() const {
  if (Colors::isSystem(control_.BackColor())) return {};
  // The background-image is cleared so a theme's image or gradient does not cover the colour.
  return "background-image: none; background-color: " + Colors::css(control_.BackColor()) + "; ";
}

std::string WidgetPeer::colorDeclaration() const {
  if (Colors::isSystem(control_.ForeColor())) return {};
  return "color: " + Colors::css(control_.ForeColor()) + "; ";
}

std::string WidgetPeer::fontDeclaration() const { return Fonts::css(control_.Font()); }

void WidgetPeer::repaintNow() {
  // Only a visible widget's rectangle is painted at once.
  if (outer_ && outer_->get_visible()) window_.paintNow(rectOf(control_));
}

void WidgetPeer::describeForAssistiveTechnology() {
  if (!inner_ || (control_.accessibleName().empty() && !control_.accessibleLabel())) return;
  AtkObject* object = gtk_widget_get_accessible(inner_->gobj());
  const AccessibleDescription d = describeForAccessibility(control_);
  // When the name marks an access key, the text without the marker is what gets announced.
  const std::string name = d.nameMarksAccessKey ? AccessKey::parse(d.name).text : d.name;
  const char* shown = atk_object_get_name(object);
  // The name is set only when it differs from what the object already has.
  if (!shown || name != shown) atk_object_set_name(object, name.c_str());
  if (const Control* label = control_.accessibleLabel()) {
    // The relation goes both ways, and only when the label has an accessible object.
    if (AtkObject* target = window_.accessibleOf(*label)) {
      atk_object_add_relationship(object, ATK_RELATION_LABELLED_BY, target);
      atk_object_add_relationship(target, ATK_RELATION_LABEL_FOR, object);
    }
  }
}

void WidgetPeer::setFocus() {
  if (inner_) inner_->grab_focus();
}

}  // namespace velmora::gtk
