#include "platform/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

unsigned usual_file_mode() {
  // The umask can only be read by setting it; the program is single-threaded.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(0666 & ~mask);
}

bool give_usual_mode(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  ::fchmod(fd, static_cast<mode_t>(usual_file_mode())) == 0;
  ::close(fd);
  return ok;
}

}  // namespace vx::platform
