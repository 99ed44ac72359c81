/*
 * Runs one piece of work over many projects on several threads while keeping the output as orderly
 * as a serial run. Options are read into shared state first, and the workers then only read it.
 * Each worker points thread-local variables at its project's own slots, so code deep inside the
 * work can record output and figures without being told which project it serves. The main thread
 * prints the finished slots in index order, and the summary is made from the returned results.
 */
#include "Runner.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "text/CodePage.h"

namespace tamrel::cli {

namespace {

// Set by runOne around each project's work. Null pointers mean the thread is doing no project: the
// note functions then do nothing.
thread_local CapturedOutput* t_output = nullptr;
thread_local ProjectFigures* t_figures = nullptr;
thread_local std::size_t t_index = 0;

// The most workers a run starts, whatever -j says: each holds a whole project in memory.
constexpr unsigned kMaxJobs = 256;

// False when stdout took nothing more: the later projects' output would be lost too.
bool replay(const CapturedOutput& output) {
  // Pieces are replayed in their original mix of stdout and stderr. A failed write to stdout drops
  // the rest of this project's pieces, and print then stops the run.
  for (const auto& [toStdout, bytes] : output.pieces) {
    if (toStdout) {
      if (!writeOut(bytes)) return false;
    } else {
      printError(bytes);
    }
  }
  return true;
}

}  // namespace

// Options must be complete before a platform is made, as later ones would not reach it. The
// dry-run layer is built over the file system once its drives are mounted.
CliPlatform::CliPlatform() {
  for (const auto& [letter, dir] : batchOptions().drives) fileSystem.mountDrive(letter, dir);
  if (batchOptions().dryRun) dryRun.emplace(fileSystem);
}

BatchOptions& batchOptions() {
  static BatchOptions options;
  return options;
}

CapturedOutput* capturedOutput() { return t_output; }
std::size_t currentProjectIndex() { return t_index; }

// A later report replaces an earlier one; figures are not added up within a project.
void noteReport(const CommandReport& report) {
  if (!t_figures) return;
  t_figures->report = report;
}

// If this is never called, the save stays unset and printSummary counts the project as not
// written.
void noteSave(SaveOutcome outcome) {
  if (t_figures) t_figures->save = outcome;
}

void noteUntouched() {
  if (t_figures) t_figures->untouched = true;
}

namespace {
bool g_severalProjects = false;
}  // namespace

bool severalProjects() { return g_severalProjects; }
void setSeveralProjects(bool several) { g_severalProjects = several; }

// Flags without a value are settled first, then the value is fetched once for all the remaining
// options. On Taken, i rests on the last argument used: for "-j" "4" it has moved to the 4, for
// "-j4" it has not moved.
OptionRead readBatchOption(const std::string& command, const std::vector<std::string>& args, std::size_t& i,
                           bool dryRunAllowed) {
  const std::string& a = args[i];
  BatchOptions& options = batchOptions();
  // Where a dry run is not allowed, the option falls through to Unknown and is left to the caller.
  if (a == "--dry-run" && dryRunAllowed) {
    options.dryRun = true;
    RunJournal::current().disable();
    return OptionRead::Taken;
  }
  if (a == "--no-journal") {
    RunJournal::current().disable();
    return OptionRead::Taken;
  }
  // A digit must follow, so -j8 is taken here while -jx is Unknown.
  const bool attachedJobs = a.size() > 2 && a.compare(0, 2, "-j") == 0 && a[2] >= '0' && a[2] <= '9';
  if (a != "-j" && a != "--jobs" && a != "--drive" && a != "--report" && a != "--share" && !attachedJobs)
    return OptionRead::Unknown;
  if (!attachedJobs && i + 1 >= args.size()) {
    printError("tamrel-cli " + command + ": после " + a + " не указано значение");
    return OptionRead::Bad;
  }
  const std::string value = attachedJobs ? a.substr(2) : args[++i];
  if (a == "--share") {
    auto text = fromTerminal(value, "сетевой ресурс");
    if (!text) return OptionRead::Bad;
    const auto share = parseShare(*text);
    if (!share) {
      printError("tamrel-cli " + command + ": --share ждёт БУКВА:=\\\\СЕРВЕР\\РЕСУРС, например Z:=\\\\srv\\gis, указано \"" +
                 value + "\"");
      return OptionRead::Bad;
    }
    // Repeated --share and --drive options add up, whereas a repeated -j overrides the earlier one
    // and a second --report is refused.
    options.shares.push_back(*share);
    return OptionRead::Taken;
  }
  if (a == "--report") {
    if (RunReportFile::current().wanted()) {
      printError("tamrel-cli " + command + ": ключ --report указан дважды");
      return OptionRead::Bad;
    }
    if (!reportNameAccepted(command, value)) return OptionRead::Bad;
    RunReportFile::current().setFile(value);
    return OptionRead::Taken;
  }
  if (a == "--drive") {
    // LETTER:=DIR, the letter in either case.
    const bool shaped = value.size() > 3 && value[1] == ':' && value[2] == '=' &&
                        ((value[0] >= 'a' && value[0] <= 'z') || (value[0] >= 'A' && value[0] <= 'Z'));
    // More than three characters are required, so "c:=" with no folder is refused. From c:=/mnt/c
    // the letter c and the folder /mnt/c are kept.
    if (!shaped) {
      printError("tamrel-cli " + command + ": --drive ждёт БУКВА:=КАТАЛОГ, например c:=/mnt/c, указано \"" + value +
                 "\"");
      return OptionRead::Bad;
    }
    auto dir = fromTerminal(value.substr(3), "каталог диска");
    if (!dir) return OptionRead::Bad;
    options.drives.emplace_back(value[0], *dir);
    return OptionRead::Taken;
  }
  unsigned jobs = 0;
  auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // The whole value must be used up: "4x" parses as 4 but leaves the x and is refused. Zero is
  // refused because in BatchOptions it stands for the number of processors.
  if (ec != std::errc() || ptr != value.data() + value.size() || jobs < 1) {
    printError("tamrel-cli " + command + ": число потоков (-j) должно быть целым числом не меньше 1, указано \"" +
               value + "\"");
    return OptionRead::Bad;
  }
  options.jobs = jobs;
  return OptionRead::Taken;
}

// The result and output lists get their full size at the start and never grow, so each worker can
// fill its own slots without a lock while others fill theirs.
std::vector<ProjectResult> runProjects(std::size_t count, const std::function<Outcome(std::size_t)>& work,
                                       const std::function<bool(const ProjectResult&)>& stopAfter) {
  // A project that is not started is Failed: nothing of it was done.
  std::vector<ProjectResult> results(count);
  std::vector<CapturedOutput> outputs(count);
  std::vector<char> finished(count, 0);
  std::mutex mutex;
  std::condition_variable done;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  auto runOne = [&](std::size_t i) {
    // Checked before a project starts; those already under way when stop is set run to their end.
    // The outcome must be set here because a fresh result says Done.
    if (stop) {
      results[i].outcome = Outcome::Failed;
      return;
    }
    t_output = &outputs[i];
    t_figures = &results[i].figures;
    t_index = i;
    // work guards its own failures; what escapes still ends only this project.
    try {
      results[i].outcome = work(i);
    } catch (...) {
      results[i].outcome = Outcome::Failed;
    }
    // With a single worker the same thread prints next, so the capture has to be off by then for
    // the output to go straight out.
    t_output = nullptr;
    t_figures = nullptr;
    if (stopAfter && stopAfter(results[i])) stop = true;
  };
  auto print = [&](std::size_t i) {
    // The report receives the stderr pieces only. They are copied out before the slot is emptied
    // below.
    if (RunReportFile::current().wanted()) {
      std::vector<std::string> said;
      for (const auto& [toStdout, bytes] : outputs[i].pieces)
        if (!toStdout) said.push_back(bytes);
      RunReportFile::current().said(i, std::move(said));
    }
    // The projects not yet started are then skipped, as their output could not be delivered
    // either.
    if (!replay(outputs[i])) stop = true;
    // Frees the captured text as soon as it is printed, so a long run does not pile it up.
    outputs[i] = {};
  };

  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  unsigned jobs = batchOptions().jobs ? batchOptions().jobs : std::max(1u, std::thread::hardware_concurrency());
  // No more workers than projects: -j 1000 with 3 projects gives 3. With no projects it gives 0,
  // and the serial branch below returns an empty list.
  jobs = static_cast<unsigned>(std::min<std::size_t>({jobs, kMaxJobs, count}));
  std::vector<std::thread> threads;
  if (jobs <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      runOne(i);
      print(i);
    }
    return results;
  }
  for (unsigned t = 0; t < jobs; ++t)
    threads.emplace_back([&] {
      // fetch_add hands out each index exactly once. After a stop the workers still walk through
      // the remaining indices, because the main thread waits for every one to be marked finished.
      for (std::size_t i; (i = next.fetch_add(1)) < count;) {
        runOne(i);
        std::lock_guard lock(mutex);
        // Marked under the mutex that the waiting side checks with, so no wake-up is missed and
        // the main thread sees the slot's contents complete.
        finished[i] = 1;
        done.notify_all();
      }
    });
  // The main thread prints while the workers go on, so that a long run shows its progress.
  for (std::size_t i = 0; i < count; ++i) {
    {
      std::unique_lock lock(mutex);
      // Waits for this very index even if later ones are done, which keeps the printed order. The
      // lock is released before printing, so a slow terminal does not hold up the workers.
      done.wait(lock, [&] { return finished[i] != 0; });
    }
    print(i);
  }
  // Destroying a thread that was not joined would end the program.
  for (std::thread& t : threads) t.join();
  return results;
}

// shownNames must have a name for each result, at the same index. Each project falls into exactly
// one of three groups, so the counts add up to the total: 5 projects may be 2 written, 2 unchanged
// and 1 not written.
void printSummary(const std::string& command, const std::vector<std::string>& shownNames,
                  const std::vector<ProjectResult>& results) {
  const bool dry = batchOptions().dryRun;
  CommandReport total;
  int written = 0, unchanged = 0, refused = 0;
  auto figures = [](const CommandReport& r) {
    return "путей изменено " + std::to_string(r.changedEntries) + ", ячеек SQL " + std::to_string(r.replacedCells) +
           ", скопировано файлов " + std::to_string(r.copiedFiles) + ", нет на новом месте " +
           std::to_string(r.missingAtNewPlace);
  };
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ProjectResult& r = results[i];
    const CommandReport& c = r.figures.report;
    // Figures of projects that were not written are added to the total too.
    total.changedEntries += c.changedEntries;
    total.replacedCells += c.replacedCells;
    total.copiedFiles += c.copiedFiles;
    total.missingAtNewPlace += c.missingAtNewPlace;
    std::string state;
    // A Failed outcome outweighs a noted save: such a project is counted as not written whatever
    // was recorded for it.
    if (r.outcome != Outcome::Failed && r.figures.save == SaveOutcome::Written) {
      ++written;
      state = dry ? "был бы записан" : "записан";
    } else if (r.outcome != Outcome::Failed && r.figures.save == SaveOutcome::Unchanged) {
      ++unchanged;
      state = "без изменений";
    } else {
      ++refused;
      state = dry ? "не был бы записан" : "не записан";
    }
    printError("tamrel-cli " + command + ": итог: " + shownNames[i] + ": " + figures(c) + "; " + state);
    // This gives the report each project's name and state, including projects that were never
    // started, so it has to come before the report is finished.
    RunReportFile::current().ended(i, shownNames[i], state, r.outcome == Outcome::Failed || r.figures.save == SaveOutcome::NotSaved);
  }
  printError("tamrel-cli " + command + ": итог: проектов " + std::to_string(results.size()) + ": " +
             (dry ? "были бы записаны " : "записано ") + std::to_string(written) + ", без изменений " +
             std::to_string(unchanged) + ", " + (dry ? "не были бы записаны " : "не записано ") +
             std::to_string(refused) + "; " + figures(total));
}

}  // namespace tamrel::cli
