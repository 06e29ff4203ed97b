// What both backends share of the holders: how one is told in a message.
#include "platform/object_holders.h"

namespace vostrel::platform {

std::string DescribeHolder(const ObjectHolder& holder) {
  std::string text = "pid " + std::to_string(holder.pid) + " " + (holder.program.empty() ? "?" : holder.program);
  if (!holder.account.empty()) text += " (account " + holder.account + ")";
  std::string how;
  if (holder.handle) how = "handle";
  if (holder.mapping) how += how.empty() ? "mapping" : ", mapping";
  if (!how.empty()) text += ": " + how;
  return text;
}

}  // namespace vostrel::platform
