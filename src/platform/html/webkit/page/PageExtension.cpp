// The program's part in each page's process: it answers the view's questions about the document,
// and watches forms for logins through WebKit's form manager. The forms are read and filled from a
// script world of the program's own, so nothing is ever run in the page's own world.
// Loaded by WebKit into the web process from the folder the web context names.

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/html/LoginForms.h"
#include "platform/html/webkit/page/PageMessages.h"

namespace {

gchar* documentTitle(WebKitWebPage* page) {
  // The document's own title, read without running any script: the JavaScript way would make the
  // page's process set up a script world only for this, pages without scripts included.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitDOMDocument* document = webkit_web_page_get_dom_document(page);
  return document ? webkit_dom_document_get_title(document) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), velmora::html::page::kDocumentTitleMessage) != 0)
    return FALSE;
  gchar* title = documentTitle(page);
  gchar* text = g_utf8_make_valid(title ? title : "", -1);
  webkit_user_message_send_reply(
      message, webkit_user_message_new(velmora::html::page::kDocumentTitleMessage, g_variant_new_string(text)));
  g_free(text);
  g_free(title);
  return TRUE;
}

// WebKit's own line on the console for each request that a content filter refused; the view hears
// of such a request in no other way. WebKit hands the page's console lines to this part only in a
// profile that keeps its site data, so a private run counts nothing.
void consoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  const char* text = webkit_console_message_get_text(message);
  if (!text || !g_str_has_prefix(text, "Content blocker prevented ")) return;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(velmora::html::page::kRequestBlockedMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

// --- Logins ---

// A property of a DOM object as text; empty when it is none.
std::string textOf(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  g_object_unref(value);
  return text;
}

// An input field of a form with its element, which stays alive as long as this holds it.
struct Input {
  velmora::html::FormField field;
  JSCValue* element = nullptr;
  Input(velmora::html::FormField f, JSCValue* e) : field(std::move(f)), element(e) {}
  Input(Input&& other) noexcept : field(std::move(other.field)), element(std::exchange(other.element, nullptr)) {}
  Input(const Input&) = delete;
  ~Input() {
    if (element) g_object_unref(element);
  }
};

std::vector<Input> inputsOf(JSCValue* form) {
  std::vector<Input> inputs;
  JSCValue* elements = jsc_value_object_get_property(form, "elements");
  if (jsc_value_is_object(elements)) {
    JSCValue* length = jsc_value_object_get_property(elements, "length");
    const int count = jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
    g_object_unref(length);
    for (int i = 0; i < count; ++i) {
      JSCValue* element = jsc_value_object_get_property_at_index(elements, static_cast<guint>(i));
      if (jsc_value_is_object(element) && textOf(element, "tagName") == "INPUT")
        inputs.emplace_back(velmora::html::FormField{textOf(element, "type"), textOf(element, "name"),
                                                     textOf(element, "value")},
                            element);
      else
        g_object_unref(element);
    }
  }
  g_object_unref(elements);
  return inputs;
}

std::vector<velmora::html::FormField> fieldsOf(const std::vector<Input>& inputs) {
  std::vector<velmora::html::FormField> fields;
  for (const Input& input : inputs) fields.push_back(input.field);
  return fields;
}

// A login form the view was asked about, until its answer has come and for as long as the page
// keeps the user field: the logins offered, for a user name typed later.
struct OfferedLogins {
  JSCValue* user;
  JSCValue* password;
  std::vector<std::pair<std::string, std::string>> logins;
  OfferedLogins(JSCValue* u, JSCValue* p) : user(JSC_VALUE(g_object_ref(u))), password(JSC_VALUE(g_object_ref(p))) {}
  ~OfferedLogins() {
    g_object_unref(user);
    g_object_unref(password);
  }
};

// Typing a known user's name fills that user's password.
void userTyped(GPtrArray*, gpointer data) {
  const auto* offered = static_cast<OfferedLogins*>(data);
  const std::string typed = textOf(offered->user, "value");
  for (const auto& [user, password] : offered->logins)
    if (user == typed) webkit_web_form_manager_input_element_auto_fill(offered->password, password.c_str());
}

void loginsAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  auto* offered = static_cast<OfferedLogins*>(data);
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  GVariant* logins = answer ? webkit_user_message_get_parameters(answer) : nullptr;
  if (logins && g_variant_is_of_type(logins, G_VARIANT_TYPE("a(ss)"))) {
    GVariantIter iter;
    const gchar* user = nullptr;
    const gchar* password = nullptr;
    g_variant_iter_init(&iter, logins);
    while (g_variant_iter_next(&iter, "(&s&s)", &user, &password)) offered->logins.emplace_back(user, password);
  }
  if (answer) g_object_unref(answer);
  if (offered->logins.empty()) {
    delete offered;
    return;
  }
  // What the user typed, or the page put there itself, stays: the answer may come late.
  if (!webkit_web_form_manager_input_element_is_user_edited(offered->user) &&
      !webkit_web_form_manager_input_element_is_user_edited(offered->password) &&
      textOf(offered->user, "value").empty() && textOf(offered->password, "value").empty()) {
    webkit_web_form_manager_input_element_auto_fill(offered->user, offered->logins.front().first.c_str());
    webkit_web_form_manager_input_element_auto_fill(offered->password, offered->logins.front().second.c_str());
  }
  // A listener takes the event as its argument, which this one does not read.
  JSCValue* listener = jsc_value_new_function_variadic(
      jsc_value_get_context(offered->user), nullptr, G_CALLBACK(userTyped), offered,
      [](gpointer d) { delete static_cast<OfferedLogins*>(d); }, G_TYPE_NONE);
  JSCValue* result2 = jsc_value_object_invoke_method(offered->user, "addEventListener", G_TYPE_STRING, "input",
                                                     JSC_TYPE_VALUE, listener, G_TYPE_NONE);
  if (result2) g_object_unref(result2);
  g_object_unref(listener);
}

// Asks the view once for the logins of each login form whose controls come to be.
void formControlsAssociated(WebKitWebFormManager*, WebKitFrame* frame, GPtrArray* elements, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  for (guint i = 0; i < elements->len; ++i) {
    auto* element = static_cast<JSCValue*>(g_ptr_array_index(elements, i));
    if (!jsc_value_is_object(element)) continue;
    // WebKit names the forms; a control that belongs to none is no login form.
    JSCValue* form = textOf(element, "tagName") == "FORM" ? JSC_VALUE(g_object_ref(element))
                                                          : jsc_value_object_get_property(element, "form");
    // The mark lives in the program's own world only, where the page never sees it.
    if (!jsc_value_is_object(form) || jsc_value_object_has_property(form, "velmoraAsked")) {
      g_object_unref(form);
      continue;
    }
    std::vector<Input> inputs = inputsOf(form);
    const auto shape = velmora::html::loginShape(fieldsOf(inputs));
    // Only a form to log in with is filled; a form to sign up or change a password is not.
    int passwords = 0;
    for (const Input& input : inputs) passwords += input.field.type == "password";
    if (!shape || passwords != 1) {
      g_object_unref(form);
      continue;
    }
    // Asked about once; a form whose password field comes later is asked about then.
    JSCValue* yes = jsc_value_new_boolean(jsc_value_get_context(form), TRUE);
    jsc_value_object_set_property(form, "velmoraAsked", yes);
    g_object_unref(yes);
    const std::string action = textOf(form, "action");
    g_object_unref(form);
    auto* offered = new OfferedLogins(inputs[shape->userField].element, inputs[shape->passwordField].element);
    const gchar* pageUri = webkit_web_page_get_uri(page);
    const gchar* frameUri = webkit_frame_get_uri(frame);
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(velmora::html::page::kLoginFormMessage,
                                g_variant_new("(sss)", pageUri ? pageUri : "", frameUri ? frameUri : "",
                                              action.c_str())),
        nullptr, loginsAnswered, offered);
  }
}

// Tells the view of each form with a password that is sent, with what it holds.
void willSubmitForm(WebKitWebFormManager*, JSCValue* form, WebKitFrame* sourceFrame, WebKitFrame*, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  const std::vector<Input> inputs = inputsOf(form);
  bool password = false;
  GVariantBuilder fields;
  g_variant_builder_init(&fields, G_VARIANT_TYPE("a(sss)"));
  for (const Input& input : inputs) {
    password = password || input.field.type == "password";
    gchar* value = g_utf8_make_valid(input.field.value.c_str(), -1);
    g_variant_builder_add(&fields, "(sss)", input.field.type.c_str(), input.field.name.c_str(), value);
    g_free(value);
  }
  if (!password) {
    g_variant_builder_clear(&fields);
    return;
  }
  const gchar* pageUri = webkit_web_page_get_uri(page);
  const gchar* frameUri = webkit_frame_get_uri(sourceFrame);
  const std::string action = textOf(form, "action");
  webkit_web_page_send_message_to_view(
      page,
      webkit_user_message_new(velmora::html::page::kFormSentMessage,
                              g_variant_new("(sssa(sss))", pageUri ? pageUri : "", frameUri ? frameUri : "",
                                            action.c_str(), &fields)),
      nullptr, nullptr, nullptr);
}

WebKitScriptWorld* loginWorld() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("velmora-logins");
  return world;
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
  g_signal_connect(page, "console-message-sent", G_CALLBACK(consoleMessage), nullptr);
  WebKitWebFormManager* forms = webkit_web_page_get_form_manager(page, loginWorld());
  g_signal_connect(forms, "form-controls-associated", G_CALLBACK(formControlsAssociated), page);
  g_signal_connect(forms, "will-submit-form", G_CALLBACK(willSubmitForm), page);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
