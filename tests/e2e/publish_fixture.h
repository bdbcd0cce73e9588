// A coordinator's tree for the publishing runs of the real binary: drive C:
// is the temporary directory, the run is on Wednesday 15 March 2000, 12:00
// UTC, and the list is published on Friday 17 March 2000 (day 077; the
// earlier issues are 070, 063 and 056). The own segment comes from the DATA
// stream of the control file; last week's issue is written by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "support/expected_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vx::publish_e2e {

namespace fs = std::filesystem;

using e2e::host_program;
using e2e::kNow;
using e2e::list_file;
using test::crc5;
using test::message_header_bytes;

inline const std::string kHeader077 = ";A Host Nodelist for Friday, March 17, 2000 -- Day number 077 : ";
inline const std::string kHeader070 = ";A Host Nodelist for Friday, March 10, 2000 -- Day number 070 : ";
inline const std::string kBegin = "Begin processing NODELIST -- 12:00, Wednesday, March 15, 2000\n\n";

// Lines of the own segment as the control file gives them, and as the list shows them.
inline const std::string kHostIn = "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n";
inline const std::string kHost = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n";
inline std::string node_in(int n, const char* name) {
  return "," + std::to_string(n) + "," + name + ",Here,Op,1-234-567-89" + std::to_string(n) + ",2400\n";
}
inline std::string node(int n, const char* name) {
  return "," + std::to_string(n) + "," + name + ",Here,Op,1-234-567-89" + std::to_string(n) + ",2400,\r\n";
}
inline const std::string kCopyright = ";S Copyright 2000 Test Net\r\n";

// This week's segment: node 2 gone, node 4 new.
inline std::string this_week_data() {
  return kHostIn + node_in(1, "Node_One") + node_in(3, "Node_Three") + node_in(4, "Node_Four");
}
inline std::string this_week_body() {
  return kCopyright + ";\r\n" + kHost + node(1, "Node_One") + node(3, "Node_Three") + node(4, "Node_Four");
}
inline std::string last_week_body() {
  return kCopyright + ";\r\n" + kHost + node(1, "Node_One") + node(2, "Node_Two") + node(3, "Node_Three");
}

inline std::string header_line(const std::string& header, const std::string& body) {
  return header + crc5(body) + "\r\n";
}

// The difference file from last week's list to this week's: the old header as
// reference, the new header and the copyright line sent in full, node 2
// dropped, node 4 appended.
inline std::string expected_difference(const std::string& old_header = kHeader070,
                                       const std::string& new_header = kHeader077) {
  return header_line(old_header, last_week_body()) + "D1\r\nA2\r\n" + header_line(new_header, this_week_body()) +
         kCopyright + "D1\r\nC3\r\nD1\r\nC1\r\nA1\r\n" + node(4, "Node_Four");
}

// Lines of a file read as text: carriage returns dropped, 0x1A ends the
// text, each line with its line feed.
inline std::vector<std::string> text_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c == '\r') continue;
    line += c;
    if (c == '\n') lines.push_back(std::exchange(line, std::string()));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Applies a difference file to a list as a receiver would; nothing when the
// reference line does not match or the commands do not fit the old list.
inline std::optional<std::vector<std::string>> apply_difference(const std::string& old_list,
                                                                const std::string& diff) {
  const std::vector<std::string> old_lines = text_lines(old_list);
  const std::vector<std::string> cmds = text_lines(diff);
  if (cmds.empty() || old_lines.empty() || cmds[0] != old_lines[0]) return std::nullopt;
  std::vector<std::string> result;
  std::size_t o = 0;
  for (std::size_t i = 1; i < cmds.size(); ++i) {
    const std::string& cmd = cmds[i];
    if (cmd.size() < 3 || cmd.back() != '\n') return std::nullopt;
    char* end = nullptr;
    const long count = std::strtol(cmd.c_str() + 1, &end, 10);
    if (count < 1 || *end != '\n') return std::nullopt;
    const auto n = static_cast<std::size_t>(count);
    switch (cmd[0]) {
      case 'C':
        if (o + n > old_lines.size()) return std::nullopt;
        result.insert(result.end(), old_lines.begin() + static_cast<long>(o), old_lines.begin() + static_cast<long>(o + n));
        o += n;
        break;
      case 'D':
        if (o + n > old_lines.size()) return std::nullopt;
        o += n;
        break;
      case 'A':
        if (i + n >= cmds.size()) return std::nullopt;  // fewer lines than announced
        result.insert(result.end(), cmds.begin() + static_cast<long>(i + 1), cmds.begin() + static_cast<long>(i + 1 + n));
        i += n;
        break;
      default:
        return std::nullopt;
    }
  }
  if (o != old_lines.size()) return std::nullopt;
  return result;
}

// The 190-byte header of the file-attach message that submits the list from
// 1:100/0.
inline std::string submission_header(const std::string& subject, int dest_net, int dest_node, unsigned attr,
                                     const std::string& date = "Wed 15 Mar 00 12:00") {
  return message_header_bytes({subject, dest_net, dest_node, 100, 0, attr, date});
}

// The file-attach message that submits the list: its subject is the host
// path of the file sent (what a tosser on this host opens); after the INTL
// line, if any, its body is one line naming the file, ended with the NUL
// that ends every message.
inline std::string file_attach(const std::string& host_path, int dest_net, int dest_node, unsigned attr,
                               const std::string& intl = "", const std::string& date = "Wed 15 Mar 00 12:00") {
  const std::string name = host_path.substr(host_path.find_last_of('/') + 1);
  return submission_header(host_path, dest_net, dest_node, attr, date) + intl + "Nodelist update attached: " +
         name + "\r\n" + '\0';
}

// Sorted names of the entries of a host directory.
inline std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The members of an archive, name -> bytes, taken out with the archiver
// itself into a fresh directory.
inline std::map<std::string, std::string> archive_members(const fs::path& archive) {
  test::TempDir out;
  test::run_process(host_program("arc"), {"x", archive.string()}, out.path().string());
  std::map<std::string, std::string> members;
  for (const auto& name : names_in(out.path())) members[name] = out.read(name);
  return members;
}

// The tree: MASTER (with the copyright text), OUT (with last week's issue)
// and MSG, and the control file NET.CTL made of the statements and, by
// default, the DATA stream of this week's segment.
class PublishTree {
 public:
  PublishTree() {
    dir.mkdir("MASTER");
    dir.mkdir("OUT");
    dir.mkdir("MSG");
    dir.write("MASTER/CPYRIGHT.TXT", "Copyright #### Test Net\n");
    dir.write("OUT/NODELIST.070", list_file(kHeader070, last_week_body()));
  }

  // Statements every run has; the extra ones come after them.
  static std::string base_statements() {
    return "MAKE NETWORK 100\n"
           "NETADRESS 1:100/0\n"
           "MASTER MASTER\n"
           "OUTPATH OUT\n"
           "OUTFILE NODELIST\n"
           "PUBLISH FRIDAY\n"
           "MESSAGES MSG\n"
           "BATCHFILE NLBATCH.BAT\n"
           "CALLEDBATCHFILE tools/UPDNL.BAT\n";
  }

  // Runs with the control file base + extra statements + tail.
  test::ProcessResult run(const std::string& extra_statements, const std::string& archiver = "") {
    dir.write("NET.CTL", base + extra_statements + tail);
    std::vector<std::string> args = {"NET.CTL"};
    args.insert(args.end(), switches.begin(), switches.end());
    test::ProcessResult r = test::run_process(test::vorlix_binary(), args, dir.path().string(),
                                              {{"VORLIX_DRIVE_C", dir.path().string()},
                                               {"VORLIX_NOW", now},
                                               {"TZ", "UTC"},
                                               {"VORLIX_ARC", archiver}});
    e2e::take_summary(r);  // the summary block is not what these tests look at
    return r;
  }

  std::vector<std::string> out_names() const { return names_in(dir.path() / "OUT"); }
  std::vector<std::string> message_names() const { return names_in(dir.path() / "MSG"); }
  std::string out(const std::string& name) const { return dir.read("OUT/" + name); }
  std::map<std::string, std::string> archive(const std::string& name) const {
    return archive_members(dir.path() / "OUT" / name);
  }

  // A shell script standing in for the archiver.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string path = dir.host(name);
    test::write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  test::TempDir dir;
  std::string base = base_statements();
  std::string tail = "DATA\n" + this_week_data();  // the own segment, or a FILES table
  std::string now = kNow;               // VORLIX_NOW of the run
  std::vector<std::string> switches;    // after the control-file name
};

}  // namespace vx::publish_e2e
