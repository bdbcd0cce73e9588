#include "platform/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

bool give_usual_mode(const std::string& host_path) {
  // The umask can only be read by setting it; the program is single-threaded.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  ::fchmod(fd, static_cast<mode_t>(0666 & ~mask)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace vx::platform
