// objects: the state of each named object of the exchange, the first thing to look at when it stalls.
#include <cstdio>
#include <string>

#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/record_json.h"
#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/event.h"
#include "platform/object_diagnostics.h"
#include "platform/shared_segment.h"
#include "textutil/utf_convert.h"

namespace {

constexpr const char* kObjectsUsage =
    "usage: vostrelctl objects [--json]\n"
    "Shows each named object of the exchange: whether it exists and can be used, its owner, the segment's\n"
    "size, and each event's reset mode and whether it is signalled (looked at without consuming it).\n"
    "  --json  one JSON array with an object per named object\n";

struct ObjectRow {
  std::u16string_view base;
  platform::ObjectType type;
};

constexpr ObjectRow kObjects[] = {
    {kUserDataSegmentName, platform::ObjectType::kSegment},
    {kGetUserDataEventName, platform::ObjectType::kEvent},
    {kSetUserDataEventName, platform::ObjectType::kEvent},
    {kAuthFailedEventName, platform::ObjectType::kEvent},
    {kShutdownEventName, platform::ObjectType::kEvent},
};

const char* StateOf(platform::Error error) {
  switch (error) {
    case platform::Error::kNone: return "present";
    case platform::Error::kNotFound: return "missing";
    case platform::Error::kAccessDenied: return "not accessible";
    case platform::Error::kIncompatible: return "not an object of ours";
    case platform::Error::kBusy: return "busy";
    default: return "cannot be opened";
  }
}

nlohmann::ordered_json Inspect(const ObjectRow& row) {
  const bool segment = row.type == platform::ObjectType::kSegment;
  const std::u16string full_name = segment ? SegmentObjectName(row.base, true) : GlobalObjectName(row.base);
  nlohmann::ordered_json json;
  json["name"] = WideToUtf8(row.base);
  json["full_name"] = WideToUtf8(full_name);
  json["type"] = segment ? "segment" : "event";

  // Opening first: it takes away an object whose holders are all gone, which then shows as missing.
  platform::Error error = platform::Error::kNone;
  platform::Event event;
  if (segment) {
    platform::SharedSegment::Exists(full_name, &error);
  } else {
    event = platform::Event::Open(full_name, &error);
  }
  json["state"] = StateOf(error);
  const platform::NamedObjectInfo info = platform::InspectNamedObject(row.type, full_name);
  if (info.present) {
    json["owner"] = info.owner;
    if (info.kind != "file") json["kind"] = info.kind;
    if (segment && info.kind == "file") json["size"] = info.size;
  }
  if (!info.location.empty()) json["location"] = info.location;
  if (event.IsValid()) {
    json["reset"] = event.mode() == platform::ResetMode::kManual ? "manual" : "automatic";
    bool signaled = false;
    if (event.PeekSignaled(signaled)) json["signaled"] = signaled;
  }
  return json;
}

std::string Details(const nlohmann::ordered_json& json) {
  std::string details;
  const auto add = [&details](const std::string& part) { details += (details.empty() ? "" : ", ") + part; };
  if (json.contains("kind")) add(json["kind"].get<std::string>());
  if (json.contains("size")) add(std::to_string(json["size"].get<std::uint64_t>()) + " bytes");
  if (json.contains("reset")) add(json["reset"].get<std::string>() + " reset");
  if (json.contains("signaled")) add(json["signaled"].get<bool>() ? "signalled" : "not signalled");
  if (json.contains("location")) add(json["location"].get<std::string>());
  return details;
}

}  // namespace

ExitStatus RunObjects(const Words& args) {
  static constexpr KnownOption kKnownOptions[] = {{"--json"}};
  ParsedOptions options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kKnownOptions, kObjectsUsage, options, status)) return status;
  if (!options.words.empty()) return UsageError("unexpected argument '" + options.words[0] + "'", kObjectsUsage);

  Output out(kProgramName);
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const ObjectRow& row : kObjects) all.push_back(Inspect(row));
  if (options.Has("--json")) {
    out.Line(JsonLine(all));
    return out.Finish(ExitStatus::kSuccess);
  }
  char line[512];
  std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s %s", "TYPE", "NAME", "STATE", "OWNER", "DETAILS");
  out.Line(line);
  for (const nlohmann::ordered_json& object : all) {
    const std::string owner = object.contains("owner") ? object["owner"].get<std::string>() : "-";
    std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s ", object["type"].get<std::string>().c_str(),
                  object["name"].get<std::string>().c_str(), object["state"].get<std::string>().c_str(), owner.c_str());
    out.Line(line + Details(object));
  }
  return out.Finish(ExitStatus::kSuccess);
}
