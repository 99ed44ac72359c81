/*
 * Writes each run's record as tab-separated text, reads it back, and keeps the bytes that belong
 * to the run in a folder named by its id. storeBytes comes first, while a run is going on. Then
 * record writes the record file that makes the folder count as a run, or discard removes a folder
 * that never got one. runs reads the records back sorted by id, and inEffect and lastUndoable rely
 * on that order to work out which runs still stand. No index is held in memory: each call looks at
 * the folders on disk again.
 */
#include "journal/Journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

#include "platform/StateFolder.h"
#include "project/ProjectState.h"

namespace tamrel::journal {

namespace fs = std::filesystem;

namespace {

// The first line of a record must equal this exactly, or parse refuses the whole text.
constexpr std::string_view kHeader = "tamrel-journal 1";
// The presence of this file in a run's folder is what tells a recorded run from one without a
// record; record, discard and runs all go by it.
constexpr const char* kRecordName = "run";
// A folder without a record this old is a run that was killed: its kept bytes go.
constexpr auto kAbandonedAfter = std::chrono::hours(24);

// Fields are separated by tabs and records by line ends: those, and the backslash that
// escapes them, are written as \t, \n, \r and \\.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Undoes escape in one pass from the left, so an escaped backslash is used up before the letter
// after it is looked at: two backslashes and a "t" give a backslash and a "t", not a tab. A
// backslash at the end, or before a letter that escape doesn't write, fails the whole field.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// There is at least one field even for an empty line, so parse may take f[0] unchecked. A closing
// tab gives an empty last field, which is how a project without a backup still has its four
// values. The views point into the line's text and live no longer than it.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

std::string optionalDigest(const std::optional<Digest>& d) { return d ? d->text() : "-"; }

// "-" stands for no digest and succeeds with out empty. It can't be confused with a real digest,
// since Digest::parse demands a colon.
bool parseOptionalDigest(std::string_view text, std::optional<Digest>& out) {
  if (text == "-") {
    out.reset();
    return true;
  }
  out = Digest::parse(text);
  return out.has_value();
}

// Hash and size together name the file, so equal contents share one file within a run. A dash
// stands where Digest::text has a colon, which Windows doesn't allow in file names.
std::string blobName(const Digest& d) {
  char name[48];
  std::snprintf(name, sizeof name, "%016llx-%llu", static_cast<unsigned long long>(d.hash),
                static_cast<unsigned long long>(d.size));
  return name;
}

// An empty file gives an empty string; nothing is returned only when the file can't be opened or
// reading fails.
std::optional<std::string> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Adds up the entries directly in dir. One whose size can't be read counts as zero, and a folder
// that can't be opened gives 0.
std::uint64_t folderSize(const fs::path& dir) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    const auto size = it->file_size(sizeError);
    if (!sizeError) total += size;
  }
  return total;
}

}  // namespace

Digest Digest::of(std::string_view bytes) { return Digest{bytes.size(), contentHash(bytes)}; }

std::string Digest::text() const {
  char out[48];
  std::snprintf(out, sizeof out, "%llu:%016llx", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(hash));
  return out;
}

// Takes only the form that text writes: a decimal size, a colon and exactly 16 hexadecimal digits,
// with nothing left over. "5:00000000000000ff" gives size 5 and hash 255; a shorter hash, an empty
// size or a size beyond 64 bits gives nothing.
std::optional<Digest> Digest::parse(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.size() - colon - 1 != 16) return std::nullopt;
  Digest d;
  const char* end = text.data() + colon;
  if (auto [p, ec] = std::from_chars(text.data(), end, d.size); ec != std::errc() || p != end || colon == 0)
    return std::nullopt;
  const char* hashEnd = text.data() + text.size();
  if (auto [p, ec] = std::from_chars(end + 1, hashEnd, d.hash, 16); ec != std::errc() || p != hashEnd)
    return std::nullopt;
  return d;
}

std::string serialize(const Run& run) {
  std::string out(kHeader);
  out += '\n';
  // Parts must come already escaped, because a raw tab or line end here would be read back as a
  // new field or record.
  auto line = [&](std::initializer_list<std::string> parts) {
    bool first = true;
    for (const std::string& p : parts) {
      if (!first) out += '\t';
      out += p;
      first = false;
    }
    out += '\n';
  };
  line({"id", escape(run.id)});
  line({"time", escape(run.time)});
  line({"command", escape(run.command)});
  line({"cwd", escape(run.cwd)});
  line({"codepage", std::to_string(run.codePage)});
  for (const auto& [letter, dir] : run.drives) line({"drive", std::string(1, letter), escape(dir)});
  if (!run.undoes.empty()) line({"undoes", escape(run.undoes)});
  for (const ProjectRecord& p : run.projects)
    line({"project", escape(p.path), optionalDigest(p.before), optionalDigest(p.written), escape(p.backup)});
  for (const CopyRecord& c : run.copies) line({"copy", escape(c.source), escape(c.destination), c.digest.text()});
  for (const CopyRecord& c : run.removedCopies)
    line({"removed", escape(c.source), escape(c.destination), c.digest.text()});
  out += "end\n";
  return out;
}

// Strict on purpose of safety for undo: an unknown key, a wrong number of values or a bad escape
// rejects the whole record rather than part of it. Only the header, "end" and a non-empty id are
// required; other keys that are absent leave the defaults of Run, and a repeated single-value key
// keeps its last value.
std::optional<Run> parse(std::string_view text) {
  Run run;
  bool ended = false;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return std::nullopt;  // a record ends every line
    const std::string_view line = text.substr(start, nl - start);
    start = nl + 1;
    if (lineNumber++ == 0) {
      if (line != kHeader) return std::nullopt;
      continue;
    }
    if (ended) return std::nullopt;
    const auto f = fields(line);
    std::vector<std::string> v;
    for (std::size_t i = 1; i < f.size(); ++i) {
      auto u = unescape(f[i]);
      if (!u) return std::nullopt;
      v.push_back(std::move(*u));
    }
    const std::string_view key = f[0];
    if (key == "end" && v.empty()) {
      ended = true;
    } else if (key == "id" && v.size() == 1) {
      run.id = v[0];
    } else if (key == "time" && v.size() == 1) {
      run.time = v[0];
    } else if (key == "command" && v.size() == 1) {
      run.command = v[0];
    } else if (key == "cwd" && v.size() == 1) {
      run.cwd = v[0];
    } else if (key == "codepage" && v.size() == 1) {
      int n = 0;
      if (auto [p, ec] = std::from_chars(v[0].data(), v[0].data() + v[0].size(), n); ec != std::errc()) return std::nullopt;
      run.codePage = n;
    } else if (key == "drive" && v.size() == 2 && v[0].size() == 1) {
      run.drives.emplace_back(v[0][0], v[1]);
    } else if (key == "undoes" && v.size() == 1) {
      run.undoes = v[0];
    } else if (key == "project" && v.size() == 4) {
      ProjectRecord p;
      p.path = v[0];
      if (!parseOptionalDigest(v[1], p.before) || !parseOptionalDigest(v[2], p.written)) return std::nullopt;
      p.backup = v[3];
      run.projects.push_back(std::move(p));
    } else if ((key == "copy" || key == "removed") && v.size() == 3) {
      const auto d = Digest::parse(v[2]);
      if (!d) return std::nullopt;
      (key == "copy" ? run.copies : run.removedCopies).push_back({v[0], v[1], *d});
    } else {
      return std::nullopt;
    }
  }
  // Without "end" the text was cut off at a line boundary, which the line checks above can't
  // notice.
  if (!ended || run.id.empty()) return std::nullopt;
  return run;
}

namespace {

// Both calls fill the caller's struct instead of a shared static one; they take their arguments in
// opposite order.
std::tm utcTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  return utc;
}

}  // namespace

std::string timeNow() {
  const std::tm utc = utcTime(std::chrono::system_clock::now());
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string newRunId() {
  const auto now = std::chrono::system_clock::now();
  // Only the part below a second, 0 to 999, as the seconds come from utcTime of the same moment.
  // Zero padding keeps text order equal to time order: 42 ms is written 042 and sorts before 100.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm utc = utcTime(now);
  std::random_device random;
  char id[96];
  std::snprintf(id, sizeof id, "%04d%02d%02d-%02d%02d%02d-%03d-%04x", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms), random() & 0xFFFFu);
  return id;
}

// Expects runs oldest first, since a later undo must override an earlier one. With A, B undoing A
// and C undoing B: at B, A goes out of effect; at C, B goes out and A comes back, giving true,
// false, true.
std::vector<bool> inEffect(const std::vector<Run>& runs) {
  std::vector<bool> effect(runs.size(), true);
  auto indexOf = [&](const std::string& id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (runs[i].id == id) return i;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].undoes.empty()) continue;
    const auto undone = indexOf(runs[i].undoes);
    // The run taken back may itself be gone, as record drops the oldest ones.
    if (!undone) continue;
    effect[*undone] = false;
    // Taking back an undo redoes what it had taken back.
    if (!runs[*undone].undoes.empty())
      if (const auto redone = indexOf(runs[*undone].undoes)) effect[*redone] = true;
  }
  return effect;
}

std::optional<std::size_t> lastUndoable(const std::vector<Run>& runs) {
  const auto effect = inEffect(runs);
  for (std::size_t i = runs.size(); i-- > 0;)
    if (effect[i] && runs[i].undoes.empty()) return i;
  return std::nullopt;
}

// Text that isn't wholly a number ("10M"), or one too large for 64 bits, gives the default. "0" is
// valid and makes record drop every other run it can remove.
std::uint64_t limitFromEnvironment() {
  const char* text = std::getenv("TAMREL_JOURNAL_LIMIT");
  if (!text || !*text) return kDefaultLimit;
  std::uint64_t limit = 0;
  const std::string_view s(text);
  if (auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), limit); ec != std::errc() || p != s.data() + s.size())
    return kDefaultLimit;
  return limit;
}

fs::path Journal::defaultFolder() { return state::folder() / "journal"; }

Digest Journal::storeBytes(const std::string& runId, std::string_view bytes) {
  const Digest d = Digest::of(bytes);
  const fs::path dir = m_folder / runId;
  fs::create_directories(dir);
  const fs::path file = dir / blobName(d);
  // Not flushed one by one (a thousand flushes would cost a run as much as its saves): the
  // save keeps the same bytes in the project's ".old", which undo takes when a power cut has
  // lost this copy. Each file is still whole or absent, and storedBytes checks its hash.
  if (!fs::exists(file)) state::writeDurably(file, bytes, false);
  return d;
}

bool Journal::hasBytes(const std::string& runId, const Digest& digest) const {
  std::error_code ec;
  return fs::exists(m_folder / runId / blobName(digest), ec);
}

std::optional<std::string> Journal::storedBytes(const std::string& runId, const Digest& digest) const {
  auto bytes = readWhole(m_folder / runId / blobName(digest));
  if (!bytes || Digest::of(*bytes) != digest) return std::nullopt;
  return bytes;
}

// The new record is written before the size is taken, so it counts towards the limit. With a limit
// of 100 and runs of 60, 50 and the new 30, the total is 140; dropping the first leaves 80 and the
// loop stops.
std::vector<std::string> Journal::record(const Run& run, std::uint64_t limit) {
  const fs::path dir = m_folder / run.id;
  fs::create_directories(dir);
  state::writeDurably(dir / kRecordName, serialize(run));

  std::vector<std::string> dropped;
  std::vector<Run> all = runs();
  // This includes folders without a record, which runs doesn't list, so the total can stay above
  // the limit after the loop.
  std::uint64_t total = size();
  for (const Run& old : all) {
    if (total <= limit) break;
    if (old.id == run.id) continue;
    const std::uint64_t freed = folderSize(m_folder / old.id);
    std::error_code ec;
    fs::remove_all(m_folder / old.id, ec);
    // A run that couldn't be removed completely is neither subtracted nor reported, and the next
    // oldest is tried.
    if (ec) continue;
    // The sizes were read at different moments; the min keeps the unsigned total from wrapping
    // below zero.
    total -= std::min(total, freed);
    dropped.push_back(old.id);
  }
  // Folders of runs that were killed before they recorded anything.
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_directory(e) || fs::exists(it->path() / kRecordName, e)) continue;
    const auto when = fs::last_write_time(it->path(), e);
    if (!e && now - when > kAbandonedAfter) fs::remove_all(it->path(), e);
  }
  return dropped;
}

void Journal::discard(const std::string& runId) {
  std::error_code ec;
  // An empty id would make the path the journal folder itself, and remove_all would take every run
  // with it.
  if (runId.empty() || fs::exists(m_folder / runId / kRecordName, ec)) return;
  fs::remove_all(m_folder / runId, ec);
}

std::vector<Run> Journal::runs() const {
  std::vector<Run> out;
  std::error_code ec;
  for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_directory(e)) continue;
    const auto text = readWhole(it->path() / kRecordName);
    if (!text) continue;
    auto run = parse(*text);
    // The id must match the folder's name, because the other methods find a run's folder from its
    // id; a renamed or copied folder is left out.
    if (run && fs::path(run->id) == it->path().filename()) out.push_back(std::move(*run));
  }
  // Directory iteration has no set order, while record and inEffect need the oldest first.
  std::sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.id < b.id; });
  return out;
}

std::uint64_t Journal::size() const {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e)) total += folderSize(it->path());
  }
  return total;
}

}  // namespace tamrel::journal
