// The place of a statement in the hierarchy, and the private-node and point
// policies.
#include "nodelist/hierarchy.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "nodelist/entry_error.h"
#include "nodelist/entry_kind.h"

namespace vx {

namespace {

constexpr const char* kUnpublishedWord = "-Unpublished-";

// The least context each statement kind needs, GLOBAL to POINT.
constexpr int kRequiredContext[] = {
    ENTRY_GLOBAL, ENTRY_GLOBAL, ENTRY_ZONE, ENTRY_REGION, ENTRY_HOST, ENTRY_GLOBAL,
    ENTRY_HOST,   ENTRY_HOST,   ENTRY_GLOBAL, ENTRY_GLOBAL, ENTRY_HUB,
};

// The name of a list level in messages.
const char* type_name(int level) {
  return level >= ENTRY_GLOBAL && level <= ENTRY_NODE ? list_type_names[level] : "";
}

// The word of a statement in "Expected" messages.
const char* found_word(const RunConfig& cfg, int kind) {
  if (kind == ENTRY_POINT) return "Point";
  if (kind >= ENTRY_NODE && kind <= ENTRY_HOLD) return "Node";
  return kind_word(cfg, kind);
}

// Whether the flags field holds the flag PVT itself.
bool has_pvt_flag(std::string_view flags) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(flags.find(',', at), flags.size());
    if (flags.substr(at, end - at) == "PVT") return true;
    if (end == flags.size()) return false;
    at = end + 1;
  }
}

// Where the policies and the acceptance work: the settings, the run-wide
// phones and the fields of the line.
struct Checking {
  const RunConfig& cfg;
  HierarchyState& h;
  EntryFields& fields;
};

// The PRIVATE policy for a Pvt statement: a refusal, or
// published as an ordinary node with the translation phone and the PVT flag
// (no further checks, *done set), or on to the remaining checks.
EntryFault private_policy(Checking& c, bool& done) {
  done = false;
  const int policy = c.cfg.private_level;
  if (policy == -2) return entry_fault(Severity::kRefused, FIELD_KEYWORD, "Private nodes not allowed in this network");
  if (policy <= 0) return {};

  HierarchyState& h = c.h;
  if (h.private_phone.empty()) return entry_fault(Severity::kRefused, FIELD_PHONE, "No phone number translation available");
  EntryFields& fields = c.fields;
  fields.phone = h.private_phone;
  // The flags are rebuilt outside the line buffer, which then needs no room
  // for the appended text. A node that already carries the PVT flag keeps
  // its flags: the flag written twice would be a fault of the list.
  if (fields.flags.empty()) {
    fields.flags = "PVT";
  } else if (!has_pvt_flag(fields.flags)) {
    h.private_flags.assign(fields.flags);
    h.private_flags.append(",PVT");
    fields.flags = h.private_flags;
  }
  done = true;
  return {};
}

// The POINTS policy for a Point statement: a refusal, or on to
// the remaining checks.
EntryFault point_policy(Checking& c) {
  EntryFields& fields = c.fields;
  switch (c.cfg.points_policy) {
    case PointsPolicy::None:
      return entry_fault(Severity::kRefused, FIELD_KEYWORD, "Points not allowed in this list");
    case PointsPolicy::Hide:
      fields.phone = kUnpublishedWord;
      break;
    case PointsPolicy::Ok:
      break;
    case PointsPolicy::Node: {
      const std::string& phone = c.h.point_phone;
      if (phone.empty()) return entry_fault(Severity::kRefused, FIELD_PHONE, "No phone number translation available");
      if (fields.phone == kUnpublishedWord) {
        fields.phone = phone;
      }
      break;
    }
  }
  return {};
}

// Under POINTS NODE the phone of every entry down to a node is the one the
// points below it may be given.
bool gives_point_phone(PointsPolicy policy, int kind) {
  return policy == PointsPolicy::Node && kind <= ENTRY_NODE;
}

// A translation phone is only ever a real phone. An entry that publishes
// none (an Internet-only system, UNPUBLISHED ANY) clears it: the private
// nodes and points below it have no phone to be given, and must not get the
// phone of an earlier network or node.
void copy_phone(std::string& to, std::string_view phone) {
  if (phone.data() == to.data()) return;
  // The phone check writes the word back in its one spelling.
  if (phone == kUnpublishedWord) {
    to.clear();
  } else {
    to.assign(phone);
  }
}

// The statement is accepted: it may become a translation phone and the
// context.
EntryFault accept(Checking& c, int kind, int& context) {
  const std::string_view phone = c.fields.phone;
  if (kind <= c.cfg.private_level) copy_phone(c.h.private_phone, phone);
  if (gives_point_phone(c.cfg.points_policy, kind)) copy_phone(c.h.point_phone, phone);
  if (kind <= ENTRY_HOLD) context = kind;
  return {};
}

}  // namespace

EntryFault check_context(const RunConfig& cfg, HierarchyState& hierarchy, EntryFields& fields, int kind,
                         int number, int expected, int& context, int level) {
  Checking c{cfg, hierarchy, fields};
  bool done = false;

  if (expected != 0) {
    const bool fits = number == expected && (level == ENTRY_NODE ? kind >= ENTRY_HUB : kind == level);
    if (!fits) {
      // The number is at fault when the kind is the one expected.
      const bool kind_fits = level == ENTRY_NODE ? kind >= ENTRY_HUB : kind == level;
      return entry_fault(Severity::kRejected, kind_fits ? FIELD_NUMBER : FIELD_KEYWORD, "Expected \"%s %d\", got \"%s %d\"",
                         level == ENTRY_NODE ? "Node" : kind_word(cfg, level), expected, found_word(cfg, kind),
                         number);
    }
    // A node's own segment that begins with a private node or a point is
    // still bound by the network's policies for them.
    if (kind == ENTRY_PVT) {
      EntryFault fault = private_policy(c, done);
      if (fault || done) return fault;
    } else if (kind == ENTRY_POINT) {
      EntryFault fault = point_policy(c);
      if (fault) return fault;
    }
    return accept(c, kind, context);
  }

  if (kind < level)
    return entry_fault(Severity::kRejected, FIELD_KEYWORD, "Unexpected \"%s\" statement in %s file", kind_word(cfg, kind),
                       type_name(level));
  if (kind == level && kind != ENTRY_NODE)
    return entry_fault(Severity::kRejected, FIELD_KEYWORD, "Multiple \"%s\" statememts", kind_word(cfg, kind));
  if (kind <= ENTRY_ZONE) return {};

  // Before a statement has set the context, the file's own level stands in
  // for it (in a composite list, the zone its first statements open).
  const int current = context == CONTEXT_UNSET ? std::max(level, static_cast<int>(ENTRY_ZONE)) : context;

  if (kind == ENTRY_PVT) {
    EntryFault fault = private_policy(c, done);
    if (fault || done) return fault;
  } else if (kind == ENTRY_POINT) {
    if (current > ENTRY_NODE)
      return entry_fault(Severity::kRefused, FIELD_KEYWORD, "%s nodes may not have points\n", kind_word(cfg, current));
    EntryFault fault = point_policy(c);
    if (fault) return fault;
  }

  if (kind <= ENTRY_POINT && current < kRequiredContext[kind])
    return entry_fault(kind <= ENTRY_HOST ? Severity::kRejected : Severity::kRefused, FIELD_KEYWORD, "\"%s\" not allowed in a %s",
                       kind_word(cfg, kind), type_name(current));
  return accept(c, kind, context);
}

}  // namespace vx
