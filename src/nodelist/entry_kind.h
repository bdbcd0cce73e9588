// The kind of a list line, which for 0..5 is also the level of a list.
#pragma once

namespace vx {

enum EntryKind : int {
  ENTRY_INVALID = -1,
  ENTRY_GLOBAL = 0,
  ENTRY_ZONE = 1,
  ENTRY_REGION = 2,
  ENTRY_HOST = 3,
  ENTRY_HUB = 4,
  ENTRY_NODE = 5,
  ENTRY_OGATE = 6,
  ENTRY_PVT = 7,
  ENTRY_DOWN = 8,
  ENTRY_HOLD = 9,
  ENTRY_POINT = 10,
  ENTRY_COMMENT = 11,
  ENTRY_BLANK = 12,
};

// Names of the list levels 0..5 in messages: "", "Zone", "Region", "Network", "Hub", "Node".
extern const char* const list_type_names[6];

// Number level of a statement kind: 0 zone, 1 region/net, 2 node, 3 point;
// 127 for comment and blank lines (and anything else without a level).
int level_of_kind(int kind);

}  // namespace vx
