// The intake side of a coordinator's weekly run, for the real binary: the
// tree of e2e_fixture.h (drive C: is the temporary directory, the run starts
// in C:\NL on Wednesday 15 March 2000, issue 077, earlier issues 070 and 063)
// with the receiving directories UP and MAIL, the kept directories UPD and
// MASTER, the bad-file directory BAD and the message directory MSG.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {

// The own segment of net 100, as the DATA stream gives it and as the list shows it.
inline const std::string kOwnHostIn = "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n";
inline const std::string kOwnHost = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n";

// A line of hub 500's segment: the hub itself, then its nodes.
inline std::string hub_line_in(int hub = 500) {
  const std::string n = std::to_string(hub);
  return "Hub," + n + ",Hub_" + n + ",There,Hub Op,1-234-567-" + n + ",9600,CM\n";
}
inline std::string hub_line(int hub = 500) {
  const std::string n = std::to_string(hub);
  return "Hub," + n + ",Hub_" + n + ",There,Hub_Op,1-234-567-" + n + ",9600,CM\r\n";
}
inline std::string node_line_in(int node) {
  const std::string n = std::to_string(node);
  return "," + n + ",Node_" + n + ",There,Op,1-234-567-" + n + ",2400\n";
}
inline std::string node_line(int node) {
  const std::string n = std::to_string(node);
  return "," + n + ",Node_" + n + ",There,Op,1-234-567-" + n + ",2400,\r\n";
}

// A clean segment of hub 500 as a submitter writes it, and what it gives in the list.
inline std::string hub500_in() {
  return ";A Hub 500, this week\n" + hub_line_in() + node_line_in(501) + node_line_in(502);
}
inline std::string hub500_list() { return hub_line() + node_line(501) + node_line(502); }

// Hub 500's segment as the hub's own run publishes it: a header line with
// the CRC of the lines below it, CR LF line ends, the end-of-file byte.
inline std::string hub_issue_header(const char* date, const char* day, const std::string& body) {
  return ";A Hub Nodelist for Friday, " + std::string(date) + ", 2000 -- Day number " + day + " : " +
         crc5(body) + "\r\n";
}
inline std::string hub_issue(const char* date, const char* day, const std::string& body) {
  return hub_issue_header(date, day, body) + body + "\x1A";
}

// The list of net 100: the section separator, the own host line, then what
// the accepted sub-segments gave.
inline std::string net100_body(const std::string& submitted = "") { return ";\r\n" + kOwnHost + submitted; }

// A notification: header, body, the closing NUL.
inline std::string notification(const MessageHeaderFields& m, const std::string& body) {
  return message_header_bytes(m) + body + '\0';
}

inline std::string receipt_body(const std::string& name) {
  return "Your nodelist update, " + name + ", has been received and processed without error.\r\n";
}

// The body of the notice for a rejected update: the receipt, the request to
// correct, the errors as given, the rejection.
inline std::string rejection_body(const std::string& name, const std::string& errors) {
  return "Your nodelist update, " + name + ", has been received" +
         ".  Please correct the following errors and resubmit.\r\n\r\n" + errors + "Fatal error(s) caused file \"" +
         name + "\" to be rejected\r\n";
}

// One member of an ARC archive made by hand, stored without compression
// (the archiver would not store every name); stated_size, when given, is
// the unpacked size its header claims.
inline std::string arc_member(const std::string& name, const std::string& data,
                              unsigned long stated_size = 0) {
  auto crc16 = [](const std::string& bytes) {  // CRC-16/ARC
    unsigned crc = 0;
    for (unsigned char b : bytes) {
      crc ^= b;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
  };
  auto le = [](unsigned long v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string header = "\x1A\x02";  // stored without compression
  std::string padded = name.substr(0, 12);
  padded.resize(13, '\0');
  return header + padded + le(data.size(), 4) + le(0, 2) + le(0, 2) + le(crc16(data), 2) +
         le(stated_size != 0 ? stated_size : data.size(), 4) + data;
}

// The submission table most runs use: hub 500 alone, its file named by
// its base name, so any upload of HUB500.* stands for it.
inline const std::string kHub500Table = "HUB 500 HUB500\n";

class IntakeTree : public Tree {
 protected:
  IntakeTree() {
    for (const char* d : {"NL/UP", "NL/MAIL", "NL/UPD", "NL/BAD", "NL/MSG"}) dir.mkdir(d);
  }

  // The control file of net 100: statements, the own segment, then the table.
  static std::string control(const std::string& table, const std::string& extra = "") {
    return "MAKE NETWORK 100\n"
           "NETADDRESS 1:100/0\n"
           "PUBLISH FRIDAY\n"
           "MASTER MASTER\n"
           "UPLOADS UP\n"
           "MAILFILES MAIL\n"
           "UPDATE UPD\n"
           "BADFILES BAD\n"
           "OUTPATH OUT\n"
           "OUTFILE NODELIST\n"
           "MESSAGES MSG\n"
           "NOTIFY RECEIPT\n" +
           extra + "DATA\n" + kOwnHostIn + "FILES\n" + table;
  }

  test::ProcessResult run_net(const std::string& table, const std::vector<std::string>& switches = {},
                              const std::string& extra = "") {
    write("NL/NET.CTL", control(table, extra));
    std::vector<std::string> args = {"NET.CTL"};
    args.insert(args.end(), switches.begin(), switches.end());
    return run(args);
  }

  // Packs the file rel (below NL/) into the archive archive_rel with the real
  // archiver and removes the file.
  void pack(const std::string& archive_rel, const std::string& rel) {
    const std::filesystem::path file = dir.path() / "NL" / rel;
    const auto r = test::run_process(host_program("arc"), {"a", (dir.path() / "NL" / archive_rel).string(),
                                                           file.filename().string()},
                                     file.parent_path().string());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::filesystem::remove(file);
  }

  // Gives the file rel (below the tree) the time of last change the given
  // number of seconds before the host's clock: which of several uploads is
  // the newest is told by that.
  void changed_ago(const std::string& rel, int seconds) const {
    std::filesystem::last_write_time(dir.path() / rel,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
  }

  // The same at the given second since the epoch (a run's fixed clock is
  // one such second).
  void changed_at(const std::string& rel, long long epoch_seconds) const {
    std::filesystem::last_write_time(
        dir.path() / rel,
        std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(epoch_seconds))));
  }

  // The published list of issue 077 of net 100.
  std::string list077() const { return read("NL/OUT/NODELIST.077"); }
};

// The console line of the first message of a run to hub 500 of net 100.
inline const std::string kReceiptLine = "Receipt 1.MSG to 1:100/500\n";
inline const std::string kErrorReportLine = "Error report 1.MSG to 1:100/500\n";

// Standard output of a processing run: the Begin line, what the walk said,
// the CRC line of the list.
inline std::string processing_out(const std::string& walk, const std::string& body) {
  return begin_line("NODELIST") + walk + crc_line(body);
}

// The week after the first of these trees (issue 084): Wednesday 22 March
// 2000 12:00:00 UTC.
inline constexpr const char* kIssue084Clock = "953726400";

// A tree whose issue goes up by flow file in a binkd outbound, as a
// coordinator on a Linux host sends it today.
class OutboundTree : public IntakeTree {
 protected:
  OutboundTree() { dir.mkdir("NL/OUTBOUND"); }

  static std::string outbound_transport() {
    return "NAMES LOWER\nARCHIVER ZIP\nCLEANUP\nOUTDIFF NODEDIFF\nBATCHFILE NLBATCH.BAT\n"
           "SUBMIT 1:1/0 HOLD\nOUTBOUND OUTBOUND\n";
  }
};

}  // namespace vx::e2e
