/*
 * Answers the page process's login-form and form-sent messages for one view. loginForm replies
 * with the keeper's saved logins once the reported page matches the view's origin. formSent hands
 * the fields to the keeper and keeps its decision in sent_, and committed() marks that the page
 * the form loaded has committed. askWhenReady runs after either event and asks the user only once
 * both have happened, in either order, while lifetime_ drops keeper answers that arrive after the
 * part is gone.
 */
#include "platform/html/webkit/FormLogins.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/html/webkit/page/PageMessages.h"

namespace velmora::html {

struct FormLogins::Signals {
  static gboolean received(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    return static_cast<FormLogins*>(data)->received(message);
  }
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<FormLogins*>(data)->committed();
  }
};

FormLogins::FormLogins(WebKitWebView* view, HtmlView& questions, LoginKeeper* keeper)
    : view_(view), questions_(questions), keeper_(webkit_web_view_is_ephemeral(view) ? nullptr : keeper) {
  g_signal_connect(view_, "user-message-received", G_CALLBACK(Signals::received), this);
  if (keeper_) g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
}

FormLogins::~FormLogins() {
  // Ended first, so that a keeper answer arriving later finds its watch ended.
  lifetime_.end();
  g_signal_handlers_disconnect_by_data(view_, this);
}

bool FormLogins::received(WebKitUserMessage* message) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, page::kLoginFormMessage) == 0) {
    loginForm(message);
    return true;
  }
  if (g_strcmp0(name, page::kFormSentMessage) == 0) {
    formSent(message);
    return true;
  }
  // Returning false leaves other messages to the view's other handlers.
  return false;
}

void FormLogins::loginForm(WebKitUserMessage* message) {
  GVariant* facts = webkit_user_message_get_parameters(message);
  const auto reply = [](WebKitUserMessage* asked, const std::vector<SavedLogin>& logins) {
    GVariantBuilder offered;
    g_variant_builder_init(&offered, G_VARIANT_TYPE("a(ss)"));
    for (const SavedLogin& login : logins)
      g_variant_builder_add(&offered, "(ss)", login.user.c_str(), login.password.c_str());
    webkit_user_message_send_reply(asked,
                                   webkit_user_message_new(page::kLoginFormMessage, g_variant_builder_end(&offered)));
  };
  if (!keeper_ || !facts || !g_variant_is_of_type(facts, G_VARIANT_TYPE("(sss)"))) {
    // The page's side always gets a reply, empty when there is nothing to offer.
    reply(message, {});
    return;
  }
  const gchar *pageUri = nullptr, *frameUri = nullptr, *action = nullptr;
  g_variant_get(facts, "(&s&s&s)", &pageUri, &frameUri, &action);
  // The page's process names the page it shows; the view knows which page that should be.
  const gchar* shown = webkit_web_view_get_uri(view_);
  if (originOf(shown ? shown : "") != originOf(pageUri)) {
    reply(message, {});
    return;
  }
  // The keeper may answer later, so the message is held until the reply has been sent.
  g_object_ref(message);
  keeper_->offer(pageUri, frameUri, action, [message, reply](std::vector<SavedLogin> logins) {
    reply(message, logins);
    g_object_unref(message);
  });
}

void FormLogins::formSent(WebKitUserMessage* message) {
  GVariant* facts = webkit_user_message_get_parameters(message);
  if (!keeper_ || !facts || !g_variant_is_of_type(facts, G_VARIANT_TYPE("(sssa(sss))"))) return;
  SentForm form;
  const gchar *pageUri = nullptr, *frameUri = nullptr, *action = nullptr;
  GVariantIter* fields = nullptr;
  g_variant_get(facts, "(&s&s&sa(sss))", &pageUri, &frameUri, &action, &fields);
  form.pageAddress = pageUri;
  form.frameAddress = frameUri;
  form.actionAddress = action;
  const gchar *type = nullptr, *name = nullptr, *value = nullptr;
  while (g_variant_iter_next(fields, "(&s&s&s)", &type, &name, &value)) form.fields.push_back({type, name, value});
  g_variant_iter_free(fields);
  // A newer form replaces any sent_ still waiting, so at most one question is pending.
  sent_ = Sent{};
  keeper_->sent(form, [this, watch = lifetime_.watch()](SaveDecision decision) {
    // Only the first decision counts, and none counts once sent_ is gone.
    if (watch.ended() || !sent_ || sent_->decision) return;
    sent_->decision = std::move(decision);
    askWhenReady();
  });
}

void FormLogins::committed() {
  if (!sent_) return;
  sent_->committed = true;
  askWhenReady();
}

void FormLogins::askWhenReady() {
  if (!sent_ || !sent_->committed || !sent_->decision) return;
  // sent_ is cleared before asking, so a later commit or decision cannot ask again about the same
  // form.
  const SaveDecision decision = std::move(*sent_->decision);
  sent_.reset();
  // Only these two steps lead to a question; any other decision ends here.
  if (decision.step != SaveStep::Ask && decision.step != SaveStep::Update) return;
  LoginKeeper* keeper = keeper_;
  const std::string origin = decision.login.origin;
  // The question's callbacks capture the keeper and the origin, not this part.
  questions_.ask(SavingPassword{hostOfOrigin(origin), decision.login.user, decision.step == SaveStep::Update,
                                decision.unencrypted, [keeper, origin] { keeper->never(origin); }},
                 [keeper, login = decision.login](bool yes) {
                   if (yes) keeper->keep(login);
                 });
}

}  // namespace velmora::html
