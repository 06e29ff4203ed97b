// The floor of a one-shot C++ tool that shows the published record: it opens the segment's file (given
// as its argument), copies the document out of the mapping and writes it to standard output. Nothing else:
// what `vostrelctl show` costs beyond this is the tool's own.
//
//   vostrel-copy-segment FILE

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) return 1;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (view == MAP_FAILED) return 1;
  const auto* bytes = static_cast<const char*>(view);
  // The document ends at its first NUL, as the tool reads it.
  const auto* nul = static_cast<const char*>(std::memchr(bytes, '\0', size));
  std::string document(bytes, nul != nullptr ? static_cast<std::size_t>(nul - bytes) : size);
  munmap(view, size);
  document += '\n';
  for (std::size_t written = 0; written < document.size();) {
    const ssize_t n = write(STDOUT_FILENO, document.data() + written, document.size() - written);
    if (n <= 0) return 1;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}
