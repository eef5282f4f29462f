#pragma once

#include "platform/forms/Peers.h"
#include "platform/gtk/PictureCache.h"

namespace velmora::gtk {

// The forms runtime's toolkit on GTK 3: a window per form, message boxes, the screen's size.
// GTK must be initialised before one is made.
class GtkToolkit : public forms::Toolkit {
 public:
  explicit GtkToolkit(PictureCache::Loader loader = PictureCache::loadResource);
  ~GtkToolkit() override;

  std::unique_ptr<forms::FormPeer> createFormPeer(forms::Form& form) override;
  void messageBox(const std::string& title, const std::string& text) override;
  int choiceBox(const std::string& title, const std::string& text, const std::vector<std::string>& answers,
                int defaultAnswer) override;
  std::unique_ptr<forms::OpenBox> showChoice(const std::string& title, const std::string& text,
                                            const std::vector<std::string>& answers, int defaultAnswer,
                                            const std::function<void(int)>& answered) override;
  std::optional<forms::LoginAnswer> askLogin(const forms::LoginQuestion& question) override;
  int screenWidthPixels() override;
  int screenHeightPixels() override;

  PictureCache& pictures() { return pictures_; }

 private:
  PictureCache pictures_;
};

}  // namespace velmora::gtk
