/*
 * Records create, list and join requests in call order, each with its arguments and its answer
 * callback, and returns without calling that callback. A test reads the stored arguments and then
 * calls the stored answer itself, so it decides when the reply comes and what it says.
 */
#pragma once
// A matchmaking service the test answers by hand.
#include <vector>

#include "network/MatchMaker.h"

namespace game::testing {

class FakeMatchMaker : public MatchMaker {
 public:
  struct Created {
    std::string name;
    int size;
    std::string password;
    MatchAnswer answer;
  };
  struct Listed {
    int page, pageSize;
    std::string filter;
    bool includePrivate;
    ListAnswer answer;
  };
  struct Joined {
    uint64_t networkId;
    std::string password;
    MatchAnswer answer;
  };
  std::vector<Created> creates;
  std::vector<Listed> lists;
  std::vector<Joined> joins;

  void CreateMatch(const std::string& name, int size, bool, const std::string& password, MatchAnswer a) override {
    creates.push_back({name, size, password, std::move(a)});
  }
  void ListMatches(int page, int pageSize, const std::string& filter, bool includePrivate, ListAnswer a) override {
    lists.push_back({page, pageSize, filter, includePrivate, std::move(a)});
  }
  void JoinMatch(uint64_t id, const std::string& password, MatchAnswer a) override {
    joins.push_back({id, password, std::move(a)});
  }
  // Leaves no record, so a test cannot see from here that a drop was asked for.
  void DropMatch(uint64_t) override {}
};

}  // namespace game::testing
