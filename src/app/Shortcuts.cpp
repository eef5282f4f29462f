#include "app/Shortcuts.h"

#include "mainwindow/Velmora.h"

namespace velmora::app {

using forms::Key;
using forms::keyFor;
using mainwindow::Velmora;
namespace shift = forms::shift;

namespace {

struct Shortcut {
  Key key;
  int shiftState;
  // Returns whether it took the key; a key it leaves goes on to the focused control.
  bool (*action)(Velmora&);
};

// A button's shortcut takes its key even when the button is disabled, so that the page never sees
// it in the button's place.
template <forms::PictureBox Velmora::*button>
bool push(Velmora& w) {
  w.pushByKey(w.*button);
  return true;
}

// Back and forward act on the history counts as they stand when the key comes, as a click after the
// next tick of the history timer would: the timer's own update brings the buttons up to date first.
// Otherwise a key pressed right after the other step finds its button not yet enabled and is lost.
template <forms::PictureBox Velmora::*button>
bool pushHistoryButton(Velmora& w) {
  w.Timer1_Timer();
  return push<button>(w);
}

bool focusAddressBox(Velmora& w) {
  w.Text1.SetFocus();
  w.Text1.setSelStart(0);
  w.Text1.setSelLength(w.Text1.length());
  return true;
}

// Esc stops a page that is loading, as the stop button does, while the focus is in the address box.
bool stopFromAddressBox(Velmora& w) {
  if (w.ActiveControl() != &w.Text1 || !w.WebBrowser1->Busy()) return false;
  return push<&Velmora::stopb>(w);
}

bool zoomIn(Velmora& w) {
  w.WebBrowser1->ZoomIn();
  return true;
}

bool zoomOut(Velmora& w) {
  w.WebBrowser1->ZoomOut();
  return true;
}

bool resetZoom(Velmora& w) {
  w.WebBrowser1->ResetZoom();
  return true;
}

// The find box lives in the window's frame, so a search from full screen gives the window back first.
bool openFind(Velmora& w) {
  if (w.fullScreen.active()) w.fullScreen.leave();
  w.findBox.open();
  return true;
}

// F3 opens the find box when it is closed, and goes from match to match while it is open.
bool findNextOrOpen(Velmora& w) {
  if (!w.findBox.isOpen()) return openFind(w);
  w.findBox.next();
  return true;
}

bool findPreviousOrOpen(Velmora& w) {
  if (!w.findBox.isOpen()) return openFind(w);
  w.findBox.previous();
  return true;
}

bool inFindBox(Velmora& w) { return w.findBox.isOpen() && w.ActiveControl() == &w.findBox.findText; }

// Enter and Esc in the find box are the box's; elsewhere they go on as before.
bool findNextFromBox(Velmora& w) {
  if (!inFindBox(w)) return false;
  w.findBox.next();
  return true;
}

bool findPreviousFromBox(Velmora& w) {
  if (!inFindBox(w)) return false;
  w.findBox.previous();
  return true;
}

bool closeFindBox(Velmora& w) {
  if (!inFindBox(w)) return false;
  w.findBox.close();
  return true;
}

bool print(Velmora& w) {
  if (w.WebBrowser1->Visible()) w.WebBrowser1->Print();
  return true;
}

bool toggleFullScreen(Velmora& w) {
  w.fullScreen.toggle();
  return true;
}

bool leaveFullScreen(Velmora& w) {
  if (!w.fullScreen.active()) return false;
  w.fullScreen.leave();
  return true;
}

// A key may have several entries: the first that takes the key runs.
const Shortcut kShortcuts[] = {
    {keyFor('L'), shift::kCtrl, focusAddressBox},
    {keyFor('D'), shift::kAlt, focusAddressBox},
    {Key::F6, shift::kNone, focusAddressBox},
    {Key::Left, shift::kAlt, pushHistoryButton<&Velmora::zurueck>},
    {Key::Right, shift::kAlt, pushHistoryButton<&Velmora::vor>},
    {Key::F5, shift::kNone, push<&Velmora::aktual>},
    {keyFor('R'), shift::kCtrl, push<&Velmora::aktual>},
    {Key::Home, shift::kAlt, push<&Velmora::startseite>},
    {Key::Escape, shift::kNone, leaveFullScreen},
    {Key::Escape, shift::kNone, closeFindBox},
    {Key::Escape, shift::kNone, stopFromAddressBox},
    // Plus is often a shifted key: Ctrl+Shift+"+" is Ctrl+Plus as well.
    {Key::Plus, shift::kCtrl, zoomIn},
    {Key::Plus, shift::kCtrl | shift::kShift, zoomIn},
    {Key::Add, shift::kCtrl, zoomIn},
    {Key::Minus, shift::kCtrl, zoomOut},
    {Key::Subtract, shift::kCtrl, zoomOut},
    {keyFor('0'), shift::kCtrl, resetZoom},
    {Key::NumPad0, shift::kCtrl, resetZoom},
    {keyFor('Q'), shift::kCtrl, push<&Velmora::Picture13>},
    {keyFor('F'), shift::kCtrl, openFind},
    {Key::F3, shift::kNone, findNextOrOpen},
    {Key::F3, shift::kShift, findPreviousOrOpen},
    {Key::Enter, shift::kNone, findNextFromBox},
    {Key::Enter, shift::kShift, findPreviousFromBox},
    {keyFor('P'), shift::kCtrl, print},
    {Key::F11, shift::kNone, toggleFullScreen},
};

}  // namespace

void Shortcuts::attach(Velmora& window) {
  window.onKeyDown = [&window](Key key, int shiftState) { return run(window, key, shiftState); };
}

bool Shortcuts::run(Velmora& window, Key key, int shiftState) {
  for (const Shortcut& s : kShortcuts)
    if (s.key == key && s.shiftState == shiftState && s.action(window)) return true;
  return false;
}

}  // namespace velmora::app
