// Program paths onto host paths: drives, letter case, "." and "..", and the
// emulated current directories.
#include <unistd.h>

#include <filesystem>

#include "platform/host_paths.h"
#include "platform_fixture.h"

namespace vx::test {
namespace {

// Changes the working directory of the test process for the life of the
// object (only while an Env is made: the Env reads it once).
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class HostPathsTest : public PlatformTest {
 protected:
  void SetUp() override {
    tmp.write("Srv/Nl/Master/NodeList.123", "x");
    tmp.mkdir("Srv/Nl/Upload");
    tmp.write("Data/In/File.Txt", "d");
  }
};

TEST_F(HostPathsTest, MixedCaseHostNamesAreFound) {
  Env& env = make_env();
  struct Case {
    std::string program;
    std::string host;
  };
  const Case cases[] = {
      {tmp.program("SRV\\NL\\MASTER\\NODELIST.123"), tmp.host("Srv/Nl/Master/NodeList.123")},
      {tmp.program("srv/nl/master/nodelist.123"), tmp.host("Srv/Nl/Master/NodeList.123")},
      // Missing names keep the program's form, and so does all after them.
      {tmp.program("SRV\\NL\\NEW.TXT"), tmp.host("Srv/Nl/NEW.TXT")},
      {tmp.program("SRV\\NONE\\MASTER"), tmp.host("Srv/NONE/MASTER")},
      {tmp.program("SRV\\.\\NL\\UPLOAD\\..\\MASTER\\\\"), tmp.host("Srv/Nl/Master")},
      {tmp.program("SRV\\NONE\\..\\NL"), tmp.host("Srv/Nl")},
      // ".." never leaves the root of the drive.
      {"C:\\..\\..\\" + tmp.program("SRV").substr(3), tmp.host("Srv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(env.host_path(c.program), c.host);
  }
}

TEST_F(HostPathsTest, ExactNameWinsOverOtherCases) {
  tmp.write("Twins/abc", "lower");
  tmp.write("Twins/ABC", "upper");
  tmp.write("Twins/xYz", "1");
  tmp.write("Twins/XyZ", "2");
  Env& env = make_env();
  EXPECT_EQ(env.host_path(tmp.program("TWINS\\ABC")), tmp.host("Twins/ABC"));
  EXPECT_EQ(env.host_path(tmp.program("TWINS") + "\\abc"), tmp.host("Twins/abc"));
  EXPECT_EQ(env.host_path(tmp.program("TWINS") + "\\Abc"), tmp.host("Twins/abc"));
  // Neither exact nor lower case: the first in byte order.
  EXPECT_EQ(env.host_path(tmp.program("TWINS\\XYZ")), tmp.host("Twins/XyZ"));
}

TEST_F(HostPathsTest, SecondDriveMapsOntoItsDirectory) {
  ScopedEnvVar d("VORLIX_DRIVE_D", tmp.host("Data"));
  Env& env = make_env();
  EXPECT_EQ(env.host_path("D:\\IN\\FILE.TXT"), tmp.host("Data/In/File.Txt"));
  EXPECT_EQ(env.host_path("d:/in/file.txt"), tmp.host("Data/In/File.Txt"));
  EXPECT_EQ(env.host_path("D:\\..\\..\\ETC"), tmp.host("Data/ETC"));
  EXPECT_EQ(env.host_path("D:"), tmp.host("Data"));
  EXPECT_EQ(env.entry_type("D:\\IN"), EntryType::Directory);
  // A drive that is not mapped does not exist.
  EXPECT_EQ(env.host_path("E:\\X"), "");
  EXPECT_EQ(env.entry_type("E:\\"), EntryType::None);
  EXPECT_FALSE(env.set_current_drive('E'));
  EXPECT_EQ(env.current_drive(), 'C');
}

TEST_F(HostPathsTest, CurrentDirectoryStartsAtTheWorkingDirectory) {
  {
    ScopedCwd cwd(tmp.host("Srv/Nl"));
    make_env();
  }
  std::string dir;
  ASSERT_TRUE(env_->current_dir(dir));
  EXPECT_EQ(dir, tmp.program("SRV\\NL"));
  EXPECT_EQ(env_->host_path("MASTER\\NODELIST.123"), tmp.host("Srv/Nl/Master/NodeList.123"));
  EXPECT_EQ(env_->host_path("C:UPLOAD"), tmp.host("Srv/Nl/Upload"));
}

TEST_F(HostPathsTest, DriveCMappedElsewhere) {
  ScopedEnvVar c("VORLIX_DRIVE_C", tmp.host("Srv"));
  {
    ScopedCwd cwd(tmp.host("Srv/Nl"));
    make_env();
  }
  std::string dir;
  ASSERT_TRUE(env_->current_dir(dir));
  EXPECT_EQ(dir, "C:\\NL");
  EXPECT_EQ(env_->host_path("C:\\NL\\MASTER"), tmp.host("Srv/Nl/Master"));

  // A working directory outside the mapped tree starts at its root.
  {
    ScopedCwd cwd(tmp.host("Data"));
    make_env();
  }
  ASSERT_TRUE(env_->current_dir(dir));
  EXPECT_EQ(dir, "C:\\");
}

// A file named on the command line as the host names it is reached
// wherever it lies: below drive C: through C:, elsewhere through a drive of
// its own; a name in the program's form is left as it is.
TEST_F(HostPathsTest, CommandLineNamesReachFilesOutsideTheDrives) {
  ScopedEnvVar c("VORLIX_DRIVE_C", tmp.host("Srv"));
  ScopedCwd cwd(tmp.host("Srv/Nl"));
  make_env();
  EXPECT_EQ(env_->given_path("Master/NodeList.123"), "C:\\Nl\\Master\\NodeList.123");
  EXPECT_EQ(env_->given_path("./Master/../Master/NodeList.123"), "C:\\Nl\\Master\\NodeList.123");
  EXPECT_EQ(env_->given_path(tmp.host("Srv/Nl/Upload")), "C:\\Nl\\Upload");
  EXPECT_EQ(env_->given_path("C:\\NL\\X"), "C:\\NL\\X");
  for (const std::string& given : {tmp.host("Data/In/File.Txt"), std::string("../../Data/In/File.Txt")}) {
    const std::string path = env_->given_path(given);
    ASSERT_EQ(path.find(":\\File.Txt"), 1u) << path;
    EXPECT_NE(path[0], 'C') << path;
    EXPECT_EQ(env_->host_path(path), tmp.host("Data/In/File.Txt"));
    Status why;
    auto in = env_->open(path, Access::Read, StreamMode::Binary, why);
    ASSERT_TRUE(in) << path;
    EXPECT_EQ(in->getc(), 'd');
  }
}

TEST_F(HostPathsTest, ChangeDirLikeChdir) {
  ScopedEnvVar c("VORLIX_DRIVE_C", tmp.host("Srv"));
  ScopedEnvVar d("VORLIX_DRIVE_D", tmp.host("Data"));
  Env& env = make_env();
  struct Step {
    const char* path;
    bool ok;
    const char* current;  // current directory of the current drive afterwards
  };
  const Step steps[] = {
      {"nl\\master", true, "C:\\NL\\MASTER"},
      {"..", true, "C:\\NL"},
      {".\\UPLOAD\\..\\.\\MASTER", true, "C:\\NL\\MASTER"},
      {"\\", true, "C:\\"},
      {"/nl/upload/", true, "C:\\NL\\UPLOAD"},
      {"..\\..\\..", true, "C:\\"},
      {"C:NL", true, "C:\\NL"},
      {"NOWHERE", false, "C:\\NL"},
      {"MASTER\\NODELIST.123", false, "C:\\NL"},  // a file is no directory
      {"E:\\", false, "C:\\NL"},
      // Another drive's directory changes, the current drive stays.
      {"D:\\IN", true, "C:\\NL"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    EXPECT_EQ(env.change_dir(s.path).ok(), s.ok);
    std::string dir;
    ASSERT_TRUE(env.current_dir(dir));
    EXPECT_EQ(dir, s.current);
  }
  ASSERT_TRUE(env.set_current_drive('d'));
  std::string dir;
  ASSERT_TRUE(env.current_dir(dir));
  EXPECT_EQ(dir, "D:\\IN");
  EXPECT_EQ(env.host_path("FILE.TXT"), tmp.host("Data/In/File.Txt"));
  EXPECT_EQ(env.host_path("C:MASTER"), tmp.host("Srv/Nl/Master"));
  EXPECT_EQ(env.host_path("\\IN"), tmp.host("Data/In"));
}

TEST(SafeNameTest, NamesThatCouldTurnIntoPaths) {
  EXPECT_TRUE(platform::is_safe_name("NODELIST.123"));
  EXPECT_TRUE(platform::is_safe_name("a;touch X"));
  EXPECT_FALSE(platform::is_safe_name(".."));
  EXPECT_FALSE(platform::is_safe_name("..\\..\\ETC"));
  EXPECT_FALSE(platform::is_safe_name("C:X"));
  EXPECT_FALSE(platform::is_safe_name("A\nB"));
  EXPECT_FALSE(platform::is_safe_name(""));
}

}  // namespace
}  // namespace vx::test
