// Whatever a request carries, the services answer it with a JSON body and a status they mean (2xx,
// or 400/403/404 with an {error}), never a crash or a 5xx; and after it a sound match can still be
// made, found and joined.
//
// Input: one byte choosing the route, then the request: the body of a POST, the query of a GET, and
// for the routes under /matches/{id} a first line that is the id as sent.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/services/ServicesServer.h"

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_services_requests: %s\n", why.c_str());
  std::abort();
}

struct Service {
  eng::services::ServicesServer server{eng::services::ServicesOptions{
      .host = "127.0.0.1", .port = 0, .matchTtlSeconds = 30.0, .clock = {}, .log = [](std::string_view) {}, .threads = 1}};
  std::thread runner;
  std::unique_ptr<httplib::Client> client;

  Service() {
    if (!server.Bind()) Fail("the services cannot bind: " + server.LastError());
    runner = std::thread([this] { server.Run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", server.Port());
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);  // two writes a request: without it each waits for a delayed ack
  }
};

Service& TheService() {
  static Service* service = new Service();  // lives until exit; the server thread keeps serving
  return *service;
}

// Every byte but the unreserved ones as %XX, so the whole input reaches the service's parsing.
std::string Encoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '=' || c == '&') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kDigits[c >> 4], kDigits[c & 15]};
    }
  }
  return out;
}

void CheckAnswer(const httplib::Result& result, const char* route) {
  if (!result) Fail(std::string(route) + ": no answer (" + httplib::to_string(result.error()) + ")");
  const int status = result->status;
  const json body = json::parse(result->body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) Fail(std::string(route) + ": the answer is not a JSON object");
  const bool fine = status >= 200 && status < 300;
  const bool refused = status == 400 || status == 403 || status == 404 || status == 409;
  if (!fine && !refused) Fail(std::string(route) + ": status " + std::to_string(status));
  if (refused && !(body.contains("error") && body["error"].is_string())) Fail(std::string(route) + ": a refusal without its error");
}

void CheckStillServes(httplib::Client& http) {
  const auto made = http.Post("/matches", R"({"name": "after", "size": 4, "hostAddress": "127.0.0.1", "hostPort": 7777})",
                              "application/json");
  if (!made || made->status != 201) Fail("a sound match can no longer be made");
  const json created = json::parse(made->body, nullptr, false);
  if (!created.is_object() || !created.contains("id")) Fail("a made match has no id");
  const std::string id = created["id"].dump();
  const auto joined = http.Post("/matches/" + id + "/join", "{}", "application/json");
  if (!joined || joined->status != 200) Fail("a sound match can no longer be joined");
  http.Post("/matches/" + id + "/drop", json{{"hostToken", created.value("hostToken", "")}}.dump(), "application/json");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Service& service = TheService();
  httplib::Client& http = *service.client;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string id = "1";
  const uint8_t route = data[0] % 6;
  if (route >= 3) {
    const size_t line = rest.find('\n');
    id = Encoded(rest.substr(0, line));
    rest = line == std::string::npos ? std::string() : rest.substr(line + 1);
  }
  switch (route) {
    case 0: CheckAnswer(http.Post("/matches", rest, "application/json"), "create"); break;
    case 1: CheckAnswer(http.Get("/matches?" + Encoded(rest)), "list"); break;
    case 2: CheckAnswer(http.Get("/utc/now"), "time"); break;
    case 3: CheckAnswer(http.Post("/matches/" + id + "/join", rest, "application/json"), "join"); break;
    case 4: CheckAnswer(http.Post("/matches/" + id + "/heartbeat", rest, "application/json"), "heartbeat"); break;
    case 5: CheckAnswer(http.Post("/matches/" + id + "/drop", rest, "application/json"), "drop"); break;
  }
  // Matches made by the fuzzer pile up in the registry as they would from many hosts; a sound one
  // must still work among them.
  static unsigned runs = 0;
  if (++runs % 64 == 0) CheckStillServes(http);
  return 0;
}
