// Placeholder until the writer's commands land.
#include "CliPlatform.h"

namespace tamrel::cli {
int runRewrite(const std::vector<std::string>&) { printError("tamrel-cli rewrite: not built yet"); return 2; }
int runReplace(const std::vector<std::string>&) { printError("tamrel-cli replace: not built yet"); return 2; }
int runSqlReplace(const std::vector<std::string>&) { printError("tamrel-cli sql-replace: not built yet"); return 2; }
}  // namespace tamrel::cli
