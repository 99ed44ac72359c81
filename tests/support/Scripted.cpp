#include "Scripted.h"

#include <fstream>
#include <random>
#include <sstream>

namespace tamrel::test {

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    m_path = std::filesystem::temp_directory_path() / ("tamrel-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(m_path)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Directories made read-only by a test must become writable again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::dir() const { return *cp1251::fromUtf8(m_path.string()) + "/"; }

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  auto full = m_path / cp1251::toUtf8(relative);
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << bytes;
  return dir() + relative;
}

std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(m_path / cp1251::toUtf8(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& relative) const {
  return std::filesystem::exists(m_path / cp1251::toUtf8(relative));
}

std::filesystem::path realDataDir() {
#ifdef TAMREL_SOURCE_DIR
  auto dir = std::filesystem::path(TAMREL_SOURCE_DIR).parent_path() / "shared" / "realdata";
  if (std::filesystem::exists(dir / "MANIFEST.md")) return dir;
#endif
  return {};
}

}  // namespace tamrel::test
