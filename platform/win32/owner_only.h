#pragma once
// Private files on Windows, shared by the platform and talvorn-mss:
//
//   OwnerOnly        a security descriptor that lets the current user alone in (with
//                    the system, which backs files up and scans them), not inherited
//                    from the folder: what 0600 and 0700 are on Linux
//   TemporaryBeside  a new file's name beside a target, for writing it whole before
//                    it takes the target's place

#include <windows.h>

#include <sddl.h>

#include <random>
#include <string>
#include <vector>

namespace win32 {

class OwnerOnly {
 public:
  // inherited: what a folder made with it holds gets the same entries.
  explicit OwnerOnly(bool inherited) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD needed = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> user(needed);
    wchar_t* sid = nullptr;
    if (needed && GetTokenInformation(token, TokenUser, user.data(), needed, &needed) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      const std::wstring flags = inherited ? L"OICI" : L"";
      const std::wstring sddl =
          L"D:P(A;" + flags + L";FA;;;" + sid + L")(A;" + flags + L";FA;;;SY)";
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                           &descriptor_, nullptr);
      LocalFree(sid);
    }
    CloseHandle(token);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
  }
  ~OwnerOnly() { LocalFree(descriptor_); }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  bool ok() const { return descriptor_ != nullptr; }
  // nullptr when the descriptor could not be made.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }
  PSECURITY_DESCRIPTOR descriptor() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// ".NAME.1a2b3c.tmp" in the target's folder: hidden from a plain listing, and
// never the name of a file the user keeps.
inline std::wstring TemporaryBeside(const std::wstring& target) {
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  static std::mt19937 random{std::random_device{}()};
  wchar_t tag[16];
  swprintf(tag, 16, L"%06x", static_cast<unsigned>(random() & 0xFFFFFF));
  return folder + L"." + name + L"." + tag + L".tmp";
}

}  // namespace win32
