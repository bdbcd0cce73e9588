// The settings of one run (RunConfig) and the state its steps share (RunState).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileutil/staged_file.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_codes.h"
#include "core/severity.h"
#include "core/text_lines.h"

namespace vx {

// One row of a keyword table; a table ends with a row whose keyword is null,
// whose value is the result when no row is selected.
struct KeywordEntry {
  const char* keyword;
  int significant_length;
  int value;
};

struct NetAddress {
  int zone = 0;  // 0: no zone given
  int net = 0;
  int node = 0;  // 0 is the net's own host
  bool operator==(const NetAddress&) const = default;
};

// message_flags: three four-bit groups and the self bit.
inline constexpr int MSG_RECEIPT_MASK = 0x00F;
inline constexpr int MSG_ERRORS_MASK = 0x0F0;
inline constexpr int MSG_SEND_MASK = 0xF00;
inline constexpr int MSG_SELF = 0x1000;
// Bits within one group.
inline constexpr int MSG_ON = 0x1;
inline constexpr int MSG_CRASH = 0x2;
inline constexpr int MSG_HOLD = 0x4;
inline constexpr int MSG_INTL = 0x8;

// How the control-file statements ended: at the end of the file, at DATA
// (the own segment's data follows) or at FILES (the submission table follows).
enum class ControlEnd { kEof, kData, kFiles };

inline constexpr int kMaxBaudRates = 12;
inline constexpr std::size_t kBaudRateTextSize = 68;  // 67 characters and NUL

struct RunConfig {
  RunConfig();
  RunConfig(const RunConfig&) = delete;  // the baud table points into this record
  RunConfig& operator=(const RunConfig&) = delete;

  std::string control_file_name = "VORLIX.CTL";
  ProcessMode process_mode = ProcessMode::Normal;
  bool test_switch = false;  // /T: a checking run, without self-notification
  int process_day = -1;  // week day of the PROCESS statement (0 = Sunday), -1 none
  std::string merge_list;

  // Word written for each EntryKind 0..10. Entry 0 is the network name: the
  // NAME switch's value when given, else net_name. Use kind_name().
  std::array<std::string, 11> kind_names;
  bool name_switch_given = false;
  std::string name_switch_value;
  std::string_view kind_name(int kind) const;

  std::string net_name;                 // at most 15 characters
  std::string archive_switch = "A";     // "A", then the ARC statement's "5"/"6" (the word of each archive is its own)
  char baud_rate_text[kBaudRateTextSize] = {};
  KeywordEntry baud_rate_table[kMaxBaudRates + 1] = {};
  // Sets the text and the table from a list of rates already
  // found sound: digits and commas, shorter than kBaudRateTextSize, at most
  // kMaxBaudRates rates.
  void set_baud_table(std::string_view rates);
  std::string batch_file;
  std::string called_batch_file;
  bool cleanup = false;  // CLEANUP: the older generations of the files made are removed
  std::string comments_file;
  std::string copyright_file = "CPYRIGHT.TXT";
  std::string prolog_file = "PROLOG.TXT";
  std::string epilog_file = "EPILOG.TXT";
  int make_kind = -1;
  int make_number = 0;
  std::string master_input_file;
  std::string badfiles_dir;
  std::string mailfiles_dir;
  std::string master_dir;
  std::string messages_dir;
  std::string output_dir;
  std::string update_dir;
  std::string uploads_dir;
  std::string start_dir;
  int min_phone_parts = 3;
  NetAddress own_address;
  int message_flags = 0;
  NetAddress submit_address;
  std::string outdiff_name;
  std::string outfile_name;
  PointsPolicy points_policy = PointsPolicy::None;
  int private_level = 0;    // -2 NONE, 0 OK, 1 ZONE, 2 REGION, 3 HOST, 4 HUB
  bool unpublished_any = false;  // UNPUBLISHED ANY: "-Unpublished-" on every kind
  bool check_flags = false;      // FLAGS CHECK: the flags field is examined
  WeekDay publish_day = WeekDay::Friday;
  std::uint32_t archive_threshold = 10000;
  std::uint32_t diff_threshold = 16666;
  char archive_format = 'A';       // ARCHIVER: the letter of the archive format (ZIP: Z)
  bool lower_case_names = false;   // NAMES LOWER: files made get lower-case host names
  std::string outbound_dir;        // OUTBOUND: the submission goes into this outbound
  std::string log_file;  // LOGFILE: where the console lines are logged too
  std::string report_dir;  // REPORT: where the report page and its history go
  // HATCH LIST / HATCH DIFF: the file echo areas the issue goes into (empty:
  // not hatched), and HATCHTO: the file-echo hub, its password for this
  // node, the flavour (send-group bits, MSG_CRASH or MSG_HOLD, 0 normal).
  std::string hatch_list_area;
  std::string hatch_diff_area;
  NetAddress hatch_hub;
  std::string hatch_password;  // never empty once HATCHTO was given
  int hatch_flags = 0;
  bool hatch_to_given() const { return !hatch_password.empty(); }
};

struct RunState {
  std::unique_ptr<FileLock> run_lock;          // held for the whole run
  std::string lock_path;                       // its file, removed at the end
  std::unique_ptr<Stream> control_file;
  ControlEnd control_end = ControlEnd::kEof;
  // What the control file holds behind its statements, read with them: the
  // own segment's data behind DATA (its lines as read, from line
  // own_data_line of the file on) and the submission table.
  std::string own_data;
  long own_data_line = 0;
  // Data too large to hold stays in the control file, which is kept open:
  // its bytes from own_data_start to own_data_end (-1: the end).
  bool own_data_in_file = false;
  long long own_data_start = -1;
  long long own_data_end = -1;
  // An end guessed from the file's last bytes (read_own_data_once): the
  // line there that would end the data was given number own_data_end_line,
  // the table's lines counting on from it. The data's processing tells
  // where it really ends.
  bool own_data_end_guessed = false;
  long own_data_end_line = 0;
  std::vector<ControlLine> table_lines;
  std::unique_ptr<Stream> master_input;
  // The list while it is made, under NAME.$$$ (not open in a checking run);
  // the comparison with the issue before puts it in place or drops it.
  StagedFile list_file;
  Stream* list_out() { return list_file.get(); }
  Stream* comments_out = nullptr;              // console stream, the file below, or none
  StagedFile comments_file;                    // owns comments_out when it is a file
  Stream* merge_out = nullptr;                 // owned by the merge module
  Stream* message_out = nullptr;               // owned by the message writer
  std::array<std::string, 4> day_numbers;      // "%03d": this issue, 1..3 weeks earlier
  LocalTime publication;                       // the publication date
  std::string year_text;
  std::string header_text;
  std::uint16_t list_crc = 0;
  std::string list_path;
  std::string outfile_ext;
  std::string work_path;
  std::string send_to_text;
  std::string current_file_name;
  // current_file_name as the coordinator sees the file: its host path, or
  // for a submitted file its name as it is on disk.
  std::string current_file_shown;
  const std::string& shown_file() const {
    return current_file_shown.empty() ? current_file_name : current_file_shown;
  }
  // The control file as the coordinator named it (the name given, ".CTL"
  // added as on disk).
  std::string control_label;
  Severity run_result = Severity::kNone;  // the worst of the files taken in
  int copyright_lines = 0;
  bool output_accepted = false;  // a file was accepted into the list
  int notify_flags = 0;
  NetAddress notify_address;
  // The log file opened by the LOGFILE statement, until the console log of
  // the run takes it over.
  std::unique_ptr<Stream> log_out;
};

}  // namespace vx

namespace vx {

// Control-file statement numbers (the values of the statement table).
enum StatementNumber : int {
  STMT_ARC = 0, STMT_BADFILES = 1, STMT_BAUDRATE = 2, STMT_CLEANUP = 3, STMT_COMMENTS = 4,
  STMT_COPYRIGHT = 5, STMT_DATA = 6, STMT_EPILOG = 7, STMT_FILES = 8, STMT_MAILFILES = 9,
  STMT_MAKE = 10, STMT_MASTER = 11, STMT_MERGE = 12, STMT_MESSAGES = 13, STMT_MINPHONE = 14,
  STMT_NAME = 15, STMT_NETADRESS = 16, STMT_NOTIFY = 17, STMT_OUTDIFF = 18, STMT_OUTFILE = 19,
  STMT_OUTPATH = 20, STMT_PROCESS = 21, STMT_PROLOG = 22, STMT_PUBLISH = 23, STMT_PRIVATE = 24,
  STMT_SEND = 25, STMT_THRESHOLD = 26, STMT_UPDATE = 27, STMT_UPLOADS = 28, STMT_POINTS = 29,
  STMT_BATCHFILE = 30, STMT_CALLEDBATCHFILE = 31,
  // Statements added after the first table, each at the end of it.
  STMT_UNPUBLISHED = 32, STMT_FLAGS = 33, STMT_ARCHIVER = 34, STMT_NAMES = 35,
  STMT_OUTBOUND = 36, STMT_LOGFILE = 37, STMT_REPORT = 38, STMT_HATCH = 39, STMT_HATCHTO = 40,
};

}  // namespace vx
