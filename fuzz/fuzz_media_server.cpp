// The media server's parsers over arbitrary bytes: the bytes as pipe messages in pieces, each
// framed to its NUL and bounded, then parsed and dispatched to players that only record; and the
// same bytes as the start of a clip whose claimed picture size is read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mediaserver/CommandDispatcher.h"
#include "mediaserver/PictureHeader.h"
#include "mediaserver/PlaybackRules.h"
#include "mediaserver/RequestFrame.h"
#include "mediaserver/ServerName.h"

namespace {

using namespace kv::mediaserver;

class QuietPlayer : public ServerPlayer {
public:
  bool alive() const override { return true; }
  bool pause() override { return true; }
  bool resume() override { return true; }
  bool seek(int ms) override {
    position_ = ms;
    return true;
  }
  int position() override { return position_; }
  bool setVolume(int volume) override { return soundLevel(volume) <= 0; }
  bool setRate(int percent) override { return rateFactor(percent) > 0; }
  bool setStretch(bool) override { return true; }
  bool resize(int width, int height) override {
    fitPicture(width, height, 640, 360, true);
    return true;
  }
  bool refresh() override { return true; }
  bool setMute(bool) override { return true; }

private:
  int position_ = 0;
};

class QuietFactory : public PlayerFactory {
public:
  std::unique_ptr<ServerPlayer> open(const PlayRequest& request) override {
    if (request.path.size() % 3 == 0) return nullptr;
    return std::make_unique<QuietPlayer>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  claimedPicture(data, size);
  QuietFactory factory;
  CommandDispatcher dispatcher("\\\\.\\pipe\\_tavroplayer_1a2b_", factory);
  RequestFrame frame;
  // Messages end at each 0x01 byte of the input; pieces are cut at most 7 bytes long, as a pipe's
  // buffer cuts a long message.
  size_t from = 0;
  std::string text;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0x01) continue;
    for (size_t at = from; at < i; at += 7) {
      frame.append(reinterpret_cast<const char*>(data + at), std::min<size_t>(7, i - at));
    }
    if (frame.finish(&text) == RequestFrame::Status::Complete) {
      dispatcher.handle(text);
      std::u16string units;
      if (decodeUtf8(text, &units)) {
        fullPipePath(units);
        clientProcessIdFromPipeName(units);
        utf16ToUtf8(units);
      }
    }
    from = i + 1;
  }
  return 0;
}
