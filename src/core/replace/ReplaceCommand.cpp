// Placeholder until the replace command lands.
#include "workspace/Workspace.h"

namespace tamrel {
void Workspace::changePath() {}
void Workspace::chooseNewPath() {}
void Workspace::newPathLostFocus() {}
void Workspace::clickCopyFile() {}
void Workspace::clickAllNames() {}
void Workspace::CopyFiles(std::string, std::string, bool) {}
}  // namespace tamrel
