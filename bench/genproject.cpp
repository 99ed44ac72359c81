// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-genproject OUT [--paths N] [--dirs N] [--sql N] [--scripts N]: writes a large
// generated project for timing the commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ProjectGenerator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tamrel-genproject OUT [--paths N] [--dirs N] [--sql N] [--scripts N]\n");
    return 2;
  }
  tamrel::bench::GeneratorOptions o;
  // Options come in name and value pairs after OUT, so the bound on i + 1 keeps argv[i + 1] an
  // actual argument: with argc 4 the body runs once, for argv[2] and argv[3]. Options not given
  // keep the defaults of GeneratorOptions.
  for (int i = 2; i + 1 < argc; i += 2) {
    const int v = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--paths")) o.pathLines = v;
    else if (!std::strcmp(argv[i], "--dirs")) o.directories = v;
    else if (!std::strcmp(argv[i], "--sql")) o.sqlObjects = v;
    else if (!std::strcmp(argv[i], "--scripts")) o.scripts = v;
    else {
      std::fprintf(stderr, "tamrel-genproject: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const std::string bytes = tamrel::bench::generateProject(o);
  // Binary mode, since the generated text already carries its own CR LF line ends.
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer before the stream is tested, so a failure in the last write is
  // caught too; a failed open also ends up here, as the stream stays failed.
  out.close();
  if (!out) {
    std::fprintf(stderr, "tamrel-genproject: %s could not be written whole\n", argv[1]);
    return 1;
  }
  return 0;
}
