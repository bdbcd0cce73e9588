#pragma once

namespace vx {

// What this run does with the list.
enum class ProcessMode {
  Checking,            // checks what came in; makes no list
  Normal,              // makes the list
  ForcedOnAnotherDay,  // made to make the list on a day other than its PROCESS day
  Forced,              // made to make the list (the P switch)
};

constexpr bool makes_list(ProcessMode mode) { return mode != ProcessMode::Checking; }

// The mode once a PROCESS statement names a day other than today: an
// ordinary run only checks, a forced one still makes the list.
constexpr ProcessMode on_another_day(ProcessMode mode) {
  switch (mode) {
    case ProcessMode::Normal:
      return ProcessMode::Checking;
    case ProcessMode::Forced:
      return ProcessMode::ForcedOnAnotherDay;
    default:
      return mode;
  }
}

// What the list does with points (the POINTS statement).
enum class PointsPolicy {
  None,  // points are refused
  Hide,  // points are taken, their phones written as unpublished
  Ok,    // points are taken as they are
  Node,  // an unpublished point takes the phone of the node above it
};

// A day of the week, numbered as the clock numbers them.
enum class WeekDay { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

}  // namespace vx
