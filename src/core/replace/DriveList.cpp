// SPDX-License-Identifier: GPL-3.0-or-later
#include "replace/DriveList.h"

#include "text/PathRules.h"
#include "text/PathText.h"

namespace tamrel {

// Keeps a selected volume and a directory path in step for a drive list. The volumes are read
// once, at construction, so an index stays valid but a volume mounted later is not seen. A path
// leads to its volume through the longest root that holds it; picking a volume leads to its root,
// once that directory is found to exist.
std::string driveText(const Volume& volume) {
  std::string root = volume.root;
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  const std::size_t sep = root.find_last_of("/\\");
  const std::string_view last = sep == std::string::npos ? std::string_view(root) : std::string_view(root).substr(sep + 1);
  if (volume.label.empty() || volume.label == last || volume.label == root) return root;
  return root + " (" + volume.label + ")";
}


DriveList::DriveList(FileSystem& fileSystem, Prompter& prompter)
    : m_fileSystem(fileSystem), m_prompter(prompter), m_drives(fileSystem.volumes()) {
  setPath(m_fileSystem.currentDir());
  // Still -1 here means that no volume holds the current directory; with no volumes at all the
  // path stays there.
  if (m_current < 0 && !m_drives.empty()) {
    m_current = 0;
    m_path = m_drives[0].root;
  }
}

int volumeIndexOf(const std::vector<Volume>& volumes, std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  int best = -1;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const std::string root = slashes(withoutClosingSeparators(volumes[i].root));
    bool under;
    // The general test would want a separator at p[1] and so refuse "/home".
    if (root == "/") {
      under = !p.empty() && p[0] == '/';
    } else {
      // The root must end at a name boundary: "/media/usb" holds "/media/usb/a" but not
      // "/media/usb2".
      under = p.size() >= root.size() && p.compare(0, root.size(), root) == 0 &&
              (p.size() == root.size() || p[root.size()] == '/');
    }
    // Of equally long roots the first listed stays.
    if (under && (best < 0 || root.size() > bestLength)) {
      best = static_cast<int>(i);
      bestLength = root.size();
    }
  }
  return best;
}

int DriveList::driveOf(const std::string& path) const { return volumeIndexOf(m_drives, path); }

void DriveList::setPath(const std::string& dir) {
  m_path = withoutClosingSeparators(dir);
  int d = driveOf(m_path);
  // A path that no volume holds leaves the selection as it was.
  if (d >= 0) m_current = d;
}

bool DriveList::change(int index) {
  if (index < 0 || index >= static_cast<int>(m_drives.size())) return false;
  const std::string remembered = m_path;
  const Volume& drive = m_drives[index];
  bool available = false;
  try {
    available = m_fileSystem.directoryExists(drive.root);
  } catch (const std::exception&) {
    // A failed check counts as an absent directory and leads to the same message.
    available = false;
  }
  if (available) {
    m_current = index;
    m_path = withoutClosingSeparators(drive.root);
    return true;
  }
  m_prompter.ask(Message(MessageId::DriveUnavailable).text(drive.label), Buttons::Ok, Icon::Exclamation);
  // Back to the drive of the remembered path; that drive held the list a moment ago, so the
  // list simply stays where it was.
  int back = driveOf(remembered);
  if (back >= 0) m_current = back;
  m_path = remembered;
  return false;
}

}  // namespace tamrel
