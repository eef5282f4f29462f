#pragma once

#include <functional>
#include <memory>

#include "platform/forms/Application.h"

namespace velmora::forms {

// The one default instance of a window: created and loaded on first use, discarded by Unload, and
// created afresh by the next use.
template <class T>
class FormInstance {
 public:
  FormInstance(Application& app, std::function<std::unique_ptr<T>()> factory)
      : app_(app), factory_(std::move(factory)) {}
  ~FormInstance() { unload(); }

  T& get() {
    if (!form_) {
      form_ = factory_();
      form_->setUnloader([this] { unload(); });
      T& f = *form_;
      f.Load();
      return f;
    }
    return *form_;
  }
  T& operator*() { return get(); }
  T* operator->() { return &get(); }
  bool exists() const { return form_ != nullptr; }
  T* existing() const { return form_.get(); }

  void unload() {
    if (!form_) return;
    form_->tearDown();
    app_.dispose(std::move(form_));
  }

 private:
  Application& app_;
  std::function<std::unique_ptr<T>()> factory_;
  std::unique_ptr<T> form_;
};

}  // namespace velmora::forms
