/*
 * Reads the text that pairs a drive letter with a network share, and rewrites paths from one
 * spelling to the other. parseShare brings both halves to one form, an upper-case drive and a
 * share with forward slashes, each closed by a slash. otherSpelling relies on that form: it cuts
 * one prefix off by its length and puts the other in its place, and the first share in the list
 * that fits decides.
 */
#include "replace/Shares.h"

#include "text/PathText.h"

namespace tamrel {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix, const CodePage& codePage) {
  return text.size() >= prefix.size() && codePage.upper(text.substr(0, prefix.size())) == codePage.upper(prefix);
}

}  // namespace

std::optional<Share> parseShare(std::string_view text) {
  if (text.size() < 4 || text[1] != ':' || text[2] != '=') return std::nullopt;
  const char letter = text[0];
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return std::nullopt;
  std::string unc = slashes(text.substr(3));
  if (unc.size() < 5 || unc[0] != '/' || unc[1] != '/' || unc[2] == '/') return std::nullopt;
  if (unc.back() != '/') unc += '/';
  // A server and a share name, nothing empty between the slashes.
  const std::size_t server = unc.find('/', 2);
  // For Z:=//srv the closed text is "//srv/": the slash at 5 is also the last character, so no
  // share name follows and the text is refused.
  if (server == std::string::npos || server + 1 >= unc.size() - 1 || unc.find("//", 2) != std::string::npos)
    return std::nullopt;
  return Share{std::string(1, static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter)) + ":/", unc};
}

std::optional<std::string> otherSpelling(std::string_view path, const std::vector<Share>& shares,
                                         const CodePage& codePage) {
  const std::string p = slashes(path);
  for (const Share& s : shares) {
    // With Z:/ and //srv/gis/, the path z:\a.shp becomes //srv/gis/a.shp.
    if (startsWithIgnoringCase(p, s.drive, codePage)) return s.unc + p.substr(s.drive.size());
    if (startsWithIgnoringCase(p, s.unc, codePage)) return s.drive + p.substr(s.unc.size());
    // The share itself without its closing slash.
    if (p.size() + 1 == s.unc.size() && startsWithIgnoringCase(s.unc, p, codePage)) return s.drive;
  }
  return std::nullopt;
}

}  // namespace tamrel
