// The FTDI driver's library on Windows: loaded only from the system folder,
// its devices listed and each adapter asked for a 1 ms latency timer. The
// library here is our stand-in (vendor_library_stub.cpp), placed beside this
// program by the build; one case runs in the shared prefix, where it must not
// be loaded from there, the other in a prefix of its own whose system folder
// the case fills.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "link/adapter_choice.h"
#include "link/ftdi_comms.h"
#include "platform/platform.h"

namespace {

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return Folder(path);
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  GetSystemDirectoryW(path, MAX_PATH);
  return path;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// A library of the vendor's name beside the program or in the current folder
// is anybody's: discovery goes on with the system's device list instead.
TEST(VendorLibrary, BesideTheProgramIsNeverLoaded) {
  ASSERT_TRUE(Exists(ProgramFolder() + L"\\ftd2xx.dll"));
  ASSERT_FALSE(Exists(SystemFolder() + L"\\ftd2xx.dll"))
      << "this prefix has the stand-in installed";
  SetCurrentDirectoryW(ProgramFolder().c_str());

  EXPECT_EQ(GetDevices(), -1);  // the prefix has no FT232R
  EXPECT_EQ(GetModuleHandleW(L"ftd2xx.dll"), nullptr);
}

// Installed as the driver's setup installs it: its adapters are the ones
// listed, each asked for the shortest latency timer, and every device it
// opened closed again. The first adapter's port is held: the second is used.
TEST(VendorLibrary, FromTheSystemFolderItsAdaptersWithAShortLatency) {
  const std::wstring installed = SystemFolder() + L"\\ftd2xx.dll";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\ftd2xx.dll").c_str(), installed.c_str(), FALSE));

  EXPECT_EQ(GetDevices(), 21);
  EXPECT_EQ(ComPortDevice(21), "COM21");
  const HMODULE stub = GetModuleHandleW(L"ftd2xx.dll");
  ASSERT_NE(stub, nullptr);
  wchar_t loaded[MAX_PATH];
  GetModuleFileNameW(stub, loaded, MAX_PATH);
  EXPECT_EQ(lstrcmpiW(Folder(loaded).c_str(), SystemFolder().c_str()), 0);
  const auto latency = reinterpret_cast<int (*)(int)>(
      reinterpret_cast<void*>(GetProcAddress(stub, "StubLatencyAsked")));
  const auto open =
      reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(stub, "StubOpenDevices")));
  ASSERT_TRUE(latency && open);
  EXPECT_EQ(latency(1), 1);
  EXPECT_EQ(latency(0), 0);  // not an adapter: never opened
  EXPECT_EQ(open(), 0);

  const AdapterChoice choice =
      OpenAdapterPort([](int port) { return port == 21 ? PLAT_ERR_PORT_BUSY : PLAT_OK; });
  EXPECT_EQ(choice.port, 22);
  EXPECT_EQ(latency(2), 1);
  EXPECT_EQ(open(), 0);
}
