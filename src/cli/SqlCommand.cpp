// Placeholder until the SQL listing lands.
#include "CliPlatform.h"

namespace tamrel::cli {
int runSql(const std::vector<std::string>&) { printError("tamrel-cli sql: not built yet"); return 2; }
}  // namespace tamrel::cli
