// What code under test printed on standard error (the file descriptor, so
// that stdio, iostreams and the libraries are all caught).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace testsupport {

inline std::string stderrOf(const std::function<void()>& f) {
  std::fflush(stderr);
  std::cerr.flush();
  char name[] = "/tmp/murkvale-stderr-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return "(cannot capture standard error)";
  ::unlink(name);
  int saved = ::dup(2);
  ::dup2(fd, 2);
  f();
  std::fflush(stderr);
  std::cerr.flush();
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  char buf[4096];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  ::close(fd);
  return text;
}

}  // namespace testsupport
