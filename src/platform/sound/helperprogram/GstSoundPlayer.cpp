#include "platform/sound/helperprogram/GstSoundPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/sound/SoundFileLocator.h"

namespace velmora::sound {

namespace {

// GStreamer may already have been started by someone else (WebKitGTK does); gst_init_check
// tolerates that, and once_flag keeps us from asking twice.
bool gstreamerReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    GError* error = nullptr;
    ready = gst_init_check(nullptr, nullptr, &error);
    if (!ready) {
      log::message(std::string("no sound: ") + (error ? error->message : "GStreamer did not start"));
      if (error) g_error_free(error);
    }
  });
  return ready;
}

// playbin's flags: audio only, with its own volume control; no video window, no subtitles.
constexpr guint kPlayAudio = 0x2, kPlaySoftVolume = 0x10;

}  // namespace

GstSoundPlayer::GstSoundPlayer() = default;

GstSoundPlayer::~GstSoundPlayer() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_remove_watch(bus);
  gst_object_unref(bus);
  gst_object_unref(pipeline_);
}

bool GstSoundPlayer::ensurePipeline() {
  if (pipeline_) return true;
  if (pipelineUnavailable_ || !gstreamerReady()) {
    pipelineUnavailable_ = true;
    return false;
  }
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) {
    pipelineUnavailable_ = true;
    report("no sound: GStreamer's playbin is not installed");
    return false;
  }
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
  g_object_set(pipeline_, "flags", kPlayAudio | kPlaySoftVolume, nullptr);

  const char* fromEnvironment = std::getenv("VELMORA_AUDIO_SINK");
  const std::string description = fromEnvironment && *fromEnvironment ? fromEnvironment : "autoaudiosink";
  GError* error = nullptr;
  GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (sink) {
    g_object_set(pipeline_, "audio-sink", sink, nullptr);
  } else {
    // playbin then chooses a sink itself, which is what autoaudiosink would have done.
    report("audio sink \"" + description + "\" unusable: " + (error ? error->message : "unknown"));
  }
  if (error) g_error_free(error);

  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_add_watch(bus, &GstSoundPlayer::onBusMessage, this);
  gst_object_unref(bus);
  return true;
}

void GstSoundPlayer::stop() {
  // Going to NULL also flushes the bus, so the end or error of an earlier run cannot be taken
  // for the end of the next one.
  if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_NULL);
  playing_ = false;
}

void GstSoundPlayer::open(const std::string& name) {
  stop();
  reported_ = false;
  const std::filesystem::path found = SoundFileLocator::forThisProcess().find(name);
  path_ = found.string();
  uri_.clear();
  if (found.empty()) {
    report("sound file not found: " + name);
    return;
  }
  log::debug("sound " + name + " found at " + path_);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(found, ec);
  gchar* uri = g_filename_to_uri(ec ? found.c_str() : absolute.c_str(), nullptr, nullptr);
  if (uri) {
    uri_ = uri;
    g_free(uri);
  }
}

void GstSoundPlayer::startFromBeginning() {
  stop();
  failed_ = uri_.empty() || !ensurePipeline();
  if (failed_) return;
  g_object_set(pipeline_, "uri", uri_.c_str(), nullptr);
  playing_ = true;
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // The reason is on the bus; take it before stop() flushes it away.
    GstBus* bus = gst_element_get_bus(pipeline_);
    if (GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      reportError(error);
      gst_message_unref(error);
    } else {
      report("cannot play " + path_);
    }
    gst_object_unref(bus);
    stop();
    failed_ = true;
  }
}

std::int64_t GstSoundPlayer::positionMs() const {
  gint64 position = 0;
  if (!pipeline_ || !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) return -1;
  return position / GST_MSECOND;
}

gboolean GstSoundPlayer::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
  auto* player = static_cast<GstSoundPlayer*>(self);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      // Back to NULL, which also gives the audio device back until the next sound.
      player->stop();
      break;
    case GST_MESSAGE_ERROR:
      player->reportError(message);
      player->stop();
      player->failed_ = true;
      break;
    default:
      break;
  }
  return G_SOURCE_CONTINUE;
}

void GstSoundPlayer::reportError(GstMessage* error) {
  GError* e = nullptr;
  gst_message_parse_error(error, &e, nullptr);
  report("cannot play " + path_ + ": " + (e ? e->message : "unknown error"));
  if (e) g_error_free(e);
}

void GstSoundPlayer::report(const std::string& line) {
  if (reported_) return;
  reported_ = true;
  log::message(line);
}

}  // namespace velmora::sound
