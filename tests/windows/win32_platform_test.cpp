// The Win32 platform's own contracts where Windows differs: the settings
// store's per-user mend, UTF-8 paths with diacritics at the wide calls, the
// atomic replace of a target that is open or read-only, and discovery without
// the FTDI driver's library. Real files in a temporary folder, the real
// registry of the wine prefix.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/utf8_path.h"
#include "link/d2xx.h"
#include "link/ftdi_comms.h"
#include "link/windows_ports.h"
#include "platform/platform.h"
#include "ui/folder_memory.h"

namespace {

constexpr const char* kKey = "Software\\Vemora\\TalvornTest";

std::string Folder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  char utf8[4 * MAX_PATH];
  WideCharToMultiByte(CP_UTF8, 0, temp, -1, utf8, sizeof utf8, nullptr, nullptr);
  const std::string folder = std::string(utf8) + "talvorn_win32_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  EXPECT_EQ(MakeFolder(folder + "\\sub"), PLAT_OK);
  return folder;
}

std::wstring Wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  w.resize(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size())) -
           1);
  return w;
}

std::string Read(const std::string& path) {
  std::vector<unsigned char> bytes;
  EXPECT_EQ(ReadFileBytes(path, &bytes, 1 << 20), PLAT_OK) << LastFileErrorText();
  return std::string(bytes.begin(), bytes.end());
}

int Write(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, reinterpret_cast<const unsigned char*>(text.data()),
                             text.size());
}

}  // namespace

TEST(Win32Settings, ReadsTheUsersValueFirstThenTheMachinesAndWritesTheUsers) {
  RegDeleteKeyW(HKEY_CURRENT_USER, Wide(kKey).c_str());
  HKEY machine;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(kKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &machine, nullptr),
            ERROR_SUCCESS);
  const wchar_t machineValue[] = L"C:\\Baze comune";
  RegSetValueExW(machine, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(machineValue),
                 sizeof machineValue);
  RegCloseKey(machine);

  char buffer[260] = "unchanged";
  int size = 0;
  ASSERT_EQ(RegReadString(REGKEY_HKLM, kKey, "Path", buffer, sizeof buffer, &size), PLAT_OK);
  EXPECT_STREQ(buffer, "C:\\Baze comune");  // an administrator's machine-wide value serves

  ASSERT_EQ(RegWriteString(REGKEY_HKLM, kKey, "Path", "C:\\Baze\\Ştefan"), PLAT_OK);
  ASSERT_EQ(RegReadString(REGKEY_HKLM, kKey, "Path", buffer, sizeof buffer, &size), PLAT_OK);
  EXPECT_STREQ(buffer, "C:\\Baze\\Ştefan");
  EXPECT_EQ(size, static_cast<int>(std::string("C:\\Baze\\Ştefan").size()) + 1);

  // The write went to the user's key; the machine's value is as it was.
  wchar_t stored[260];
  DWORD bytes = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(kKey).c_str(), L"Path", RRF_RT_REG_SZ, nullptr,
                         stored, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), Wide("C:\\Baze\\Ştefan"));
  bytes = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, Wide(kKey).c_str(), L"Path", RRF_RT_REG_SZ, nullptr,
                         stored, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), machineValue);

  // Too small a buffer: refused, left as it was.
  char small[4] = "abc";
  EXPECT_EQ(RegReadString(REGKEY_HKLM, kKey, "Path", small, sizeof small, &size), PLAT_ERR_FAILED);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(RegReadString(REGKEY_HKLM, kKey, "Missing", buffer, sizeof buffer, &size),
            PLAT_ERR_FAILED);
  RegDeleteKeyW(HKEY_CURRENT_USER, Wide(kKey).c_str());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, Wide(kKey).c_str());
}

TEST(Win32Files, NamesWithDiacriticsReachTheDiskWhole) {
  const std::string path = Folder() + "\\sub\\Stefanescu-Ştefan.mss";
  ASSERT_EQ(Write(path, "baza"), PLAT_OK) << LastFileErrorText();
  // The name on the disk is the wide form of the UTF-8 name, not its bytes.
  EXPECT_NE(GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
  long long size = 0;
  EXPECT_EQ(FileExists(path, &size), 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(Read(path), "baza");
  EXPECT_EQ(FileExists(Folder() + "\\sub", &size), 0);  // a folder is no file
}

// A remembered folder and a received panel's name with diacritics: the file
// dialog starts in that folder with that name, and a name already taken there
// is seen and not offered again.
TEST(Win32Paths, FolderAndFileNamedWithDiacriticsKeepTheirNames) {
  const std::string folder = Folder() + "\\Bloc Ş";
  const std::string taken = folder + "\\Stefanescu-Ştefan.mss";
  ASSERT_EQ(MakeFolder(folder), PLAT_OK);
  ASSERT_EQ(Write(taken, "baza"), PLAT_OK) << LastFileErrorText();

  EXPECT_EQ(PathFromUtf8(taken).wstring(), Wide(taken));
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(taken).filename()), "Stefanescu-Ştefan.mss");
  EXPECT_EQ(DialogStart(taken, "Scara Ţ.mss"), folder + "\\Scara Ţ.mss");
  EXPECT_EQ(DialogStart(folder, "Scara Ţ.mss"), folder + "\\Scara Ţ.mss");
  EXPECT_EQ(FreshName(folder, "Stefanescu-Ştefan.mss"), "Stefanescu-Ştefan_2.mss");
  EXPECT_EQ(FreshName(folder, "Scara Ţ.mss"), "Scara Ţ.mss");
}

TEST(Win32Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  const std::string folder = Folder();
  const std::string path = folder + "\\baza.mss";
  ASSERT_EQ(Write(path, "vechi"), PLAT_OK);
  ASSERT_EQ(Write(path, "noua si mai lunga"), PLAT_OK);
  EXPECT_EQ(Read(path), "noua si mai lunga");
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + "\\.*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(Win32Files, ReadOnlyOrHeldTargetIsRefusedWithItsReasonAndKept) {
  const std::string path = Folder() + "\\pastrata.mss";
  ASSERT_EQ(Write(path, "original"), PLAT_OK);

  SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Write(path, "alta"), PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Permisiune refuzata");
  SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Read(path), "original");

  // Another program has it open and shares neither writing nor deleting.
  const HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Write(path, "alta"), PLAT_ERR_FILE);
  EXPECT_FALSE(LastFileErrorText().empty());
  CloseHandle(held);
  EXPECT_EQ(Read(path), "original");
}

TEST(Win32Files, MissingFileAndFolderReasonsInRomanian) {
  std::vector<unsigned char> bytes{1, 2};
  EXPECT_EQ(ReadFileBytes(Folder() + "\\nu-exista.mss", &bytes, 100), PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Nu exista un astfel de fisier sau folder");
  EXPECT_EQ(bytes.size(), 2u);
  EXPECT_EQ(ReadFileBytes(Folder() + "\\sub", &bytes, 100), PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Este un folder");
  long long size = 7, stamp = 7;
  EXPECT_EQ(GetFileStamp(Folder() + "\\nu-exista.mss", &size, &stamp), PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Nu exista un astfel de fisier sau folder");
  EXPECT_EQ(GetFileStamp(Folder() + "\\sub", &size, &stamp), PLAT_ERR_FILE);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(stamp, 7);
}

// A device opened by its name has no end: it is refused at once, not read.
// A regular file is read no further than the limit.
TEST(Win32Files, ReadsOnlyFilesOnDiskAndNoFurtherThanTheLimit) {
  std::vector<unsigned char> bytes{1, 2};
  EXPECT_EQ(ReadFileBytes("NUL", &bytes, 100), PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Nu este un fisier obisnuit (este un dispozitiv sau o conducta)");
  EXPECT_EQ(bytes.size(), 2u);

  const std::string path = Folder() + "\\mare.mss";
  ASSERT_EQ(Write(path, std::string(70000, 'x') + "y"), PLAT_OK);
  ASSERT_EQ(ReadFileBytes(path, &bytes, 70001), PLAT_OK);
  EXPECT_EQ(bytes.size(), 70001u);
  EXPECT_EQ(bytes.back(), 'y');
  ASSERT_EQ(ReadFileBytes(path, &bytes, 65537), PLAT_OK);
  EXPECT_EQ(bytes.size(), 65537u);
  EXPECT_EQ(bytes.back(), 'x');
}

TEST(Win32Files, StampIsTheLastWriteInMillisecondsSince1970) {
  const std::string path = Folder() + "\\stampila.mss";
  ASSERT_EQ(Write(path, "abc"), PLAT_OK);
  FILETIME when{};  // 2021-01-01 00:00:00.250 UTC
  const unsigned long long ticks = (1609459200250ULL + 11644473600000ULL) * 10000ULL;
  when.dwLowDateTime = static_cast<DWORD>(ticks);
  when.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &when));
  CloseHandle(file);
  long long size = 0, stamp = 0;
  ASSERT_EQ(GetFileStamp(path, &size, &stamp), PLAT_OK) << LastFileErrorText();
  EXPECT_EQ(size, 3);
  EXPECT_EQ(stamp, 1609459200250LL);
}

// Whom the file's or folder's own access list lets in, protected from the
// folder's inherited entries.
static std::vector<std::wstring> Grantees(const std::string& path, bool* isProtected) {
  std::vector<std::wstring> sids;
  DWORD needed = 0;
  const std::wstring wide = Wide(path);
  GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<unsigned char> sd(needed);
  if (!needed ||
      !GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, sd.data(), needed, &needed))
    return sids;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd.data(), &control, &revision);
  *isProtected = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(sd.data(), &present, &acl, &defaulted) || !present || !acl)
    return sids;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(&allowed->SidStart, &text)) {
      sids.push_back(text);
      LocalFree(text);
    }
  }
  return sids;
}

static std::wstring CurrentUser() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  unsigned char buffer[256];
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed);
  CloseHandle(token);
  wchar_t* text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

// Everyone let in, as a shared folder's inherited entries would.
static void OpenToEveryone(const std::string& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      (L"D:(A;;FA;;;WD)(A;;FA;;;" + CurrentUser() + L")").c_str(), SDDL_REVISION_1, &sd, nullptr));
  ASSERT_TRUE(SetFileSecurityW(Wide(path).c_str(), DACL_SECURITY_INFORMATION, sd));
  LocalFree(sd);
  bool isProtected = false;
  const std::vector<std::wstring> sids = Grantees(path, &isProtected);
  ASSERT_NE(std::find(sids.begin(), sids.end(), L"S-1-1-0"), sids.end());
}

// (Wine keeps the entries but not the flag that protects them from the
// folder's, so only the entries are checked.)
TEST(Win32Files, PrivateFilesAndFoldersLetTheirUserAloneIn) {
  std::vector<std::wstring> mine{CurrentUser(), L"S-1-5-18"};  // the user, the system
  std::sort(mine.begin(), mine.end());
  const auto grantees = [](const std::string& path) {
    bool isProtected = false;
    std::vector<std::wstring> sids = Grantees(path, &isProtected);
    std::sort(sids.begin(), sids.end());
    return sids;
  };
  const std::string folder = Folder() + "\\copii";
  ASSERT_EQ(MakeFolder(folder), PLAT_OK);
  OpenToEveryone(folder);
  ASSERT_EQ(MakePrivateFolder(folder), PLAT_OK) << LastFileErrorText();
  EXPECT_EQ(grantees(folder), mine) << "a folder that is there is restricted too";

  // Over a file that everyone could read: the new file's own list wins.
  const std::string path = folder + "\\Stefanescu-Ştefan.mss";
  ASSERT_EQ(Write(path, "vechi"), PLAT_OK);
  OpenToEveryone(path);
  const std::string text = "rezidenti";
  ASSERT_EQ(WritePrivateFileAtomically(path, reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size()),
            PLAT_OK)
      << LastFileErrorText();
  EXPECT_EQ(Read(path), "rezidenti");
  EXPECT_EQ(grantees(path), mine);

  // A save: a new file is the user's alone; a file that is there keeps the
  // security its owner gave it.
  const std::string saved = Folder() + "\\bloc.mss";  // a folder the user did not restrict
  DeleteFileW(Wide(saved).c_str());                   // a new file: none from an earlier run
  ASSERT_EQ(
      WriteFileAtomically(saved, reinterpret_cast<const unsigned char*>(text.data()), text.size()),
      PLAT_OK)
      << LastFileErrorText();
  EXPECT_EQ(grantees(saved), mine);
  OpenToEveryone(saved);
  const std::vector<std::wstring> shared = grantees(saved);
  ASSERT_EQ(
      WriteFileAtomically(saved, reinterpret_cast<const unsigned char*>(text.data()), text.size()),
      PLAT_OK)
      << LastFileErrorText();
  EXPECT_EQ(grantees(saved), shared);
}

TEST(Win32Ports, AFailedOpenSaysWhyInTheSystemsWords) {
  SetComPortDevice(3, "COM250");
  EXPECT_EQ(OpenCom(3, ""), PLAT_ERR_OPEN_FAILED);
  EXPECT_FALSE(LastComErrorText().empty());
  EXPECT_EQ(CloseCom(3), PLAT_ERR_PORT_NOT_OPEN);
}

TEST(Win32Folders, BackupsUnderLocalAppDataAndDocumentsExist) {
  const std::string data = AppDataFolder();
  EXPECT_GT(data.size(), 8u);
  EXPECT_EQ(data.substr(data.size() - 8), "\\talvorn");
  const DWORD documents = GetFileAttributesW(Wide(GetDocumentsDir()).c_str());
  ASSERT_NE(documents, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(documents & FILE_ATTRIBUTE_DIRECTORY);
}

// The driver's library is not installed in the test prefix: discovery lists
// the system's serial ports, and the port that TALVORN_ADAPTER_TTY names
// comes first as the adapter, while the system has it.
TEST(Win32Discovery, WithoutTheDriversLibraryTheNamedPortIsTheAdapter) {
  ASSERT_EQ(GetModuleHandleW(L"ftd2xx.dll"), nullptr);
  _putenv_s("TALVORN_ADAPTER_TTY", "COM1");  // every wine prefix has COM1
  EXPECT_EQ(GetDevices(), 1);
  EXPECT_EQ(ComPortDevice(1), "COM1");
  _putenv_s("TALVORN_ADAPTER_TTY", "COM250");  // not there: no adapter
  EXPECT_EQ(GetDevices(), -1);
  _putenv_s("TALVORN_ADAPTER_TTY", "");
}

TEST(Win32Discovery, DeviceListRecordsAsDiscoveryReadsThem) {
  struct Case {
    SystemPort port;
    uint32_t id;
    const char* description;
    int number;
    bool adapter;  // a candidate of discovery
  };
  // clang-format off
  const Case cases[] = {
    {{{"FTDIBUS\\COMPORT&VID_0403&PID_6001"}, "USB Serial Port (COM5)", "", "COM5"}, 0x04036001, "FT232R USB UART", 5, true},
    {{{"USB\\VID_0403&PID_6001&REV_0600", "USB\\VID_0403&PID_6001"}, "USB Serial Port (COM12)", "", "COM12"}, 0x04036001, "FT232R USB UART", 12, true},
    {{{"usb\\vid_0403&pid_6015"}, "USB Serial Port (COM3)", "", "com3"}, 0x04036015, "USB Serial Port (COM3)", 3, false},
    {{{"ACPI\\PNP0501"}, "Communications Port (COM1)", "", "COM1"}, 0, "Communications Port (COM1)", 1, false},
    {{{"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002"}, "Standard Serial over Bluetooth link (COM4)", "", "COM4"}, 0, "Standard Serial over Bluetooth link (COM4)", 4, false},
    {{{"FTDIBUS\\COMPORT&VID_0403&PID_6001"}, "", "Interfata interfon", "COM7"}, 0x04036001, "Interfata interfon", 7, true},
    {{{"FTDIBUS\\COMPORT&VID_0403&PID_6001"}, "USB Serial Port (COM31)", "", "COM31"}, 0x04036001, "FT232R USB UART", 31, true},
    {{{"USB\\VID_04O3&PID_6001"}, "", "", "LPT1"}, 0, "LPT1", 0, false},
    {{{"USB\\VID_0403&PID_6001"}, "", "", "LPT2"}, 0x04036001, "FT232R USB UART", 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(UsbIdOf(c.port), c.id) << c.port.port_name;
    EXPECT_EQ(DescriptionOf(c.port), c.description) << c.port.port_name;
    EXPECT_EQ(ComNumberOf(c.port.port_name), c.number) << c.port.port_name;
    EXPECT_EQ(IsAdapterPort(c.port), c.adapter) << c.port.port_name;
  }
  EXPECT_EQ(ComNumberOf("COM256"), 0);
  EXPECT_EQ(ComNumberOf("COM0"), 0);
  EXPECT_EQ(ComNumberOf("COM1x"), 0);
}
