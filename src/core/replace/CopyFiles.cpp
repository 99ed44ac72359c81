// Copying a data file, or its whole family of companion files (stem.*), to the new place
// under the new stem, creating the missing directories when the user agrees.
#include <functional>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// The file name part without its last "." and what follows; the whole part without a dot.
std::string stemOf(std::string_view path) {
  const std::string dir = DirName(path);
  std::string_view name = dir.size() == path.size() ? std::string_view() : path.substr(dir.size());
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string directoryOf(std::string_view path) {
  std::string dir = DirName(path);
  if (dir.size() == path.size()) dir.clear();  // no separator: the name alone, no directory
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  return dir;
}

enum class Outcome { Done, Ignored, Aborted };

}  // namespace

void Workspace::CopyFiles(std::string OldFullPath, std::string NewFullPath, bool CopyFileFamily) {
  // Without "Копировать файлы" nothing happens; checked first, since the whole-project
  // replacement calls this once for every base name of the project.
  if (!controls.ChkCopyFile) return;
  FileSystem& fs = m_platform.fileSystem;
  Prompter& prompter = m_platform.prompter;
  const std::string title = cp1251::ru("копирование файлов");

  // One step under the failure rule: Retry runs it again, Ignore skips it, Abort ends.
  auto step = [&](const std::function<void()>& body) {
    for (;;) {
      try {
        body();
        return Outcome::Done;
      } catch (const Failure& f) {
        const std::string text = cp1251::ru("Не удается скопировать файл ") + OldFullPath + "\n\r" +
                                 cp1251::ru("в файл ") + NewFullPath + "\n\r" + cp1251::ru("Ошибка ") +
                                 std::to_string(f.number) + "\n\r" + f.description;
        switch (prompter.ask(text, cp1251::ru("Ошибка"), Buttons::AbortRetryIgnore, Icon::Stop)) {
          case Answer::Retry: continue;
          case Answer::Ignore: return Outcome::Ignored;
          default: return Outcome::Aborted;
        }
      }
    }
  };

  if (!isAbsolutePath(OldFullPath)) OldFullPath = project.ProjHomeDir + OldFullPath;

  bool found = false;
  if (step([&] { found = fs.findsAny(OldFullPath, false); }) == Outcome::Aborted) return;
  if (!found) return;

  if (!isAbsolutePath(NewFullPath)) NewFullPath = project.ProjHomeDir + NewFullPath;
  const std::string oldDir = directoryOf(OldFullPath);
  const std::string oldStem = stemOf(OldFullPath);
  std::string newDir = directoryOf(NewFullPath);
  const std::string newStem = stemOf(NewFullPath);

  bool dirExists = false;
  Outcome o = step([&] { dirExists = fs.directoryExists(newDir); });
  if (o == Outcome::Aborted) return;
  if (o == Outcome::Ignored) dirExists = false;
  if (!dirExists) {
    const Answer a = prompter.ask(cp1251::ru("Директории ") + newDir + cp1251::ru(" не существует ") + "\n" +
                                      cp1251::ru("Создать?"),
                                  title, Buttons::YesNo, Icon::Exclamation);
    if (a != Answer::Yes) {
      prompter.ask(cp1251::ru("Отмена копирования!"), title, Buttons::Ok, Icon::Exclamation);
      return;
    }
    // The directories are made with "/" separators, the only ones the system knows.
    newDir = slashes(newDir);
    for (std::size_t sep = newDir.find('/'); sep != std::string::npos; sep = newDir.find('/', sep + 1)) {
      const std::string prefix = newDir.substr(0, sep + 1);
      bool exists = false;
      o = step([&] { exists = fs.directoryExists(prefix); });
      if (o == Outcome::Aborted) return;
      if (exists && o == Outcome::Done) continue;
      if (step([&] { fs.createDirectory(prefix); }) == Outcome::Aborted) return;
    }
  }

  // FileSystem::copyFile refuses a copy onto its own source, however the two paths are
  // spelled (it compares the resolved files), so a file is never copied onto itself.
  if (!CopyFileFamily) {
    step([&] { fs.copyFile(OldFullPath, NewFullPath, controls.ChkOverwrite); });
    return;
  }

  std::vector<std::string> family;
  if (step([&] { family = fs.find(oldDir + oldStem + ".*", false); }) == Outcome::Aborted) return;
  for (const std::string& name : family) {
    // Only names of the form stem + "." + anything: a file named the stem alone would get a
    // target name ending in a lone dot.
    if (name.size() <= oldStem.size() || name[oldStem.size()] != '.' ||
        !equalsIgnoreCase(std::string_view(name).substr(0, oldStem.size()), oldStem))
      continue;
    const std::string target = newDir + newStem + "." + cp1251::lower(ExtName(name));
    const std::string source = oldDir + name;
    if (controls.ChkOverwrite) {
      if (step([&] { fs.copyFile(source, target, true); }) == Outcome::Aborted) return;
      continue;
    }
    bool exists = false;
    o = step([&] { exists = fs.fileExists(target); });
    if (o == Outcome::Aborted) return;
    if (exists && o == Outcome::Done) {
      prompter.ask(cp1251::ru("файл ") + target + cp1251::ru(" существует"), cp1251::ru("Ошибка копирования"),
                   Buttons::Ok, Icon::Exclamation);
      continue;
    }
    if (step([&] { fs.copyFile(source, target, false); }) == Outcome::Aborted) return;
  }
}

}  // namespace tamrel
