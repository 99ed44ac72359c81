// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ExportListing.h"

#include <functional>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

// A word of the listing in the project's code page, where it holds it, so that the file is
// one text in one code page; in English where it cannot (Windows-1252 has no Cyrillic).
std::string listingWord(const CodePage& codePage, const char* russianUtf8, const char* english) {
  auto word = codePage.fromUtf8(russianUtf8);
  return word ? std::move(*word) : std::string(english);
}

}  // namespace

std::string exportListing(Workspace& ws, bool fullForm) {
  FileSystem& fs = ws.platform().fileSystem;
  const ProjectState& p = ws.project;
  const CodePage& cp = ws.codePage();
  std::string out;
  if (fullForm) appendLine(out, "Description\tDirectory\tFileTitle\tFileFullPath\tFileType\tFileExists");
  for (int i = 1; i <= ws.tree.count(); ++i) {
    const TreeNode& node = ws.tree.node(i);
    const NodeKind kind = nodeKindOf(node.key);
    if (kind == NodeKind::Root) {
      if (fullForm)
        appendLine(out, listingWord(cp, "Проект", "Project") + "\t" + p.ProjHomeDir + "\t" + p.ProjFileTitle + "\t" + p.ProjFileFullName);
      else
        appendLine(out, "<APR>\t" + p.ProjFileFullName);
    } else if (kind == NodeKind::Directory) {
      appendLine(out, (fullForm ? listingWord(cp, "Директория", "Directory") : std::string("<DIR>")) + "\t" + node.text);
    } else if (kind == NodeKind::File) {
      const std::string dir = node.parent ? ws.tree.node(node.parent).text : std::string();
      const std::string full = dir + node.text;
      if (!fullForm) {
        appendLine(out, full);
        continue;
      }
      const std::string type(afterFirstDotOrName(node.text));
      const bool exists = fs.findsAny(ws.lookupPath(full).path, false);
      appendLine(out, listingWord(cp, "Файл", "File") + "\t" + dir + "\t" + node.text + "\t" + full + "\t" + type + "\t" +
                          (exists ? "Yes" : "No"));
    }
  }
  return out;
}

void Workspace::exportList(int index) {
  FileSystem& fs = m_platform.fileSystem;
  FileDialog& dialog = m_platform.fileDialog;
  fs.newCommand();
  try {
    dialog.settings.setFilter("Text(*.txt)|*.txt");
    dialog.settings.fileName = "TamrelExport.txt";
    const auto chosen = dialog.showSave();
    if (!chosen) throw Failure(failure::kDialogCancel, Message(MessageId::FailDialogCancelled), "CommonDialog");
    const std::string& target = chosen->fileName;
    std::string ext = codePage().upper(afterFirstDotOrName(chosen->fileTitle));
    if (ext.empty()) ext = "TXT";
    // The extension is decided before an existing file is touched.
    if (ext != "TXT") {
      ask(Message(MessageId::ExportExtensionInDevelopment).text(ext), Buttons::Ok, Icon::None);
      return;
    }
    // Any file under that name is asked about, a hidden one too, and one that may not be
    // replaced (a device, a FIFO, a read-only file) is refused before the question.
    std::function<void()> backup;
    if (fs.entryExists(target)) {
      fs.checkReplaceable(target);
      const Answer answer = ask(Message(MessageId::OverwriteQuestion, MessageId::TitleSaveAs).text(target),
                                Buttons::YesNo, Icon::Exclamation);
      if (answer != Answer::Yes) return;
      backup = [&] { fs.makeBackup(target, backupPathOf(target, "." + ext, codePage())); };
    }
    // Written whole or not at all: the listing replaces the file only once it is complete,
    // and the backup is made only then.
    fs.writeFileAtomic(target, exportListing(*this, index != 0), backup);
  } catch (const Failure& f) {
    ask(Message(MessageId::ExportFailed).failure(f), Buttons::Ok, Icon::None);
  }
}

}  // namespace tamrel
