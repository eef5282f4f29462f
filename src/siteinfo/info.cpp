/*
 * Builds the site information window and fills it from a PageSource. The constructor lays the
 * controls out in twips and wires the clicks. Form_Load and Refresh run the fill steps, and each
 * step reads the source again. Counting and forgetting logins answer through callbacks that hold a
 * weak pointer to alive_, so an answer that arrives after the window object is gone does nothing.
 */
#include "siteinfo/info.h"

#include <string>
#include "platform/forms/Application.h"
#include "platform/html/LoginForms.h"

namespace velmora::siteinfo {

using namespace forms;

namespace {
using colors::kBlue;
using colors::kGreen;
// The connection line's row starts at 3870, so the logins row starts at 3870 + 300 = 4170.
constexpr Twips kConnectionLineHeight = 300;
// The rows below the window's own controls, one after the other: how the page came, the site's
// saved logins, its content blocking.
constexpr Twips kRowHeight = 390;
constexpr Twips kLoginsRowTop = 3870 + kConnectionLineHeight;
// 4170 + 390 = 4560; the client area ends one row lower, at 4560 + 390 = 4950 twips.
constexpr Twips kBlockingRowTop = kLoginsRowTop + kRowHeight;
}  // namespace

std::string savedLoginsLine(std::size_t count) { return "Gespeicherte Anmeldungen: " + std::to_string(count); }

std::string forgetLoginsQuestion(const std::string& host) {
  return "Alle gespeicherten Anmeldungen für " + host + " vergessen?";
}

// Each control is created on this form under its own name; page_ is a reference, so the PageSource
// must outlive the window.
info::info(Application& app, PageSource& page)
    : Form(app, "info"),
      Label1(*this, "Label1"),
      Frame1(*this, "Frame1"),
      Text1(*this, "Text1"),
      Frame2(*this, "Frame2"),
      Text2(*this, "Text2"),
      Frame3(*this, "Frame3"),
      Text3(*this, "Text3"),
      Command2(*this, "Command2"),
      Command1(*this, "Command1"),
      connectionLine(*this, "connectionLine"),
      loginsLine(*this, "loginsLine"),
      forgetLogins(*this, "forgetLogins"),
      blockingLine(*this, "blockingLine"),
      blockingSwitch(*this, "blockingSwitch"),
      page_(page) {
  setCaption("Site information");
  setBorderStyle(BorderStyle::FixedDialog);
  // The window's own area, and the rows below it.
  setClientSize(5535, kBlockingRowTop + kRowHeight);
  setCentredAtFirstShow(true);
  setBackColor(colors::kBlack);
  setPicture("dark-pattern");
  setIcon("info-icon");

  // A bordered, see-through box around the three fields: it spans 120 to 3135, past the last box's
  // end at 2400 + 615 = 3015.
  Label1.Move(120, 120, 5295, 3015);
  Label1.setCaption("");
  Label1.setTransparent(true);
  Label1.setBordered(true);

  const Font heading{.name = "MS Sans Serif", .size = 8.25f, .bold = true};
  struct Field {
    Frame& frame;
    Twips frameTop, frameHeight;
    const char* caption;
    TextBox& box;
    Twips boxTop;
  };
  // Frames and boxes share left 240 and width 5055; each box starts 240 below its frame's top and
  // is 615 tall.
  const Field fields[] = {
      {Frame1, 240, 375, "Site's Title", Text1, 480},
      {Frame2, 1200, 375, "URL entered", Text2, 1440},
      {Frame3, 2160, 495, "Location URL", Text3, 2400},
  };
  for (const auto& f : fields) {
    f.frame.Move(240, f.frameTop, 5055, f.frameHeight);
    f.frame.setCaption(f.caption);
    f.frame.setBackColor(colors::kBlack);
    f.frame.setForeColor(kBlue);
    f.frame.setFont(heading);
    f.box.Move(240, f.boxTop, 5055, 615);
    f.box.setMultiLine(true);
    f.box.setBackColor(kGreen);
    f.box.setForeColor(colors::kWindowText);
    // A screen reader names each box by the heading above it.
    f.box.setAccessibleLabel(f.frame);
  }

  Command2.Move(480, 3360, 2535, 315);
  Command2.setCaption("&Refresh");
  Command1.Move(3960, 3360, 1095, 315);
  Command1.setCaption("&Close");
  for (CommandButton* b : {&Command2, &Command1}) {
    b->setGraphical(true);
    b->setBackColor(kGreen);
  }
  connectionLine.Move(240, 3870, 5055, 225);
  connectionLine.setCaption("");
  connectionLine.setTransparent(true);
  connectionLine.setForeColor(kGreen);
  loginsLine.Move(240, kLoginsRowTop + 30, 3600, 225);
  loginsLine.setCaption("");
  loginsLine.setTransparent(true);
  loginsLine.setForeColor(kGreen);
  forgetLogins.Move(3960, kLoginsRowTop, 1095, 315);
  forgetLogins.setCaption(kForgetLoginsCaption);
  forgetLogins.setGraphical(true);
  forgetLogins.setBackColor(kGreen);
  forgetLogins.setVisible(false);

  blockingLine.Move(240, kBlockingRowTop + 30, 3135, 225);
  blockingLine.setCaption("");
  blockingLine.setTransparent(true);
  blockingLine.setForeColor(kGreen);
  blockingSwitch.Move(3480, kBlockingRowTop, 1815, 315);
  blockingSwitch.setGraphical(true);
  blockingSwitch.setBackColor(kGreen);
  blockingSwitch.setVisible(false);
  blockingSwitch.onClick = [this] { blockingSwitch_Click(); };

  int tab = 0;
  // Tab order: Close 0, the three boxes 1 to 3, Refresh 4; the lower rows' controls get no index
  // here.
  for (Control* c : std::initializer_list<Control*>{&Command1, &Text1, &Text2, &Text3, &Command2}) c->setTabIndex(tab++);
  Command2.onClick = [this] { Command2_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  forgetLogins.onClick = [this] { forgetLogins_Click(); };
}

void info::fillTitle() {
  Text1.setText(page_.pageTitle());
  if (Text1.Text().empty()) Text1.setText(kNoSiteMarker);
}

void info::fillEnteredAddress() {
  Text2.setText(page_.enteredAddress());
  if (page_.enteredAddress().empty()) Text2.setText(kNoUrlMarker);
}

// Compares with the text of the main window's untouched address box and puts the no-URL marker in
// its place.
void info::markInitialAddress() {
  if (page_.enteredAddress() == kInitialAddress) Text2.setText(kNoUrlMarker);
}

void info::fillLocation() {
  Text3.setText(page_.pageLocation());
  if (Text3.Text().empty()) Text3.setText(kNoLocationMarker);
}

void info::fillConnection() {
  connectionLine.setCaption(page_.pageLocation().empty() ? "" : page_.pageEncrypted() ? kEncryptedLine : kNotEncryptedLine);
}

void info::fillLogins() {
  // The count may come after the window object is destroyed; alive_ then has no owner left, the
  // weak pointer has expired, and the answer is dropped before this is touched.
  page_.countSavedLogins([this, alive = std::weak_ptr<const char>(alive_)](std::optional<std::size_t> count) {
    if (alive.expired()) return;
    loginsLine.setCaption(count ? savedLoginsLine(*count) : "");
    // A count of 0 still shows its line, but the button stays hidden; no count at all clears the
    // line and hides the button.
    forgetLogins.setVisible(count && *count > 0);
  });
}

void info::forgetLogins_Click() {
  if (!app().YesNo(forgetLoginsQuestion(html::hostOfOrigin(html::originOf(page_.pageLocation()))))) return;
  // Whether forgetting worked is ignored: the count is asked for again either way, so the row
  // shows what is left.
  page_.forgetSavedLogins([this, alive = std::weak_ptr<const char>(alive_)](bool) {
    if (!alive.expired()) fillLogins();
  });
}

void info::fillBlocking() {
  const bool page = !page_.pageLocation().empty();
  const bool available = page_.blockingAvailable();
  // blockingOn is asked only with a page and filtering available. The line takes the first case
  // that fits: no page, no filter lists, off for the site, on with a count (7 gives "Blocked
  // requests: 7"), or on without a count.
  const bool on = page && available && page_.blockingOn();
  if (!page)
    blockingLine.setCaption("");
  else if (!available)
    blockingLine.setCaption(kNoFilterListsLine);
  else if (!on)
    blockingLine.setCaption(kBlockingOffLine);
  else if (const auto blocked = page_.blockedRequests())
    blockingLine.setCaption(kBlockedLine + std::to_string(*blocked));
  else
    blockingLine.setCaption(kNotCountedLine);
  blockingSwitch.setCaption(on ? kAllowSiteCaption : kBlockSiteCaption);
  // So the switch hides whenever the line is empty or says that no filter lists are installed.
  blockingSwitch.setVisible(page && available);
}

// The choice is the site's from its next load on; the line says so at once.
void info::blockingSwitch_Click() {
  page_.setBlockingOn(!page_.blockingOn());
  fillBlocking();
}

void info::Form_Load() {
  fillTitle();
  fillEnteredAddress();
  // Must follow fillEnteredAddress, which would otherwise write the placeholder text back over the
  // marker.
  markInitialAddress();
  fillLocation();
  // A hidden view gets the failure marker in place of its location; fillConnection below still
  // reads the location itself, not Text3.
  if (!page_.viewShown()) Text3.setText(kNoLocationMarker);
  fillConnection();
  fillLogins();
  fillBlocking();
  // The close button has the focus when the window opens.
  Command1.SetFocus();
}

// Refresh runs the same steps as the load in another order, without the visibility test: it
// shows the view's location even while the view is hidden.
void info::Command2_Click() {
  fillTitle();
  fillEnteredAddress();
  fillLocation();
  markInitialAddress();
  fillConnection();
  fillLogins();
  fillBlocking();
}

void info::Command1_Click() { Hide(); }

}  // namespace velmora::siteinfo
