// A third archive format, known only here, added as any new format is: one
// class and one row of the format table (here the table the test's Env
// gives). A received archive of it is found and unpacked, one that holds
// another sub-segment's file is refused by the rule every format keeps,
// ARCHIVER names it, the published files are packed into it, and the
// clean-up takes its old archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "output/archive.h"
#include "output/cleanup.h"
#include "platform/archive_format.h"
#include "platform/env_wrapper.h"
#include "platform/host_paths.h"
#include "platform/unpack_area.h"
#include "run/run_abort.h"

namespace vx {
namespace {

// ---- the format: "VXSTORED", then per member its name, its length in
// decimal and its bytes, the first two each followed by a line end.
class StoredFormat final : public ArchiveFormat {
 public:
  char letter() const override { return 'S'; }
  const char* name() const override { return "STORED"; }
  bool known_by_head(std::string_view head) const override { return head.substr(0, 9) == "VXSTORED\n"; }

  UnpackResult unpack(const ArchiveHost&, const std::string& archive, const std::string& dir,
                      const std::string& pattern) const override {
    std::ifstream in(archive, std::ios::binary);
    std::string magic, name, length;
    if (!std::getline(in, magic)) return UnpackResult::host_fault("cannot read " + archive);
    platform::UnpackArea area(dir);
    if (!area.made()) return UnpackResult::host_fault(area.fault());
    while (std::getline(in, name) && std::getline(in, length)) {
      std::string bytes(std::stoul(length), '\0');
      if (name.find('/') != std::string::npos || !in.read(bytes.data(), static_cast<long>(bytes.size())))
        return UnpackResult::refused("It is damaged.", "damaged");
      std::ofstream(platform::host_join(area.work(), name), std::ios::binary) << bytes;
    }
    const platform::Delivery d = platform::deliver_members(area, archive, dir, pattern);
    switch (d.kind) {
      case platform::Delivery::Kind::kMoved: return UnpackResult::unpacked();
      case platform::Delivery::Kind::kFault: return UnpackResult::host_fault(d.text);
      case platform::Delivery::Kind::kForeignMember: return UnpackResult::refused(d.text, d.text);
      default: return UnpackResult::refused("It holds nothing new.", "nothing new");
    }
  }

  Status pack(const ArchiveHost&, const std::string& archive, const std::vector<std::string>& files,
              const PackRequest& how) const override {
    std::ofstream out(archive, std::ios::binary);
    out << "VXSTORED\n";
    for (const std::string& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out << file.substr(file.rfind('/') + 1) << '\n' << bytes.size() << '\n' << bytes;
    }
    if (!out.flush()) return Status::io_error("cannot write " + archive);
    for (const std::string& file : files)
      if (how.move) std::filesystem::remove(file);
    return Status::ok_status();
  }
};
// ---- end of the format.

// The host's Env with the format as a row of its table.
class StoredFormatEnv final : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  const ArchiveFormats& archive_formats() override { return formats_; }

 private:
  StoredFormat stored_;
  ArchiveFormats formats_ = [this] {
    ArchiveFormats formats = builtin_archive_formats();
    formats.push_back(&stored_);
    return formats;
  }();
};

const std::string kStoredSegment = "Hub,500,Hub_Town,Town,Op,-Unpublished-,300\r\n";

std::string stored_archive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string bytes = "VXSTORED\n";
  for (const auto& [name, data] : members) bytes += name + "\n" + std::to_string(data.size()) + "\n" + data;
  return bytes;
}

class StoredFormatTest : public test::IntakeTest {
 protected:
  void SetUp() override {
    IntakeTest::SetUp();
    dir.mkdir("OUT");
    start(std::make_unique<StoredFormatEnv>(make_posix_env(&out, &err)));
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.archive_threshold = 100;
  }
  // Looks for HUB500 in the upload directory as a run does.
  Found find_hub500(std::string& found) {
    std::unique_ptr<Stream> input;
    return find_in(input, run->cfg.uploads_dir, found, "HUB500", "", false);
  }
};

TEST_F(StoredFormatTest, ReceivedArchiveIsKnownByItsFirstBytesAndUnpacked) {
  // Whatever its name: the first bytes tell.
  dir.write("UPLOADS/HUB500.X77", stored_archive({{"HUB500.077", kStoredSegment}}));
  std::string found;
  ASSERT_EQ(find_hub500(found), Found::Opened) << err.data();
  EXPECT_EQ(found, run->cfg.uploads_dir + "\\HUB500.077");
  EXPECT_EQ(dir.read("UPLOADS/HUB500.077"), kStoredSegment);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.X77"));
  EXPECT_NE(out.data().find("Attempting to unpack archive"), std::string::npos);
  EXPECT_EQ(test::names_in(dir.path() / "UPLOADS"), (std::set<std::string>{"HUB500.077"}));
}

TEST_F(StoredFormatTest, MemberOfAnotherNameRefusesTheArchiveWhole) {
  dir.write("UPLOADS/HUB500.S77", stored_archive({{"HUB500.077", kStoredSegment}, {"HUB600.077", kStoredSegment}}));
  std::string found;
  EXPECT_EQ(find_hub500(found), Found::Nothing);
  EXPECT_NE(err.data().find("Unable to unpack archive \"" + dir.host("UPLOADS/HUB500.S77") +
                            "\".  It holds \"HUB600.077\"; only files HUB500.* may be in it.\n"),
            std::string::npos)
      << err.data();
  EXPECT_TRUE(test::names_in(dir.path() / "UPLOADS").empty());
  EXPECT_EQ(test::names_in(dir.path() / "BAD"), (std::set<std::string>{"HUB500.S77"}));
}

TEST_F(StoredFormatTest, PublishedFilesArePackedAndOldArchivesCleanedUp) {
  EXPECT_EQ(format_by_name(env->archive_formats(), "stored"), env->archive_formats().back());  // ARCHIVER STORED
  run->cfg.archive_format = 'S';
  const std::string list(200, 'x');
  dir.write("OUT/NODELIST.077", list);
  dir.write("OUT/NODEDIFF.077", "diff\r\n");
  std::string path = dir.program("OUT/NODELIST.077");
  ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List)), 1);
  EXPECT_EQ(path, dir.program("OUT/NODELIST.S77"));
  EXPECT_EQ(dir.read("OUT/NODELIST.S77"), stored_archive({{"NODELIST.077", list}}));
  EXPECT_TRUE(dir.exists("OUT/NODELIST.077")) << "an added file stays";
  run->cfg.outdiff_name = "NODEDIFF";
  path = dir.program("OUT/NODEDIFF.077");
  ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::Difference)), 1);
  EXPECT_EQ(dir.read("OUT/NODEDIFF.S77"), stored_archive({{"NODEDIFF.077", "diff\r\n"}}));
  EXPECT_FALSE(dir.exists("OUT/NODEDIFF.077")) << "a moved file is gone";

  // The clean-up takes the format's archives of earlier issues, and the
  // default format's.
  for (const char* old : {"NODELIST.S70", "NODELIST.A70", "NODELIST.Z70", "NODEDIFF.S63"})
    dir.write(std::string("OUT/") + old, "old");
  run->cfg.cleanup = 1;
  run->cfg.outfile_name = "NODELIST";
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(test::names_in(dir.path() / "OUT"),
            (std::set<std::string>{"NODEDIFF.S77", "NODELIST.077", "NODELIST.S77", "NODELIST.Z70"}));

  // What it packs, it unpacks.
  dir.write("OUT/HUB500.077", kStoredSegment);
  const Status packed = env->pack_archive(*env->archive_formats().back(), dir.program("UPLOADS/HUB500.S77"),
                                          {dir.program("OUT/HUB500.077")}, PackRequest{true, ""});
  ASSERT_TRUE(packed.ok()) << packed.message();
  std::string found;
  ASSERT_EQ(find_hub500(found), Found::Opened) << err.data();
  EXPECT_EQ(dir.read("UPLOADS/HUB500.077"), kStoredSegment);
}

}  // namespace
}  // namespace vx
