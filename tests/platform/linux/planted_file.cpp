/*
 * Plants a regular file, directory, FIFO or symbolic link at a path as a given account. A forked
 * child switches to that account, makes the object and reports 0 or an errno through a
 * close-on-exec pipe. When a lock is asked for, the child takes a flock on the object, reports,
 * may stop itself, and then pauses until PlantedFile kills it. Plant records the path, type and
 * holder before reading the report, so the destructor kills the holder and removes the path
 * whether or not planting succeeded.
 */
#include "planted_file.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vostrel {

namespace {

// The child's report: 0 once the file is made (and locked), else the errno of the step that failed.
[[noreturn]] void Report(int channel, int error) {
  (void)!write(channel, &error, sizeof error);
  // The exit code only tells success from failure; the parent reads the errno from the pipe.
  _exit(error == 0 ? 0 : 1);
}

// Runs in the forked child: only system calls from here on.
[[noreturn]] void MakeAs(int channel, pid_t parent, const std::string& path, const Account& account,
                         const PlantOptions& options) {
  if (account.uid != geteuid()) {
    // setgroups and setgid come before setuid, because once the uid is no longer root the other
    // two would be refused; the whole switch is skipped when planting as our own account.
    if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) Report(channel, errno);
  }
  // Changing the account clears the death signal, so it is set afterwards: a holder never outlives the test.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) Report(channel, ESRCH);
  // With no mask, the requested mode is applied as given: 0666 stays 0666 instead of becoming 0644
  // under a 022 mask.
  umask(0);
  int fd = -1;
  switch (options.type) {
    case FileType::kRegular:
      // O_EXCL makes the call fail with EEXIST rather than open an object already at the path.
      fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, options.mode);
      if (fd < 0 || ftruncate(fd, options.size) != 0) Report(channel, errno);
      break;
    case FileType::kDirectory:
      if (mkdir(path.c_str(), options.mode) != 0) Report(channel, errno);
      break;
    case FileType::kFifo:
      if (mkfifo(path.c_str(), options.mode) != 0) Report(channel, errno);
      break;
    case FileType::kSymlink:
      if (symlink(options.target.c_str(), path.c_str()) != 0) Report(channel, errno);
      break;
  }
  // Without a lock, the child's work ends once the object exists, and Report exits it.
  if (options.lock == HeldLock::kNone) Report(channel, 0);
  // Only regular files have a descriptor so far. O_NONBLOCK keeps a FIFO open from waiting for a
  // writer, and O_NOFOLLOW makes a symlink fail rather than lock its target.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 || flock(fd, options.lock == HeldLock::kShared ? LOCK_SH : LOCK_EX) != 0) Report(channel, errno);
  const int ready = 0;
  (void)!write(channel, &ready, sizeof ready);
  close(channel);
  // The stop comes after the report, so the parent's read never waits on a stopped child.
  if (options.stopped) raise(SIGSTOP);
  // Only SIGKILL, from KillHolder or the death signal, ends the holder from here.
  for (;;) pause();
}

}  // namespace

bool PlantedFile::Plant(const std::string& path, const Account& account, const PlantOptions& options,
                        std::string* why) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    *why = "pipe failed";
    return false;
  }
  // Taken before fork so the child can compare it with getppid and see whether the parent died
  // before the death signal was set.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(channel[0]);
    close(channel[1]);
    *why = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(channel[0]);
    MakeAs(channel[1], parent, path, account, options);
  }
  // With the write end closed here, a child that dies before reporting gives a read of 0 bytes
  // ("no report") instead of a hang.
  close(channel[1]);
  path_ = path;
  type_ = options.type;
  holder_ = pid;
  int error = -1;
  ssize_t got;
  do {
    got = read(channel[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(channel[0]);
  if (got != sizeof error || error != 0) {
    *why = "planting " + path + " as " + account.name +
           " failed: " + (got == sizeof error ? std::strerror(error) : "no report");
    return false;
  }
  int status = 0;
  // An unlocked child has already exited through Report(0) and is only reaped. A stopped holder
  // must show WIFSTOPPED under WUNTRACED before info_ is taken.
  if (options.lock == HeldLock::kNone) {
    waitpid(pid, &status, 0);
    holder_ = -1;
  } else if (options.stopped && (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))) {
    *why = "the holder did not stop";
    return false;
  }
  // lstat describes a planted symlink itself, not its target.
  if (lstat(path.c_str(), &info_) != 0) {
    *why = "the planted file is gone";
    return false;
  }
  return true;
}

void PlantedFile::KillHolder() {
  if (holder_ > 0) {
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
  }
  // Resetting makes a second call, or the destructor after KillHolder, do nothing.
  holder_ = -1;
}

PlantedFile::~PlantedFile() {
  KillHolder();
  if (!path_.empty()) {
    // rmdir is needed for directories. unlink serves every other type and removes a symlink
    // without touching its target.
    if (type_ == FileType::kDirectory) {
      rmdir(path_.c_str());
    } else {
      unlink(path_.c_str());
    }
  }
}

}  // namespace vostrel
