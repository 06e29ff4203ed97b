// objects: the state of each named object of the exchange, the first thing to look at when it stalls.
#include <cstdio>
#include <string>
#include <vector>

#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/record_json.h"
#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/event.h"
#include "platform/object_diagnostics.h"
#include "platform/object_holders.h"
#include "platform/shared_segment.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// RunObjects looks these options up by their long names through options.Has.
constexpr Option kObjectsOptions[] = {
    {"--json", 'j', "", "one JSON array with an object per named object"},
    {"--no-legend", 0, "", "leave out the table's heading"},
    {"--holders", 'H', "", "also the processes that hold each object: pid, program, account, handle or mapping"},
};
constexpr CommandHelp kObjectsHelp = {
    "objects",
    "usage: vostrelctl objects [OPTIONS]\n"
    "Shows each named object of the exchange: whether it exists and can be used, its owner, the segment's\n"
    "size, and each event's reset mode and whether it is signalled (looked at without consuming it).\n",
    kObjectsOptions,
    "With --holders, the processes that could not be looked into (other accounts' without the rights) are\n"
    "counted on standard error; the command itself is never listed.\n",
};

// A named object to inspect. The type picks both the naming rule in FullName and whether Inspect
// opens it as a segment or as an event.
struct ObjectRow {
  std::u16string_view base;
  platform::ObjectType type;
};

// This order is the row order of both outputs. AddHolders depends on it, because the holders found
// for its objects[i] go into all[i], which was built from kObjects[i].
constexpr ObjectRow kObjects[] = {
    {kUserDataSegmentName, platform::ObjectType::kSegment}, {kGetUserDataEventName, platform::ObjectType::kEvent},
    {kSetUserDataEventName, platform::ObjectType::kEvent},  {kAuthFailedEventName, platform::ObjectType::kEvent},
    {kShutdownEventName, platform::ObjectType::kEvent},
};

// Maps the error from opening an object to the STATE column's word. Every error not listed here
// reads "cannot be opened".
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

// The same full name is used for opening, for inspecting and for the holder search, so all three
// look at the same object.
std::u16string FullName(const ObjectRow& row) {
  return row.type == platform::ObjectType::kSegment ? SegmentObjectName(row.base, true) : GlobalObjectName(row.base);
}

// Builds one object's JSON in a fixed key order: name, full_name, type and state always, then
// owner, kind, size, location, reset and signalled only when known. Details and the table read
// these keys back.
nlohmann::ordered_json Inspect(const ObjectRow& row) {
  const bool segment = row.type == platform::ObjectType::kSegment;
  const std::u16string full_name = FullName(row);
  nlohmann::ordered_json json;
  json["name"] = WideToUtf8(row.base);
  json["full_name"] = WideToUtf8(full_name);
  json["type"] = segment ? "segment" : "event";

  // Opening first: it takes away an object whose holders are all gone, which then shows as missing.
  platform::Error error = platform::Error::kNone;
  // For a segment this is never assigned, so the event keys below appear only for events.
  platform::Event event;
  if (segment) {
    // Only the error is used here; the return value is dropped.
    platform::SharedSegment::Exists(full_name, &error);
  } else {
    event = platform::Event::Open(full_name, &error);
  }
  json["state"] = StateOf(error);
  // The state comes from the open, while the owner and kind come from this separate look. A row
  // can therefore have a state but no owner.
  const platform::NamedObjectInfo info = platform::InspectNamedObject(row.type, full_name);
  if (info.present) {
    json["owner"] = {
        {"name", info.owner_name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(info.owner_name)},
        {"id", info.owner_id}};
    // The kind is written only when it is not "file", and a segment's size only when it is "file".
    // So a segment of another kind shows its kind but no size.
    if (info.kind != "file") json["kind"] = info.kind;
    if (segment && info.kind == "file") json["size"] = info.size;
  }
  if (!info.location.empty()) json["location"] = info.location;
  if (event.IsValid()) {
    json["reset"] = event.mode() == platform::ResetMode::kManual ? "manual" : "automatic";
    bool signalled = false;
    // If peeking fails, "signalled" is left out rather than reported as false.
    if (event.PeekSignaled(signalled)) json["signalled"] = signalled;
  }
  return json;
}

// Adds each object's holders to its JSON; returns what the search could not do, for standard error.
std::string AddHolders(nlohmann::ordered_json& all) {
  // Built in kObjects order, the same order as `all`, so found.holders[i] belongs to all[i].
  std::vector<platform::HeldObject> objects;
  for (const ObjectRow& row : kObjects) objects.push_back({row.type, FullName(row)});
  const platform::ObjectHolders found = platform::FindObjectHolders(objects);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    nlohmann::ordered_json holders = nlohmann::ordered_json::array();
    for (const platform::ObjectHolder& holder : found.holders[i]) {
      nlohmann::ordered_json how = nlohmann::ordered_json::array();
      // A holder can hold both a handle and a mapping, and then "how" lists both.
      if (holder.handle) how.push_back("handle");
      if (holder.mapping) how.push_back("mapping");
      holders.push_back(
          {{"pid", holder.pid},
           {"program", holder.program},
           {"account", holder.account.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(holder.account)},
           {"how", how},
           {"text", platform::DescribeHolder(holder)}});
    }
    all[i]["holders"] = holders;
    // One search covers all objects, so every object gets the same unseen count and the same
    // limit.
    all[i]["holders_unseen_processes"] = found.unseen_processes;
    if (!found.limit.empty()) all[i]["holders_limit"] = found.limit;
  }
  // Returned so that both the JSON and the text path can report it on standard error after their
  // output.
  return found.limit;
}

// Joins the optional keys with ", " in a fixed order. An automatic event that is not signalled
// gives "automatic reset, not signalled"; a key missing from the JSON adds nothing.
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

// Inspects every object, adds holders if asked, then prints one JSON array or a table. The status
// is success whatever state the objects are in; it changes only if standard output cannot be
// written.
ExitStatus RunObjects(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  // When either helper ends the command, `status` holds the status it set.
  if (!ParseCommand(args, kObjectsHelp, options, status) || RefuseWords(options, kObjectsHelp, status)) return status;

  Output out(kProgramName);
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const ObjectRow& row : kObjects) all.push_back(Inspect(row));
  const bool holders = options.Has("--holders");
  // Empty when holders were not asked for, or when the search reported no limit.
  const std::string limit = holders ? AddHolders(all) : std::string();
  if (options.Has("--json")) {
    out.Line(JsonLine(all));
    if (!limit.empty()) out.Error("holders: " + limit);
    return out.Finish(ExitStatus::kSuccess);
  }
  char line[512];
  // These widths are the same as the row format's, so the headings line up. They are minimums: a
  // longer value pushes the later columns right.
  std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s %s", "TYPE", "NAME", "STATE", "OWNER", "DETAILS");
  if (!options.Has("--no-legend")) out.Line(line);
  for (const nlohmann::ordered_json& object : all) {
    // The account's name, as ls shows it; its id where it has none.
    std::string owner = "-";
    // An object without "owner", meaning the inspection did not find it present, keeps "-".
    if (object.contains("owner")) {
      const nlohmann::ordered_json& name = object["owner"]["name"];
      owner = name.is_string() ? name.get<std::string>() : object["owner"]["id"].get<std::string>();
    }
    // The format ends with a space so that Details follows the OWNER column. snprintf cuts a row
    // at the buffer's 512 bytes.
    std::snprintf(line, sizeof line, "%-8s %-39s %-22s %-28s ", object["type"].get<std::string>().c_str(),
                  object["name"].get<std::string>().c_str(), object["state"].get<std::string>().c_str(), owner.c_str());
    out.Line(line + Details(object));
    if (!holders) continue;
    // Holder lines are indented under their object's row and appear only with --holders.
    for (const nlohmann::ordered_json& holder : object["holders"]) {
      out.Line("         held by " + holder["text"].get<std::string>());
    }
  }
  // Written once, after every row.
  if (!limit.empty()) out.Error("holders: " + limit);
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace vostrel
