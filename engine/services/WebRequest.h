#pragma once
// A web GET that never holds up a frame: it runs on its own thread, and the game looks at `done()`
// each frame, then at `error()` (empty on success) and `body()`.
//
//   auto request = WebRequest::Get("http://127.0.0.1:27080/utc/now", 5.0);
//   ... in a later frame:  if (request->done() && request->error().empty()) use(request->body());
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace eng::services {

class WebRequest {
 public:
  // `url`: "http://host[:port]/path". `timeoutSeconds` bounds connecting and each read.
  static std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  // Valid once done.
  const std::string& error() const { return error_; }
  const std::string& body() const { return body_; }
  int status() const { return status_; }
  // Blocks up to `seconds` of real time for the answer; for tools and tests, never for a frame.
  bool WaitDone(double seconds);

 private:
  WebRequest() = default;
  void Run(std::string url, double timeoutSeconds);

  std::atomic<bool> done_{false};
  std::string error_, body_;
  int status_ = 0;
  std::mutex mutex_;
  std::condition_variable finished_;
};

}  // namespace eng::services
