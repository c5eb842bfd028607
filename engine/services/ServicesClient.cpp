/*
 * Sends the game's requests to the online services over HTTP and hands back typed replies without
 * blocking the caller. Each public call builds a path and body and wraps its callback with Typed;
 * Submit queues the job, the single worker thread performs it, and Poll later runs the callback on
 * the thread that calls it. mutex_ guards what the threads share: the two queues, the pending
 * count, the stop flag and the service log lines. The address fields are settled before the worker
 * starts and are read without the lock.
 */
#include "engine/services/ServicesClient.h"

#include <httplib.h>

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/services/EmbeddedServices.h"

namespace eng::services {
namespace {

using nlohmann::json;

// Turns the service's answer into a typed reply: a refusal carries the service's own {error} text.
template <class T, class Parse>
auto Typed(Runtime& rt, std::string what, std::function<void(const ServicesReply<T>&)> done, Parse parse) {
  // The returned function runs inside Poll, long after the call that made it, so it owns its text
  // and callback; the runtime is held by reference and must outlive it. Checks go from the outside
  // in: transport failure, then HTTP status, then JSON shape, then the fields.
  return [&rt, what = std::move(what), done = std::move(done), parse](const auto& answer) {
    ServicesReply<T> reply;
    reply.status = answer.status;
    if (!answer.error.empty()) {
      reply.error = answer.error;
    } else {
      // With exceptions turned off, a body that is not JSON yields a discarded value, so a refusal
      // with a plain-text body still reaches the status branch below.
      const json body = json::parse(answer.body, nullptr, false);
      if (answer.status < 200 || answer.status >= 300) {
        // A refusal always gives a reason: the service's own text, or its status when it gave none.
        if (body.is_object() && body.contains("error") && body["error"].is_string()) {
          reply.error = body["error"].get<std::string>();
        }
        if (reply.error.find_first_not_of(" \t\r\n") == std::string::npos) {
          reply.error = "status " + std::to_string(answer.status);
        }
      } else if (body.is_discarded() || !body.is_object()) {
        reply.error = "the service's answer is not JSON";
      } else {
        try {
          // parse returns false for a missing field and may throw for a bad one, possibly after
          // filling part of the value, so callers should read the value only when ok is set. The
          // library's own out_of_range derives from json::exception, not std::out_of_range, so the
          // two handlers do not overlap.
          reply.ok = parse(body, reply.value);
          if (!reply.ok) reply.error = "the service's answer is missing fields";
        } catch (const json::exception&) {
          reply.error = "the service's answer has fields of the wrong kind";
        } catch (const std::out_of_range& e) {
          reply.error = std::string("the service's answer has a number out of range: ") + e.what();
        }
      }
    }
    if (!reply.ok) rt.log().Warning("services: " + what + " failed: " + reply.error);
    if (done) done(reply);
  };
}

// Works byte by byte, so a UTF-8 character becomes several escapes. The byte 0xC3 splits into 12
// and 3 and comes out as "%C3"; a space becomes "%20".
std::string PercentEncode(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

// For calls whose success carries no data: Typed has already required a 2xx status and a JSON
// object.
bool NoFields(const json&, services::Empty&) { return true; }

// A whole number field that must lie in [lo, hi]; anything else is a broken answer, not a wrapped value.
int64_t Bounded(const json& j, const char* key, int64_t lo, int64_t hi) {
  const json& v = j.at(key);
  if (!v.is_number_integer()) throw std::out_of_range(key);
  // An unsigned value is compared as uint64_t first; read as int64_t, one above the signed maximum
  // would turn negative and slip under hi.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(hi) : (v.get<int64_t>() < lo || v.get<int64_t>() > hi)) {
    throw std::out_of_range(key);
  }
  return v.get<int64_t>();
}
constexpr int64_t kIntMax = std::numeric_limits<int>::max();

// A match id: a whole number from 0 up. A fraction, a negative or a number past 64 bits is a broken
// answer (converting such a number would not even be defined).
MatchId IdField(const json& j, const char* key) {
  const json& v = j.at(key);
  // The parser stores whole numbers without a minus sign as unsigned, so ordinary ids leave here.
  // An integer too big for 64 bits is parsed as a floating-point number and fails the next test.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (!v.is_number_integer() || v.get<int64_t>() < 0) throw std::out_of_range(key);
  return static_cast<MatchId>(v.get<int64_t>());
}

}  // namespace

ServicesClient::ServicesClient(Runtime& runtime, Options options) : runtime_(runtime), options_(std::move(options)) {
  // Written as a negated range so that NaN, which fails every comparison, also falls back to 5
  // seconds.
  if (!(options_.timeoutSeconds > 0.0 && options_.timeoutSeconds <= 120.0)) options_.timeoutSeconds = 5.0;
  std::string address = fmt::Trim(options_.address);
  if (address.rfind("http://", 0) == 0) address = address.substr(7);
  while (!address.empty() && address.back() == '/') address.pop_back();

  if (address.empty()) {
    ServicesOptions local;
    // Lines can come from the services' own threads, so they are only stored here; Poll writes
    // them to the runtime's log. The callback uses mutex_ and serviceLog_, which are declared
    // after embedded_ and so destroyed before it, which is why Shutdown has to stop the services
    // first.
    local.log = [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      serviceLog_.emplace_back(line);
    };
    embedded_ = std::make_unique<EmbeddedServices>(std::move(local));
    if (embedded_->Start()) {
      address = embedded_->Address();
      runtime_.log().Info("services: no address configured, running them in-process at " + address);
    } else {
      runtime_.log().Error("services: could not start them in-process: " + embedded_->LastError());
    }
  }
  const size_t colon = address.rfind(':');
  const auto port = colon == std::string::npos ? std::nullopt : fmt::ParseInt(address.substr(colon + 1));
  if (colon == 0 || !port || *port < 1 || *port > 65535) {
    runtime_.log().Error("services: address '" + address + "' is not host:port; requests will fail");
  } else {
    host_ = address.substr(0, colon);
    port_ = *port;
  }
  address_ = address;
  // Must come last: the worker reads host_, port_, address_ and the options without locking.
  worker_ = std::thread([this] { WorkerLoop(); });
}

ServicesClient::~ServicesClient() { Shutdown(); }

// The flag is set under the lock so the worker cannot miss it between testing its condition and
// going to sleep. The join waits out a request in flight, and comes before Stop so that the
// in-process services are still there to answer it. Jobs still queued are abandoned and their
// callbacks do not run. The destructor calls this again, so it has to work a second time.
void ServicesClient::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (embedded_) embedded_->Stop();
}

// The count rises together with the queue and falls only in Poll, so Pending covers a request
// while it waits, while it is being sent and while its answer awaits delivery.
void ServicesClient::Submit(std::string method, std::string path, std::string body,
                            std::function<void(const Answer&)> deliver) {
  {
    std::lock_guard lock(mutex_);
    ++pending_;
    queue_.push_back({std::move(method), std::move(path), std::move(body), std::move(deliver)});
  }
  wake_.notify_one();
}

// A single worker takes jobs from the front and appends answers at the back, which is what makes
// replies arrive in request order; a second worker would break that. The HTTP client is local to
// this thread and needs no lock.
void ServicesClient::WorkerLoop() {
  std::unique_ptr<httplib::Client> http;
  if (port_ != 0) {
    http = std::make_unique<httplib::Client>(host_, port_);
    // Splits the timeout into whole seconds and microseconds: 2.5 becomes 2 and 500000.
    const auto whole = static_cast<time_t>(options_.timeoutSeconds);
    const auto micros = static_cast<time_t>((options_.timeoutSeconds - static_cast<double>(whole)) * 1e6);
    http->set_connection_timeout(whole, micros);
    http->set_read_timeout(whole, micros);
    http->set_write_timeout(whole, micros);
    http->set_keep_alive(true);
    // A request goes out as headers, then body: on a kept-alive connection the body would wait for
    // the service's delayed acknowledgement (about 40 ms) without this.
    http->set_tcp_nodelay(true);
  }
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping wins over queued work, so shutdown does not wait for the whole queue to be sent.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    Answer answer;
    // Jobs are still taken and answered without an address, so every callback hears of the failure
    // through Poll instead of waiting forever. The lock is not held from here until the answer is
    // ready.
    if (!http) {
      answer.error = "no services address";
    } else {
      const httplib::Result r = job.method == "GET" ? http->Get(job.path.c_str())
                                                    : http->Post(job.path.c_str(), job.body, "application/json");
      // The result is empty only when no response came back; an HTTP refusal such as 404 counts as
      // a response and is left for Typed to judge.
      if (r) {
        answer.status = r->status;
        answer.body = r->body;
      } else {
        answer.error = "could not reach the services at " + address_ + ": " + httplib::to_string(r.error());
      }
    }
    std::lock_guard lock(mutex_);
    done_.emplace_back(std::move(answer), std::move(job.deliver));
  }
}

// Takes the lines out under the lock and logs them after releasing it, so the service threads
// never wait on the log.
void ServicesClient::DrainServiceLog() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    lines.swap(serviceLog_);
  }
  for (const std::string& line : lines) runtime_.log().Info(line);
}

void ServicesClient::Poll() {
  DrainServiceLog();
  std::deque<std::pair<Answer, std::function<void(const Answer&)>>> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets callbacks run without the lock, so they may make new requests or
    // call Pending without a deadlock. Answers that arrive meanwhile wait for the next Poll.
    ready.swap(done_);
    pending_ -= ready.size();
  }
  for (auto& [answer, deliver] : ready) {
    // One failing callback must not swallow the answers behind it.
    try {
      deliver(answer);
    } catch (const std::exception& e) {
      runtime_.log().Error(std::string("services: a reply callback threw: ") + e.what());
    }
  }
}

size_t ServicesClient::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void ServicesClient::CreateMatch(const MatchSettings& s, std::function<void(const ServicesReply<CreatedMatch>&)> done) {
  json body = {{"name", s.name}, {"size", s.size}, {"listed", s.listed}, {"hostAddress", s.hostAddress},
               {"hostPort", s.hostPort}};
  // Left out when empty, which means an open match.
  if (!s.password.empty()) body["password"] = s.password;
  // The replace handler swaps invalid UTF-8 for the replacement character; by default dump would
  // throw at the caller.
  Submit("POST", "/matches", body.dump(-1, ' ', false, json::error_handler_t::replace),
         Typed<CreatedMatch>(runtime_, "create match", std::move(done), [](const json& j, CreatedMatch& out) {
           if (!j.contains("id") || !j.contains("hostToken")) return false;
           out.id = IdField(j, "id");
           out.hostToken = j.at("hostToken").get<std::string>();
           return true;
         }));
}

void ServicesClient::ListMatches(const ListQuery& q, std::function<void(const ServicesReply<MatchPage>&)> done) {
  // Page 0 of size 20 with the filter "red fox" asks for
  // "/matches?page=0&pageSize=20&name=red%20fox". The numbers are sent unchecked, so a bad page
  // comes back as a refusal in the reply.
  std::string path = "/matches?page=" + std::to_string(q.page) + "&pageSize=" + std::to_string(q.pageSize);
  if (!q.nameFilter.empty()) path += "&name=" + PercentEncode(q.nameFilter);
  Submit("GET", std::move(path), {},
         Typed<MatchPage>(runtime_, "list matches", std::move(done), [](const json& j, MatchPage& out) {
           if (!j.contains("matches") || !j.at("matches").is_array()) return false;
           out.page = static_cast<int>(Bounded(j, "page", 0, kIntMax));
           out.pageSize = static_cast<int>(Bounded(j, "pageSize", 0, kIntMax));
           out.total = static_cast<int>(Bounded(j, "total", 0, kIntMax));
           for (const json& m : j.at("matches")) {
             // Read first because it is the upper bound for players. One broken entry fails the
             // whole page, since the exception leaves the loop.
             const int size = static_cast<int>(Bounded(m, "size", 0, kIntMax));
             // Older services do not count players.
             const int players = m.contains("players") ? static_cast<int>(Bounded(m, "players", 0, size)) : 0;
             out.matches.push_back({IdField(m, "id"), m.at("name").get<std::string>(), size,
                                    m.at("private").get<bool>(), players});
           }
           return true;
         }));
}

void ServicesClient::JoinMatch(MatchId id, const std::string& password,
                               std::function<void(const ServicesReply<HostEndpoint>&)> done) {
  // The password is sent even when empty, so a caller need not know beforehand whether the match
  // is private.
  Submit("POST", "/matches/" + std::to_string(id) + "/join", json{{"password", password}}.dump(-1, ' ', false, json::error_handler_t::replace),
         Typed<HostEndpoint>(runtime_, "join match", std::move(done), [](const json& j, HostEndpoint& out) {
           if (!j.contains("hostAddress") || !j.contains("hostPort")) return false;
           out.address = j.at("hostAddress").get<std::string>();
           // Bounded refuses a port above 65535, so the narrowing cast cannot wrap it.
           out.port = static_cast<uint16_t>(Bounded(j, "hostPort", 1, 65535));
           return true;
         }));
}

void ServicesClient::Heartbeat(MatchId id, const std::string& hostToken, int players,
                               std::function<void(const ServicesReply<services::Empty>&)> done) {
  json body = {{"hostToken", hostToken}};
  // Zero is a real count and is sent; only a negative number omits the field.
  if (players >= 0) body["players"] = players;
  Submit("POST", "/matches/" + std::to_string(id) + "/heartbeat", body.dump(),
         Typed<services::Empty>(runtime_, "match heartbeat", std::move(done), NoFields));
}

void ServicesClient::DropMatch(MatchId id, const std::string& hostToken,
                               std::function<void(const ServicesReply<services::Empty>&)> done) {
  // The token in the body is what shows the request comes from the host; the id alone is visible
  // to anyone listing matches.
  Submit("POST", "/matches/" + std::to_string(id) + "/drop", json{{"hostToken", hostToken}}.dump(),
         Typed<services::Empty>(runtime_, "drop match", std::move(done), NoFields));
}

void ServicesClient::UtcNow(std::function<void(const ServicesReply<fmt::DateTime>&)> done) {
  Submit("GET", "/utc/now", {},
         Typed<fmt::DateTime>(runtime_, "UTC time", std::move(done), [](const json& j, fmt::DateTime& out) {
           if (!j.contains("utc")) return false;
           // Text that does not parse as a date and time is reported the same way as a missing
           // field.
           const auto parsed = fmt::ParseIsoDateTime(j.at("utc").get<std::string>());
           if (!parsed) return false;
           out = *parsed;
           return true;
         }));
}

}  // namespace eng::services
