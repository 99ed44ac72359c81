// SPDX-License-Identifier: GPL-3.0-or-later
// The file system closes every descriptor it opens on every way out: a long batch or a window
// left open for days must not run out of them, however many reads, copies and saves fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Scripted.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::TempDir;

std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(Descriptors, NoneStaysOpenAfterSuccessOrFailure) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
  TempDir dir;
  const std::string file = dir.write("a.shp", "bytes");
  const std::string project = dir.write("p.apr", "\tPath:\t\"a.shp\"\r\n");
  dir.write("sub/keep.txt", "x");
  struct Case {
    const char* name;
    std::function<void(PosixFileSystem&)> run;
  };
  const Case cases[] = {
      {"a read", [&](PosixFileSystem& fs) { fs.readFile(file); }},
      {"a readability check", [&](PosixFileSystem& fs) { fs.checkReadable(file); }},
      {"a copy", [&](PosixFileSystem& fs) { fs.copyFile(file, dir.dir() + "b.shp", true); }},
      {"a copy into a missing directory",
       [&](PosixFileSystem& fs) { fs.copyFile(file, dir.dir() + "no/b.shp", true); }},
      {"a copy onto an existing file", [&](PosixFileSystem& fs) { fs.copyFile(file, dir.dir() + "b.shp", false); }},
      {"a write", [&](PosixFileSystem& fs) { fs.writeFileAtomic(project, "\tPath:\t\"b.shp\"\r\n", {}); }},
      {"a write whose last step fails",
       [&](PosixFileSystem& fs) {
         fs.writeFileAtomic(project, "text", [] { throw Failure(failure::kIoError, "before rename"); });
       }},
      {"a lock taken and let go", [&](PosixFileSystem& fs) { auto lock = fs.lockForSave(project); }},
      {"a backup", [&](PosixFileSystem& fs) { fs.makeBackup(project, dir.dir() + "p.old"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixFileSystem fs;
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
      try {
        c.run(fs);
      } catch (const Failure&) {
        // Failing is allowed here; leaking is not.
      }
    }
    EXPECT_EQ(openDescriptors(), before);
  }
  // The failing write changed nothing: the project holds the last complete write.
  EXPECT_EQ(dir.read("p.apr"), "\tPath:\t\"b.shp\"\r\n");
}

}  // namespace
}  // namespace tamrel
