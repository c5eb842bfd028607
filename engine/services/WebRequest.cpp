/*
 * Fetches one http address on a detached thread and leaves the outcome for a caller that polls or
 * waits. Run works on local variables, then stores error, body and status together under the
 * mutex, sets done_ last and wakes WaitDone.
 */
#include "engine/services/WebRequest.h"

#include <chrono>

#include <httplib.h>

namespace eng::services {

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
  // The constructor is private, so make_shared cannot be used here.
  std::shared_ptr<WebRequest> request(new WebRequest());
  // The thread keeps the request alive and is never joined: a caller that lets go of a request still
  // waiting (a panel closed, a scene changed) does not wait for it.
  std::thread([request, url, timeoutSeconds] { request->Run(url, timeoutSeconds); }).detach();
  return request;
}

WebRequest::~WebRequest() = default;

bool WebRequest::WaitDone(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return finished_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done(); });
}

void WebRequest::Run(std::string url, double timeoutSeconds) {
  std::string error, body;
  int status = 0;
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0) {
    error = "only http addresses are fetched: " + url;
  } else {
    const size_t slash = url.find('/', scheme.size());
    const std::string origin = slash == std::string::npos ? url : url.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
    httplib::Client http(origin);
    const auto whole = static_cast<time_t>(timeoutSeconds);
    // 2.5 s becomes 2 whole seconds and 500000 microseconds.
    const auto micros = static_cast<time_t>((timeoutSeconds - static_cast<double>(whole)) * 1e6);
    http.set_connection_timeout(whole, micros);
    http.set_read_timeout(whole, micros);
    http.set_write_timeout(whole, micros);
    if (!http.is_valid()) {
      error = "not a web address: " + url;
    } else if (auto res = http.Get(path)) {
      status = res->status;
      body = res->body;
      // The body is kept even when the status makes this an error.
      if (status < 200 || status >= 300) error = "HTTP " + std::to_string(status);
    } else {
      error = httplib::to_string(res.error());
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(error);
    body_ = std::move(body);
    status_ = status;
    // The release store pairs with the acquire in done(): a caller that sees true may read the
    // strings without the lock, as nothing writes them again.
    done_.store(true, std::memory_order_release);
  }
  finished_.notify_all();
}

}  // namespace eng::services
