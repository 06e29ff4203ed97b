#pragma once
// The named objects under a test's prefix that the backend can find without knowing their names, for the
// fixture's leftover check beside its probes of the names the test used; and a name that this account
// cannot have as an event, as when another account's object stands under it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

// A description of each object under `prefix` that some process still holds; empty where the backend
// cannot list its objects.
std::vector<std::string> HeldBackendObjects(const std::string& prefix);

// While it lives, no event of the full name `full_name` can be created or opened by this process: on
// Windows a section holds the name (one name space for both kinds), elsewhere a file under it that is open
// to every account, which the layer refuses as it would another account's.
class BlockedEventName {
 public:
  explicit BlockedEventName(std::u16string_view full_name);
  BlockedEventName(const BlockedEventName&) = delete;
  BlockedEventName& operator=(const BlockedEventName&) = delete;
  ~BlockedEventName();
  bool ok() const { return state_ != nullptr; }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vostrel
