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

namespace vostrel {

namespace {

constexpr Option kObjectsOptions[] = {
    {"--json", 'j', "", "one JSON array with an object per named object"},
    {"--no-legend", 0, "", "leave out the table's heading"},
};
constexpr CommandHelp kObjectsHelp = {
    "objects",
    "usage: vostrelctl objects [OPTIONS]\n"
    "Shows each named object of the exchange: whether it exists and can be used, its owner, the segment's\n"
    "size, and each event's reset mode and whether it is signalled (looked at without consuming it).\n",
    kObjectsOptions,
    "",
};

struct ObjectRow {
  std::u16string_view base;
  platform::ObjectType type;
};

constexpr ObjectRow kObjects[] = {
    {kUserDataSegmentName, platform::ObjectType::kSegment}, {kGetUserDataEventName, platform::ObjectType::kEvent},
    {kSetUserDataEventName, platform::ObjectType::kEvent},  {kAuthFailedEventName, platform::ObjectType::kEvent},
    {kShutdownEventName, platform::ObjectType::kEvent},
};

const char* StateOf(platform::Error error) {
  switch (error) {
    case platform::Error::kNone:
      return "present";
    case platform::Error::kNotFound:
      return "missing";
    case platform::Error::kAccessDenied:
      return "not accessible";
    case platform::Error::kIncompatible:
      return "not an object of ours";
    case platform::Error::kBusy:
      return "busy";
    default:
      return "cannot be opened";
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
    json["owner"] = {
        {"name", info.owner_name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(info.owner_name)},
        {"id", info.owner_id}};
    if (info.kind != "file") json["kind"] = info.kind;
    if (segment && info.kind == "file") json["size"] = info.size;
  }
  if (!info.location.empty()) json["location"] = info.location;
  if (event.IsValid()) {
    json["reset"] = event.mode() == platform::ResetMode::kManual ? "manual" : "automatic";
    bool signalled = false;
    if (event.PeekSignaled(signalled)) json["signalled"] = signalled;
  }
  return json;
}

std::string Details(const nlohmann::ordered_json& json) {
  std::string details;
  const auto add = [&details](const std::string& part) { details += (details.empty() ? "" : ", ") + part; };
  if (json.contains("kind")) add(json["kind"].get<std::string>());
  if (json.contains("size")) add(std::to_string(json["size"].get<std::uint64_t>()) + " bytes");
  if (json.contains("reset")) add(json["reset"].get<std::string>() + " reset");
  if (json.contains("signalled")) add(json["signalled"].get<bool>() ? "signalled" : "not signalled");
  if (json.contains("location")) add(json["location"].get<std::string>());
  return details;
}

}  // namespace

ExitStatus RunObjects(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kObjectsHelp, options, status) || RefuseWords(options, kObjectsHelp, status)) return status;

  Output out(kProgramName);
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const ObjectRow& row : kObjects) all.push_back(Inspect(row));
  if (options.Has("--json")) {
    out.Line(JsonLine(all));
    return out.Finish(ExitStatus::kSuccess);
  }
  char line[512];
  std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s %s", "TYPE", "NAME", "STATE", "OWNER", "DETAILS");
  if (!options.Has("--no-legend")) out.Line(line);
  for (const nlohmann::ordered_json& object : all) {
    // The account's name, as ls shows it; its id where it has none.
    std::string owner = "-";
    if (object.contains("owner")) {
      const nlohmann::ordered_json& name = object["owner"]["name"];
      owner = name.is_string() ? name.get<std::string>() : object["owner"]["id"].get<std::string>();
    }
    std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s ", object["type"].get<std::string>().c_str(),
                  object["name"].get<std::string>().c_str(), object["state"].get<std::string>().c_str(), owner.c_str());
    out.Line(line + Details(object));
  }
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace vostrel
