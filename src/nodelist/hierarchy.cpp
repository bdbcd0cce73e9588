// The place of a statement in the hierarchy, and the private-node and point
// policies.
#include "nodelist/hierarchy.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "nodelist/entry_error.h"
#include "nodelist/entry_kind.h"
#include "core/run_context.h"

namespace vx {

namespace {

constexpr const char* kUnpublishedWord = "-Unpublished-";
constexpr int kContinue = -1;  // a policy let the statement go on to the remaining checks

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

// The PRIVATE policy for a Pvt statement: 1 rejected, 0 published as an
// ordinary node with the translation phone and the PVT flag (no further
// checks), or kContinue.
int private_policy(Run& run) {
  const int policy = run.cfg.private_level;
  if (policy == -2) {
    run.entry.fault_field = FIELD_KEYWORD;
    set_entry_error(run, "Private nodes not allowed in this network");
    return 1;
  }
  if (policy <= 0) return kContinue;

  HierarchyState& h = run.hierarchy;
  if (h.private_phone.empty()) {
    run.entry.fault_field = FIELD_PHONE;
    set_entry_error(run, "No phone number translation available");
    return 1;
  }
  EntryFields& fields = run.entry.fields;
  fields.phone = h.private_phone.c_str();
  // The flags are rebuilt outside the line buffer, which then needs no room
  // for the appended text. A node that already carries the PVT flag keeps
  // its flags: the flag written twice would be a fault of the list.
  if (fields.flags == nullptr || fields.flags[0] == '\0') {
    fields.flags = "PVT";
  } else if (!has_pvt_flag(fields.flags)) {
    h.private_flags.assign(fields.flags);
    h.private_flags.append(",PVT");
    fields.flags = h.private_flags.c_str();
  }
  return 0;
}

// The POINTS policy for a Point statement: 1 rejected, or kContinue.
int point_policy(Run& run) {
  const int policy = run.cfg.points_policy;
  EntryFields& fields = run.entry.fields;
  if (policy == -2) {
    run.entry.fault_field = FIELD_KEYWORD;
    set_entry_error(run, "Points not allowed in this list");
    return 1;
  }
  if (policy == -3) {
    fields.phone = kUnpublishedWord;
  } else if (policy != 0) {
    const std::string& phone = run.hierarchy.point_phone;
    if (phone.empty()) {
      run.entry.fault_field = FIELD_PHONE;
      set_entry_error(run, "No phone number translation available");
      return 1;
    }
    if (fields.phone != nullptr && std::strcmp(fields.phone, kUnpublishedWord) == 0) {
      fields.phone = phone.c_str();
    }
  }
  return kContinue;
}

// A translation phone is only ever a real phone. An entry that publishes
// none (an Internet-only system, UNPUBLISHED ANY) clears it: the private
// nodes and points below it have no phone to be given, and must not get the
// phone of an earlier network or node.
void copy_phone(std::string& to, const char* phone) {
  if (phone == nullptr) phone = "";
  if (phone == to.c_str()) return;
  // The phone check writes the word back in its one spelling.
  if (phone[0] == '-' && std::strcmp(phone, kUnpublishedWord) == 0) {
    to.clear();
  } else {
    to.assign(phone);
  }
}

// The statement is accepted: it may become a translation phone and the
// context.
int accept(Run& run, int kind, int& context) {
  const RunConfig& cfg = run.cfg;
  const char* phone = run.entry.fields.phone;
  if (kind <= cfg.private_level) copy_phone(run.hierarchy.private_phone, phone);
  if (kind <= cfg.points_policy) copy_phone(run.hierarchy.point_phone, phone);
  if (kind <= ENTRY_HOLD) context = kind;
  return 0;
}

}  // namespace

int check_context(Run& run, int kind, int number, int expected, int& context, int level) {
  const RunConfig& cfg = run.cfg;

  if (expected != 0) {
    const bool fits = number == expected && (level == ENTRY_NODE ? kind >= ENTRY_HUB : kind == level);
    if (!fits) {
      // The number is at fault when the kind is the one expected.
      const bool kind_fits = level == ENTRY_NODE ? kind >= ENTRY_HUB : kind == level;
      run.entry.fault_field = kind_fits ? FIELD_NUMBER : FIELD_KEYWORD;
      set_entry_error(run, "Expected \"%s %d\", got \"%s %d\"",
                      level == ENTRY_NODE ? "Node" : kind_word(cfg, level), expected,
                      found_word(cfg, kind), number);
      return 2;
    }
    // A node's own segment that begins with a private node or a point is
    // still bound by the network's policies for them.
    if (kind == ENTRY_PVT) {
      const int r = private_policy(run);
      if (r != kContinue) return r;
    } else if (kind == ENTRY_POINT) {
      const int r = point_policy(run);
      if (r != kContinue) return r;
    }
    return accept(run, kind, context);
  }

  if (kind < level) {
    run.entry.fault_field = FIELD_KEYWORD;
    set_entry_error(run, "Unexpected \"%s\" statement in %s file", kind_word(cfg, kind),
                    type_name(level));
    return 2;
  }
  if (kind == level && kind != ENTRY_NODE) {
    run.entry.fault_field = FIELD_KEYWORD;
    set_entry_error(run, "Multiple \"%s\" statememts", kind_word(cfg, kind));
    return 2;
  }
  if (kind <= ENTRY_ZONE) return 0;

  // Before a statement has set the context, the file's own level stands in
  // for it (in a composite list, the zone its first statements open).
  const int current = context == CONTEXT_UNSET ? std::max(level, static_cast<int>(ENTRY_ZONE)) : context;

  if (kind == ENTRY_PVT) {
    const int r = private_policy(run);
    if (r != kContinue) return r;
  } else if (kind == ENTRY_POINT) {
    if (current > ENTRY_NODE) {
      run.entry.fault_field = FIELD_KEYWORD;
      set_entry_error(run, "%s nodes may not have points\n", kind_word(cfg, current));
      return 1;
    }
    const int r = point_policy(run);
    if (r != kContinue) return r;
  }

  if (kind <= ENTRY_POINT && current < kRequiredContext[kind]) {
    run.entry.fault_field = FIELD_KEYWORD;
    set_entry_error(run, "\"%s\" not allowed in a %s", kind_word(cfg, kind), type_name(current));
    return kind <= ENTRY_HOST ? 2 : 1;
  }
  return accept(run, kind, context);
}

}  // namespace vx
