// Placeholder until the writer lands.
#include "workspace/Workspace.h"

namespace tamrel {
void Workspace::save() {}
void Workspace::saveAs() {}
std::string Workspace::ArrayToFile(const std::string& inputBytes) { return inputBytes; }
}  // namespace tamrel
