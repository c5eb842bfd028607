/*
 * Serves the match registry over HTTP: the constructor sets up the library's server and its
 * routes, Bind takes the port, and Run then blocks until Stop. A handler reads its fields from the
 * JSON body, the query or the path, calls the registry and writes the result as JSON. A step that
 * cannot go on throws a Refusal, which one shared wrapper turns into an {error} answer and a log
 * line, so the handlers spell out just the successful path. Handlers run on several pool threads
 * at once and share the registry and the log callback.
 */
#include "engine/services/ServicesServer.h"

#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/runtime/Format.h"

namespace eng::services {
namespace {

using nlohmann::json;

constexpr size_t kMaxBodyBytes = 16 * 1024;

// A request that cannot be served as asked: answered with its status and an {error} body.
struct Refusal {
  int status;
  std::string message;
};

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// An empty body counts as {}, so joining an open match needs no body, and a route with a required
// field answers that the field is missing.
json ParseBody(const httplib::Request& req) {
  if (req.body.empty()) return json::object();
  json body = json::parse(req.body, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) throw Refusal{400, "body is not valid JSON"};
  if (!body.is_object()) throw Refusal{400, "body must be a JSON object"};
  return body;
}

// Missing and null are the same here: empty text if the field is optional, a 400 if it is
// required. An empty string passes even for a required field; rules about content are the
// registry's.
std::string TextField(const json& body, const char* name, bool required) {
  const auto it = body.find(name);
  if (it == body.end() || it->is_null()) {
    if (required) throw Refusal{400, std::string("missing field '") + name + "'"};
    return {};
  }
  if (!it->is_string()) throw Refusal{400, std::string("field '") + name + "' must be text"};
  return it->get<std::string>();
}

// Accepts only numbers written as integers, so 4.0 and null are refused. Callers pick lo and hi so
// that their cast to a narrower type loses nothing, and hi must not be negative because it is also
// compared as unsigned. For example, 18446744073709551615 would read as -1 if taken as signed.
int64_t IntField(const json& body, const char* name, int64_t lo, int64_t hi) {
  const auto it = body.find(name);
  if (it == body.end()) throw Refusal{400, std::string("missing field '") + name + "'"};
  // Unsigned values past the signed range would wrap; treat them as the out-of-range they are.
  const bool tooBig = it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(hi);
  if (!it->is_number_integer() || tooBig || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
    throw Refusal{400, std::string("field '") + name + "' must be a whole number in " + std::to_string(lo) + ".." +
                           std::to_string(hi)};
  }
  return it->get<int64_t>();
}

// Only a missing field takes the fallback; a null is present and is refused, unlike in TextField.
bool BoolField(const json& body, const char* name, bool fallback) {
  const auto it = body.find(name);
  if (it == body.end()) return fallback;
  if (!it->is_boolean()) throw Refusal{400, std::string("field '") + name + "' must be true or false"};
  return it->get<bool>();
}

int QueryInt(const httplib::Request& req, const char* name, int fallback) {
  if (!req.has_param(name)) return fallback;
  const auto value = fmt::ParseInt(req.get_param_value(name));
  if (!value) throw Refusal{400, std::string("query '") + name + "' must be a whole number"};
  return *value;
}

// Group 1 of the route's pattern is any text up to the next slash. Words, zero and negative
// numbers get the same 404 as an unknown id, and handlers call this before reading the body, so a
// bad id is reported ahead of a bad body.
MatchId PathId(const httplib::Request& req) {
  const auto id = fmt::ParseInt64(req.matches[1].str());
  if (!id || *id <= 0) throw Refusal{404, "no such match"};
  return static_cast<MatchId>(*id);
}

// Must run before out.value is used. The switch has no default, so a new MatchError value without
// its own case would pass as success.
template <class T>
void ThrowIfRefused(const MatchOutcome<T>& out) {
  switch (out.error) {
    case MatchError::None: return;
    case MatchError::BadRequest: throw Refusal{400, out.message};
    case MatchError::NotFound: throw Refusal{404, out.message};
    case MatchError::WrongPassword:
    case MatchError::WrongToken: throw Refusal{403, out.message};
    case MatchError::Full: throw Refusal{503, out.message};
    case MatchError::MatchFull: throw Refusal{409, out.message};
  }
}

const char* StatusText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "no such route";
    case 405: return "method not allowed";
    case 413: return "request body too large";
    case 414: return "request address too long";
    default: return "request refused";
  }
}

}  // namespace

struct ServicesServer::Impl {
  httplib::Server http;
};

// The clock is read from options_, since the parameter has been moved from by then. This relies on
// options_ being declared before matches_ in the class, as members are initialised in that order.
ServicesServer::ServicesServer(ServicesOptions options)
    : options_(std::move(options)),
      matches_(options_.clock, options_.matchTtlSeconds),
      impl_(std::make_unique<Impl>()) {
  httplib::Server& http = impl_->http;
  // 0 or less becomes 1 thread, and 1000 becomes 64. The library takes ownership of the pool that
  // the factory returns.
  const int threads = std::clamp(options_.threads, 1, 64);
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // Answers go out as headers, then body; the body must not wait for the client's delayed ack.
  http.set_tcp_nodelay(true);
  http.set_payload_max_length(kMaxBodyBytes);
  // The library's default shares the port with any other process that asks; a second services
  // process must fail to start instead of splitting the requests with the first.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
  });
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);

  // Every route runs its body through here: refusals become {error} answers with a log line that
  // names the route, never the body.
  auto route = [this](auto handler) {
    // The handler is copied into the returned function because the parameter is gone once route
    // returns.
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      try {
        handler(req, res);
      } catch (const Refusal& r) {
        Log("services: " + std::to_string(r.status) + " for " + req.method + " " + req.path + ": " + r.message);
        Answer(res, r.status, json{{"error", r.message}});
      } catch (const std::exception& e) {
        Log("services: 500 for " + req.method + " " + req.path + ": " + e.what());
        Answer(res, 500, json{{"error", "internal error"}});
      }
    };
  };

  http.Get("/utc/now", route([this](const httplib::Request&, httplib::Response& res) {
    const int64_t ms = matches_.NowMillis();
    // Rounds down before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, where plain division would
    // give second 0.
    const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    Answer(res, 200, json{{"utc", fmt::FormatIsoDateTime(fmt::DateTime::Utc(seconds))}, {"unixMillis", ms}});
  }));

  http.Post("/matches", route([this](const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    MatchSettings s;
    s.name = TextField(body, "name", true);
    s.size = static_cast<int>(IntField(body, "size", 1, 1 << 20));
    s.listed = BoolField(body, "listed", true);
    s.password = TextField(body, "password", false);
    // A host behind its own router does not know the address others reach it on: without one it is
    // listed at the address its request came from.
    s.hostAddress = TextField(body, "hostAddress", false);
    if (s.hostAddress.empty()) s.hostAddress = req.remote_addr;
    // The range is checked before the cast, as 65536 would turn into 0 in a uint16_t.
    s.hostPort = static_cast<uint16_t>(IntField(body, "hostPort", 1, 65535));
    const auto out = matches_.Create(s);
    ThrowIfRefused(out);
    // No other answer carries the host token, and heartbeat and drop demand it back.
    Answer(res, 201, json{{"id", out.value.id}, {"hostToken", out.value.hostToken}});
  }));

  http.Get("/matches", route([this](const httplib::Request& req, httplib::Response& res) {
    const int page = QueryInt(req, "page", 0);
    const int pageSize = QueryInt(req, "pageSize", 20);
    const std::string name = req.has_param("name") ? req.get_param_value("name") : "";
    const auto out = matches_.List(page, pageSize, name);
    ThrowIfRefused(out);
    json list = json::array();
    for (const MatchListing& m : out.value.matches) {
      list.push_back({{"id", m.id}, {"name", m.name}, {"size", m.size}, {"private", m.isPrivate}, {"players", m.players}});
    }
    Answer(res, 200,
           json{{"matches", list}, {"page", out.value.page}, {"pageSize", out.value.pageSize}, {"total", out.value.total}});
  }));

  http.Post(R"(/matches/([^/]+)/join)", route([this](const httplib::Request& req, httplib::Response& res) {
    const MatchId id = PathId(req);
    const json body = ParseBody(req);
    const auto out = matches_.Join(id, TextField(body, "password", false));
    ThrowIfRefused(out);
    Answer(res, 200, json{{"hostAddress", out.value.address}, {"hostPort", out.value.port}});
  }));

  http.Post(R"(/matches/([^/]+)/heartbeat)", route([this](const httplib::Request& req, httplib::Response& res) {
    const MatchId id = PathId(req);
    const json body = ParseBody(req);
    std::optional<int> players;
    // No count differs from a count of 0: the empty optional leaves the stored count as it is. The
    // registry checks a given count against the match's size.
    if (body.contains("players")) players = static_cast<int>(IntField(body, "players", 0, 1 << 20));
    const auto out = matches_.Heartbeat(id, TextField(body, "hostToken", true), players);
    ThrowIfRefused(out);
    Answer(res, 200, json::object());
  }));

  http.Post(R"(/matches/([^/]+)/drop)", route([this](const httplib::Request& req, httplib::Response& res) {
    const MatchId id = PathId(req);
    const auto out = matches_.Drop(id, TextField(ParseBody(req), "hostToken", true));
    ThrowIfRefused(out);
    Answer(res, 200, json::object());
  }));

  // Unknown routes, over-long bodies and the like: the library sets the status; give it a JSON body.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Refusals from the routes come through here as well; they already have a body and must keep
    // their own message.
    if (res.body.empty()) {
      Answer(res, res.status, json{{"error", StatusText(res.status)}});
    }
  });
}

ServicesServer::~ServicesServer() { Stop(); }

// A string_view need not end in a zero byte, so the length is passed along. Pool threads may log
// at the same moment, so a log callback has to cope with concurrent calls.
void ServicesServer::Log(std::string_view text) const {
  if (options_.log) {
    options_.log(text);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}

bool ServicesServer::Bind() {
  lastError_.clear();
  int port = 0;
  if (options_.port == 0) {
    port = impl_->http.bind_to_any_port(options_.host);
  } else if (impl_->http.bind_to_port(options_.host, options_.port)) {
    port = options_.port;
  }
  // Covers both ways to fail: a negative result from bind_to_any_port, and the 0 left over when
  // bind_to_port returns false.
  if (port <= 0) {
    lastError_ = "could not bind " + options_.host + ":" + std::to_string(options_.port) +
                 " (is another services process using the port?)";
    Log("services: " + lastError_);
    return false;
  }
  // A port_ other than 0 is what lets Run go ahead.
  port_ = static_cast<uint16_t>(port);
  return true;
}

void ServicesServer::Run() {
  if (port_ == 0) return;
  Log("services: listening on " + options_.host + ":" + std::to_string(port_) + ", matches expire after " +
      fmt::FormatFloat(matches_.TtlSeconds(), 6) + " s without a heartbeat");
  impl_->http.listen_after_bind();
}

bool ServicesServer::IsRunning() const { return impl_->http.is_running(); }

void ServicesServer::Stop() { impl_->http.stop(); }

}  // namespace eng::services
