// Building the tree from the path table: the root, one node for every directory (all children
// of the root), and under each the files, with icons by type and missing files in sight.
#include <string>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {
std::string directoryKey(std::string_view dir) { return "d" + cp1251::upper(dir); }
}  // namespace

void Workspace::FillTree() {
  Progress& progress = m_platform.progress;
  FileSystem& fs = m_platform.fileSystem;
  const int n = static_cast<int>(paths.size());
  progress.start(n);
  tree.clear();
  tree.add("", "r", project.ProjFileFullName, static_cast<int>(Image::root));
  const std::string firstDir =
      paths[0].path.size() > static_cast<std::size_t>(kMax16) ? std::string() : DirName(paths[0].path);
  tree.add("r", directoryKey(firstDir), firstDir, static_cast<int>(Image::clsfold));
  std::string prevDirUpper = cp1251::upper(firstDir);
  std::string prevFileUpper;
  int lastAdded = tree.count();
  bool exists = false;
  int icon = 0;
  bool reportedLongPath = false;

  auto addNode = [&](std::string_view parentKey, std::string key, std::string text, int image) {
    try {
      lastAdded = tree.add(parentKey, std::move(key), std::move(text), image);
    } catch (const Failure& f) {
      if (f.number != failure::kDuplicateKey)
        m_platform.prompter.ask(f.description + " " + std::to_string(f.number), "", Buttons::Ok, Icon::None);
    }
  };

  for (int i = 0; i < n; ++i) {
    progress.set(i);
    const std::string& path = paths[static_cast<std::size_t>(i)].path;
    if (path.size() > static_cast<std::size_t>(kMax16)) {
      // Positions in such a path overflow the 16-bit counters: the entry gets no node.
      if (!reportedLongPath)
        m_platform.prompter.ask(cp1251::ru("Путь длиннее 32 767 знаков не показан в дереве:") + "\n\r" +
                                    path.substr(0, 200) + "...",
                                "", Buttons::Ok, Icon::Exclamation);
      reportedLongPath = true;
      continue;
    }
    const std::string dir = DirName(path);
    const std::string file = dir.size() == path.size() ? std::string() : path.substr(dir.size());
    const std::size_t dot = file.find('.');
    const std::string ext = dot == std::string::npos ? file : file.substr(dot + 1);
    if (ext == "avx" || file == "$HOME") continue;

    try {
      const std::string lookup = isAbsolutePath(path) ? path : project.ProjHomeDir + path;
      exists = fs.findsAny(lookup, dot == std::string::npos);
    } catch (const Failure&) {
      // The search itself failed: the entry keeps the result of the one before.
    }
    if (exists) {
      const int image = imageIndexOfKey(ext);
      icon = image ? image : static_cast<int>(Image::other);
    } else if (!ext.empty()) {
      icon = static_cast<int>(Image::nofile);
    }

    const std::string dirUpper = cp1251::upper(dir);
    const std::string fileUpper = cp1251::upper(file);
    const std::string dirKey = "d" + dirUpper;
    if (dirUpper != prevDirUpper) {
      addNode("r", dirKey, dir, static_cast<int>(Image::clsfold));
      if (!file.empty()) addNode(dirKey, "f " + std::to_string(i), file, icon);
    } else if (!file.empty() && fileUpper != prevFileUpper) {
      addNode(dirKey, "f " + std::to_string(i), file, icon);
    }
    prevDirUpper = dirUpper;
    prevFileUpper = fileUpper;
    if (!exists) tree.ensureVisible(lastAdded);
  }
  progress.finish();
  tree.selected = 1;
  nodeClick(1);
}

}  // namespace tamrel
