// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectGenerator.h"

#include <cstdio>
#include <random>

#include "text/PathText.h"

namespace tamrel::bench {
namespace {

void line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

std::string number(int n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

// A quoted string value as ArcView writes it: escapes for quotes, backslashes and line feeds,
// and a line break after every 512 characters of the value.
void longString(std::string& out, const std::string& attribute, const std::string& value) {
  std::string text = "\t" + attribute + ":\t\"";
  int count = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A continuation that happened to begin with a word ending in "path:" would read as a
    // Path: line; the benchmarks want an exact number of those, so such a split moves on.
    if (count >= 512 && !isPathLine(std::string_view(value).substr(i))) {
      out += text;
      out += "\r\n";
      text.clear();
      count = 0;
    }
    if (c == '"') text += "\\\"";
    else if (c == '\\') text += "\\\\";
    else if (c == '\n') text += "\\n";
    else text += c;
    ++count;
  }
  out += text;
  out += "\"\r\n";
}

}  // namespace

std::string generateProject(const GeneratorOptions& o) {
  std::mt19937 rng(o.seed);
  std::string out;
  out.reserve(static_cast<std::size_t>(o.pathLines) * 70 + static_cast<std::size_t>(o.sqlObjects) * 160 +
              static_cast<std::size_t>(o.scripts) * (o.scriptChars + 200) + 4096);
  int id = 1;
  line(out, "/3.2");
  line(out, "(ODB.1");
  line(out, "\tFirstRootClassName:\t\"Project\"");
  line(out, "\tRoots:\t2");
  line(out, "\tVersion:\t32");
  line(out, ")");
  line(out, "");
  line(out, "(Project." + std::to_string(++id));
  line(out, "\tName:\t\"bench.apr\"");
  line(out, "\tCreationDate:\t\"\xCF\xFF\xF2\xED\xE8\xF6\xE0, 1 \xFF\xED\xE2\xE0\xF0\xFF 2003\"");  // Пятница, 1 января
  line(out, "\tWorkDir:\t" + std::to_string(id + 1));
  line(out, ")");
  line(out, "");
  const char* kinds[] = {"shp", "shx", "dbf", "sbn", "sbx", "tif", "mdb"};
  const int dirs = o.directories > 0 ? o.directories : 1;
  for (int i = 0; i < o.pathLines; ++i) {
    const int dir = i % dirs;
    const int file = i / dirs;
    std::string root = (rng() % 10 == 0) ? "C:/DATA/" : "c:/data/";
    std::string path = root + "dir" + number(dir, 4) + "/layer" + number(file, 3) + "." + kinds[rng() % 7];
    line(out, "(FN." + std::to_string(++id));
    line(out, "\tPath:\t\"" + path + "\"");
    line(out, ")");
    line(out, "");
  }
  for (int i = 0; i < o.sqlObjects; ++i) {
    line(out, "(SQLTbl." + std::to_string(++id));
    line(out, "\tName:\t\"Query " + std::to_string(i + 1) + "\"");
    line(out, "\tQuery:\t\"SELECT id, name, area FROM parcels" + std::to_string(i % 97) +
                  " WHERE area > " + std::to_string(i) + " ORDER BY name\"");
    line(out, "\tConnect:\t\"dsn=gis" + std::to_string(i % 7) + ";uid=viewer\"");
    line(out, ")");
    line(out, "");
  }
  for (int s = 0; s < o.scripts; ++s) {
    std::string source;
    while (static_cast<int>(source.size()) < o.scriptChars) {
      source += "theView = av.GetActiveDoc\n";
      source += "thePath = MsgBox.Input(\"Enter path: \", \"Path\", \"c:\\data\\\")\n";
      source += "if (thePath = nil) then return nil end\n";
      source += "' \xEF\xF3\xF2\xFC \xEA \xE4\xE0\xED\xED\xFB\xEC\n";  // ' путь к данным
    }
    line(out, "(SEd." + std::to_string(++id));
    line(out, "\tName:\t\"Script" + std::to_string(s + 1) + "\"");
    longString(out, "Source", source);
    line(out, ")");
    line(out, "");
  }
  return out;
}

}  // namespace tamrel::bench
