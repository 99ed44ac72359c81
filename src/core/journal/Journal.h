// The journal of runs: what each command that wrote projects did, so that a whole run can be
// taken back. A run is a folder of the journal named by its id, holding its record ("run")
// and the bytes each project had before the run, one file per distinct content. The record
// is written last and whole: a folder without it is a run still going on (or one that was
// killed, which the journal removes once it is old). GUI-free; the files are native ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrel::journal {

// What identifies a file's content: its length and its content hash.
struct Digest {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const Digest&) const = default;
  static Digest of(std::string_view bytes);
  std::string text() const;  // "SIZE:HASH", the hash in 16 hexadecimal digits
  static std::optional<Digest> parse(std::string_view text);
};

// One project file the run wrote (paths as the run named them, in the run's code page and the
// projects' form; a relative one from the run's working directory).
struct ProjectRecord {
  std::string path;
  std::optional<Digest> before;   // nothing: no file was there (a new file of -o)
  std::optional<Digest> written;  // nothing: the run removed the file
  std::string backup;             // the ".old" the save made, empty when none
};

// One data file the run copied to a place where nothing was.
struct CopyRecord {
  std::string source;
  std::string destination;
  Digest digest;
};

struct Run {
  std::string id;
  std::string time;     // UTC, "YYYY-MM-DD HH:MM:SS"
  std::string command;  // the command line, UTF-8
  std::string cwd;      // the working directory the run's relative paths start from (native, UTF-8)
  int codePage = 1251;
  std::vector<std::pair<char, std::string>> drives;  // the run's --drive mounts
  std::string undoes;   // the run this one took back, empty for any other command
  std::vector<ProjectRecord> projects;
  std::vector<CopyRecord> copies;
  std::vector<CopyRecord> removedCopies;  // copies an undo deleted
};

std::string serialize(const Run& run);
std::optional<Run> parse(std::string_view text);

// A new run's id: its UTC time to the millisecond and a random tail, so that ids sort as the
// runs began and two programs starting together get different ones.
std::string newRunId();
// The present moment as a run's time says it.
std::string timeNow();

// Which runs are in effect: each, unless a later undo took it back; an undo that was itself
// taken back puts the run it undid back into effect.
std::vector<bool> inEffect(const std::vector<Run>& runs);
// The run `tamrel-cli undo` takes without an id: the newest one in effect that is not an undo.
std::optional<std::size_t> lastUndoable(const std::vector<Run>& runs);

// The most the journal keeps, in bytes, unless TAMREL_JOURNAL_LIMIT says otherwise.
inline constexpr std::uint64_t kDefaultLimit = 512ull << 20;
// The limit the environment sets (TAMREL_JOURNAL_LIMIT, bytes), else kDefaultLimit.
std::uint64_t limitFromEnvironment();

class Journal {
 public:
  explicit Journal(std::filesystem::path folder) : m_folder(std::move(folder)) {}
  // The user's journal: the state folder's "journal".
  static std::filesystem::path defaultFolder();
  const std::filesystem::path& folder() const { return m_folder; }

  // Keeps bytes for the run with that id (its folder made when needed); their digest.
  Digest storeBytes(const std::string& runId, std::string_view bytes);
  // Whether bytes of that digest are kept for the run (not read).
  bool hasBytes(const std::string& runId, const Digest& digest) const;
  // Bytes kept for a run, when they are there and still hash to the digest.
  std::optional<std::string> storedBytes(const std::string& runId, const Digest& digest) const;

  // Writes the run's record, then drops the oldest runs while the journal is larger than
  // limit (never the run just written); the ids of the runs dropped.
  std::vector<std::string> record(const Run& run, std::uint64_t limit);
  // Removes a run's folder that has no record (a run that recorded nothing after all).
  void discard(const std::string& runId);

  // Every recorded run, oldest first; folders whose record is missing or unreadable left out.
  std::vector<Run> runs() const;
  // The bytes the journal takes on disk.
  std::uint64_t size() const;

 private:
  std::filesystem::path m_folder;
};

}  // namespace tamrel::journal
