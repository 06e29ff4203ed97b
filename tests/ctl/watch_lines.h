#pragma once
// What the record and replay tests read from a listening vostrelctl: its lines up to a mark, the rest once
// it is stopped, and the records that `watch --changes --json` showed.
#include <optional>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"

namespace vostrel {

// Reads lines of `child` into `lines` until one holds `part`.
inline bool CollectUntil(platform::ChildProcess& child, const std::string& part, std::vector<std::string>& lines) {
  std::string line;
  while (child.ReadLine(line)) {
    lines.push_back(line);
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Ends a listening vostrelctl and adds the rest of its output to `lines`.
inline void StopAndCollect(platform::ChildProcess& child, std::vector<std::string>& lines) {
  child.RequestStop();
  std::string line;
  while (child.ReadLine(line)) lines.push_back(line);
  child.Wait();
}

// The records that `watch --changes --json` showed, in order, each once: the first line and every full
// record as they are, every change applied to the record before it; times left out. A read that found no
// document is left out too: whether a listener reads once more after a driver ended is a race of its own
// in every run, recorded or replayed.
inline std::vector<nlohmann::json> RecordsShown(const std::vector<std::string>& lines) {
  std::vector<nlohmann::json> records;
  std::optional<nlohmann::json> current;
  for (const std::string& line : lines) {
    nlohmann::json json = ParseJson(line);
    if (json.contains("outcome_changed_at")) {
      // The driver went or stopped publishing: the next record shown starts afresh.
      if (json["outcome"]["new"] != "document") current.reset();
      continue;
    }
    if (json.contains("changes")) {
      if (!current) continue;
      for (const auto& [field, change] : json["changes"].items()) (*current)[field] = change["new"];
    } else {
      nlohmann::json record = json.contains("record") ? json["record"] : json;
      if (record.value("outcome", "") != "document") {
        current.reset();
        continue;
      }
      record.erase("read_at");
      current = record;
    }
    if (records.empty() || records.back() != *current) records.push_back(*current);
  }
  return records;
}

}  // namespace vostrel
