#pragma once
// The second ad network, as the game uses it: initialise with a game id and
// a test flag; ask whether an ad is ready (the default placement, or a named
// one); show one, with or without a result callback. The callback runs once
// per show, on the main thread at the frame's fixed point. Main thread only.

#include <functional>
#include <string>

namespace ads {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class VideoAds {
 public:
  virtual ~VideoAds() = default;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isInitialized() const = 0;
  // An empty placement name is the default placement.
  virtual bool isReady(const std::string& placementId = {}) const = 0;
  virtual void show() = 0;
  virtual void show(const ShowOptions& options) = 0;
  virtual void show(const std::string& placementId, const ShowOptions& options) = 0;
};

}  // namespace ads
