#pragma once

// What the tests of the real view share: the WebKitGTK view in a realised GTK window under the
// test's X server, owned by a form without a toolkit peer (the test places the view's widget
// itself), the GLib loop to wait on, and clicks through the X server as a user's.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"
#include "support/XInput.h"

namespace velmora::testing {

class RealViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<html::WebKitHtmlView>(form, "WebBrowser1");
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view->nativeWidget()));
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    view.reset();
    gtk_widget_destroy(window);
  }

  // Runs the main loop until the condition holds; fails after a generous watchdog, saying what the
  // test has seen so far.
  ::testing::AssertionResult waitUntil(const std::function<bool()>& done) {
    if (runLoopUntil(done)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "gave up waiting; the view is at " << view->LocationURL() << " \""
                                                 << view->LocationName() << "\"";
    describeProgress(failure);
    return failure;
  }
  virtual void describeProgress(::testing::AssertionResult&) const {}

  // Clicks the middle of the view through the X server, as a user would.
  void clickInTheView(unsigned button = 1) { xClickMiddleOf(view->nativeWidget(), static_cast<int>(button)); }

  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  std::unique_ptr<html::WebKitHtmlView> view;
  GtkWidget* window = nullptr;
};

}  // namespace velmora::testing
