// SPDX-License-Identifier: GPL-3.0-or-later
// Large ArcView projects for the benchmarks: FN objects with Path: lines spread over many
// directories, SQL table objects, and Avenue scripts whose long strings continue over
// several physical lines as ArcView writes them.
#pragma once

#include <string>

namespace tamrel::bench {

struct GeneratorOptions {
  int pathLines = 32767;
  int directories = 2000;
  int sqlObjects = 5000;
  int scripts = 40;             // each with a source string of scriptChars characters
  int scriptChars = 20000;
  unsigned seed = 1;
};

// The project's bytes: Windows-1251 with CR LF line ends. The data paths all begin with
// "c:/data/" in some letter case, so that one whole-project replacement touches every one.
std::string generateProject(const GeneratorOptions& options);

}  // namespace tamrel::bench
