// Save and Save As: which file is read, which is written, and the ".old" backups. The new
// text is complete in memory before anything is replaced, and it reaches its file through a
// temporary file renamed over the target, so that a save stopped at any point leaves the
// project either old or new, and whole.
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

std::string backupPath(const std::string& path) { return StrTran(".apr", path, ".old"); }

std::string notWritten() { return cp1251::ru("Проект не записан."); }

// The reading found that this file must not be written back; said before anything is asked.
bool refused(Prompter& prompter, const ProjectState& project, const std::string& title) {
  if (project.saveRefusal.empty()) return false;
  prompter.ask(project.saveRefusal + "\n\r" + notWritten(), title, Buttons::Ok, Icon::Exclamation);
  return true;
}

void reportFailure(Prompter& prompter, const Failure& f, const std::string& title) {
  prompter.ask(f.description + "\n" + std::to_string(f.number) + "\n" + f.source + "\n" + notWritten(), title,
               Buttons::Ok, Icon::Exclamation);
}

// The project's bytes as they are on disk now, refused when they are not what the opening
// read: the edits were made against that text, and writing them into another one would
// put paths and SQL rows into the wrong lines. A file whose stamp is still the one seen is
// not read again: the bytes kept from then are its content.
std::shared_ptr<const std::string> currentProjectBytes(FileSystem& fs, const ProjectState& project) {
  const std::string& name = project.ProjFileFullName;
  auto changed = [&] {
    return Failure(failure::kChangedOnDisk,
                   cp1251::ru("Файл проекта изменён или удалён после открытия (") + name + ")", "Tamrel");
  };
  if (!fs.fileExists(name)) throw changed();
  const FileStamp now = fs.stamp(name);
  if (project.readSnapshot && project.readBytes && now == project.readSnapshot->stamp) return project.readBytes;
  auto bytes = std::make_shared<const std::string>(fs.readFile(name));
  if (project.readSnapshot && now != project.readSnapshot->stamp && contentHash(*bytes) != project.readSnapshot->hash)
    throw changed();
  return bytes;
}

// After a save the file holds the new text: it is what the next save starts from.
void remember(ProjectState& project, FileSystem& fs, const std::string& target, std::string&& text) {
  project.readSnapshot = ProjectState::Snapshot{fs.stamp(target), contentHash(text)};
  project.readBytes = std::make_shared<const std::string>(std::move(text));
}

}  // namespace

void Workspace::save() {
  Prompter& prompter = m_platform.prompter;
  FileSystem& fs = m_platform.fileSystem;
  if (refused(prompter, project, "")) return;
  if (prompter.ask(cp1251::ru("Сохранить изменения?"), "", Buttons::YesNo, Icon::None) != Answer::Yes) return;
  fs.newCommand();
  const std::string target = project.ProjFileFullName;
  try {
    const auto input = currentProjectBytes(fs, project);
    // A path without ".apr" is its own backup path: the copy refuses to copy a file onto
    // itself, and so the save stops before anything is written.
    fs.copyFile(target, backupPath(target), true);
    std::string text;
    try {
      text = ArrayToFile(*input);
    } catch (const Failure&) {
      return;  // reported by the writer; the project keeps its old text
    }
    fs.writeFileAtomic(target, text);
    remember(project, fs, target, std::move(text));
    markSaved();
  } catch (const Failure& f) {
    reportFailure(prompter, f, "");
  }
}

void Workspace::saveAs() {
  Prompter& prompter = m_platform.prompter;
  FileSystem& fs = m_platform.fileSystem;
  FileDialog& dialog = m_platform.fileDialog;
  const std::string title = "SaveAs";
  if (refused(prompter, project, title)) return;
  const auto chosen = dialog.showSave();
  if (!chosen) return;
  fs.newCommand();
  const std::string& target = chosen->fileName;
  try {
    const bool exists = fs.fileExists(target);
    if (exists) {
      const Answer answer = prompter.ask(cp1251::ru("Файл существует") + "\n\r" + target + "\n\r" +
                                             cp1251::ru("Переписать?"),
                                         title, Buttons::YesNo, Icon::Exclamation);
      if (answer != Answer::Yes) return;
    }
    // When the target is the project itself its backup, made next, holds these same bytes:
    // the text read here is what the writer would read from that backup.
    const auto input = currentProjectBytes(fs, project);
    if (exists) fs.copyFile(target, backupPath(target), true);
    std::string text;
    try {
      text = ArrayToFile(*input);
    } catch (const Failure&) {
      return;  // reported by the writer; nothing was written, so the project stays the old one
    }
    fs.writeFileAtomic(target, text);

    project.ProjFileFullName = chosen->fileName;
    project.ProjFileTitle = chosen->fileTitle;
    const std::size_t dirLength = chosen->fileName.size() >= chosen->fileTitle.size()
                                      ? chosen->fileName.size() - chosen->fileTitle.size()
                                      : 0;
    project.ProjHomeDir = chosen->fileName.substr(0, dirLength);
    remember(project, fs, target, std::move(text));
    if (const int root = tree.find("r"); root != 0) {
      tree.node(root).text = project.ProjFileFullName;
      ++tree.revision;
    }
    markSaved();
  } catch (const Failure& f) {
    reportFailure(prompter, f, title);
  }
}

}  // namespace tamrel
