// A whole list written through the source processing and the list frame,
// compared byte for byte with the file expected.
#include <memory>
#include <string>

#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "run/list_frame.h"
#include "core/run_context.h"
#include "support/expected_bytes.h"
#include "support/temp_dir.h"
#include "run/run_abort.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Runs three segments through the source processing into one list file: a clean one, one with a
// refused line and one rejected at its last line. Each leaves its own trace in the list, the
// running CRC and the console. The header is written first and the list closed last, and only then
// are the file's bytes compared.
TEST(ListFile, SegmentsWithErrorsAndARejectedLastFile) {
  test::TempDir dir;
  dir.mkdir("MASTER");
  dir.mkdir("OUT");
  dir.write("MASTER/EPILOG.TXT", "End of list\n");
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env = make_posix_env(&out, &err);
  vx::Run run(*env);
  run.cfg.master_dir = dir.program("MASTER");
  run.cfg.outfile_name = "NODELIST";
  run.cfg.epilog_file = "EPILOG.TXT";
  run.st.header_text = ";A Host Nodelist for Friday, March 17, 2000 -- Day number 077 : ";
  ASSERT_TRUE(run.st.list_file.open_named(*env, dir.program("OUT") + "\\NODELIST.$$$", StreamMode::Binary).ok());
  write_list_header(run);

  // Handles one segment. The name is set first because the shown name in the console messages
  // comes from it. The list's CRC is handed on from segment to segment, so it runs over the whole
  // body.
  auto process = [&](const char* name, int level, int own, const std::string& text) {
    run.st.current_file_name = name;
    MemoryStream input(StreamMode::Text, text);
    const SourceResult result = or_abort(process_source(run.env, run.cfg, run.hierarchy, {run.st.shown_file(), level, own},
                                                        input, {run.st.list_out(), nullptr, nullptr, nullptr, run.st.list_crc}));
    count_source(result, run.summary, run.st);
    return result.severity;
  };

  EXPECT_EQ(process("NET100", ENTRY_HOST, 100,
                    "; Own segment\r\n"
                    "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\r\n"
                    ",1,Node One,Here,Op,1-234-567-891,2400\r\n"
                    ",2,Node Two,Here,Op,1-234-567-892,9600,XA\r\n"),
            Severity::kNone);
  // Node 12's phone has two parts, 555 and 1212, so that line alone is refused and the rest of the
  // file stays in the list.
  EXPECT_EQ(process("HUB10.077", ENTRY_HUB, 10,
                    "Hub,10,Hub Ten,There,Op,1-234-567-810,9600\n"
                    ",11,N,L,O,1-234-567-811,2400\n"
                    ",12,N,L,O,555-1212,2400\n"
                    ";E checked by hand\n"),
            Severity::kRefused);
  // Nodes 21 to 59 are sound, so the fault comes only with the second Hub statement, and the 40
  // entries before it must leave nothing in the list.
  std::string rejected = "Hub,20,Hub Twenty,There,Op,1-234-567-820,9600\n";
  for (int node = 21; node < 60; ++node) {
    rejected += "," + std::to_string(node) + ",A node with a long name,Somewhere,Op,1-234-567-890,9600,CM,XA\n";
  }
  rejected += "Hub,21,Second hub,There,Op,1-234-567-821,9600\n";
  EXPECT_EQ(process("HUB20.077", ENTRY_HUB, 20, rejected), Severity::kRejected);
  // The epilog line counts in the CRC, so the header's five digits cannot be known before this.
  close_list(run);

  const std::string body =
      ";\r\n"
      "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n"
      ",1,Node_One,Here,Op,1-234-567-891,2400,\r\n"
      ",2,Node_Two,Here,Op,1-234-567-892,9600,XA\r\n"
      "Hub,10,Hub_Ten,There,Op,1-234-567-810,9600,\r\n"
      ",11,N,L,O,1-234-567-811,2400,\r\n"
      ";E ,12,N,L,O,555-1212,2400,\r\n"
      ";E  -- Phone number \"555-1212\" has fewer than 3 parts\r\n"
      ";E checked by hand\r\n"
      ";S End of list\r\n";
  // The CRC covers the body alone, without the header line or the closing 0x1A.
  EXPECT_EQ(dir.read("OUT/NODELIST.$$$"), run.st.header_text + test::crc5(body) + "\r\n" + body + "\x1A");
  EXPECT_EQ(run.st.list_crc, test::xmodem_crc(body));
  // A rejected file's faults still show here, though its entries are gone from the list.
  EXPECT_EQ(out.data(),
            ",12,N,L,O,555-1212,2400,\nHUB10.077 -- Phone number \"555-1212\" has fewer than 3 parts\n"
            "Hub,21,Second_hub,There,Op,1-234-567-821,9600,\n"
            "HUB20.077 -- Multiple \"Hub\" statememts\n"
            "Fatal error(s) caused file \"HUB20.077\" to be rejected\r\n");
}

}  // namespace
}  // namespace vx
