// runCommand on Windows: CreateProcessW with a command line quoted as CommandLineToArgvW
// splits it, and stdout and stderr caught in temporary files.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "RunCommand.h"

namespace tamrel::test {
namespace {

// The first call measures and the second fills. The length is passed explicitly, so n counts no
// terminating null. Empty text returns early because the API rejects a length of 0.
std::wstring wideOf(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime's parser reads it back: quotes around it, backslashes
// doubled only where a quote follows them.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs the quotes, or it would vanish from the line. Without a quote in the
  // argument its backslashes are literal, so a\b goes in bare.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two read back as the backslash and the third
    // escapes the quote. Before any other character the count stays as it was.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The TRUE in the security attributes marks the handle as one a child may inherit.
HANDLE inheritable(const std::wstring& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, disposition,
                       FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

std::string slurp(const std::wstring& name) {
  std::ifstream in(name.c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CommandResult runCommand(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  // CreateProcessW below gets no environment block, so the child inherits this process's, where
  // LOCALAPPDATA must already be set.
  privateStateFolder();
  CommandResult result;
  wchar_t tempDir[MAX_PATH + 1];
  if (!::GetTempPathW(MAX_PATH + 1, tempDir)) return result;
  wchar_t outName[MAX_PATH + 1], errName[MAX_PATH + 1];
  if (!::GetTempFileNameW(tempDir, L"tro", 0, outName) || !::GetTempFileNameW(tempDir, L"tre", 0, errName))
    return result;
  // GetTempFileNameW has already created both files; CREATE_ALWAYS opens them again, emptied.
  HANDLE out = inheritable(outName, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = inheritable(errName, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);

  const std::wstring programName = wideOf(program);
  std::wstring line;
  appendQuoted(line, programName);
  for (const std::string& a : args) {
    line += L' ';
    appendQuoted(line, wideOf(a));
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const std::wstring dir = wideOf(cwd);
  DWORD startFailure = 0;
  // The command line is passed as a writable buffer because CreateProcessW may change it. Handle
  // inheritance must be on for the three standard handles to reach the child.
  if (::CreateProcessW(programName.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    // A crash code such as 0xC0000005 comes out as a negative status; signal stays 0 here.
    if (::GetExitCodeProcess(pi.hProcess, &code)) result.status = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  } else {
    // Read at once, before the CloseHandle calls can replace the error.
    startFailure = ::GetLastError();
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  result.out = slurp(outName);
  result.err = slurp(errName);
  // A program that never started keeps status -1, and the reason is added to err.
  if (startFailure) result.err += "runCommand: CreateProcessW failed with error " + std::to_string(startFailure);
  ::DeleteFileW(outName);
  ::DeleteFileW(errName);
  return result;
}

}  // namespace tamrel::test
