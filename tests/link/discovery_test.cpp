// Adapter discovery: which listed device is the adapter, what GetDevices and
// the device operations return, and the Linux listing with a simulated adapter.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/d2xx.h"
#include "link/d2xx_testing.h"
#include "link/ftdi_comms.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

// Each device's port path carries its list index, so the Matching test can check ComPortDevice
// against the device that should have been chosen.
std::string TtyOf(int index) { return "/dev/ttyTEST" + std::to_string(index); }

// Builds the test devices in the given order: none refuses to open, each has its own tty, and the
// last two members are left empty.
std::vector<D2xxTestDevice> Devices(const std::vector<std::string>& descriptions) {
  std::vector<D2xxTestDevice> list;
  for (size_t i = 0; i < descriptions.size(); ++i)
    list.push_back({descriptions[i], false, TtyOf((int)i), {}, {}});
  return list;
}

class Discovery : public ::testing::Test, protected ScriptedDialogs {
 protected:
  // The ftdi state starts as (-1, 0). DeviceNumber() then reads -1 and PortVal() reads 0, which is
  // what the tests expect when discovery stores nothing.
  void SetUp() override {
    ResetPlatformForTesting();
    Install();
    SetFtdiCommsForTesting(-1, 0);
  }
  void TearDown() override {
    // CloseDevice returns -1 when nothing is open, and that is ignored here. Clearing the device
    // source and the responder keeps one test's devices and dialogs out of the next.
    CloseDevice();
    SetD2xxDeviceSourceForTesting({});
    SetDialogResponder({});
  }
  void Attach(std::vector<D2xxTestDevice> devices) {
    // The lambda captures the list by value, so every later listing returns the same devices even
    // after the caller's vector is gone.
    SetD2xxDeviceSourceForTesting([devices] { return devices; });
  }
};

struct MatchCase {
  const char* name;
  std::vector<std::string> descriptions;
  int adapter;  // index of the device that must be chosen, -1 for none
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// The adapter name followed by 200 'x'. The "longer_than_the_buffer" case still expects it to be
// chosen.
const std::string LONG_ADAPTER = "FT232R USB UART" + std::string(200, 'x');

// These cases pin the rule: a description matches when it begins with "FT232R USB UART", ignoring
// case. Only the first four listed devices are looked at. In "many_long_descriptions", the four
// substrings each lose leading characters, so none begins with the name, and the two real names
// sit at positions five and six.
const MatchCase MATCH_CASES[] = {
    {"equal", {"FT232R USB UART"}, 0},
    {"lower_case", {"ft232r usb uart"}, 0},
    {"mixed_case", {"Ft232R uSB Uart"}, 0},
    {"longer", {"FT232R USB UART A"}, 0},
    {"longer_than_the_buffer", {LONG_ADAPTER}, 0},
    {"something_in_front", {" FT232R USB UART"}, -1},
    {"text_in_front", {"USB <-> FT232R USB UART"}, -1},
    {"last_character_missing", {"FT232R USB UAR"}, -1},
    {"inner_character_missing", {"FT232 USB UART"}, -1},
    {"empty_description", {""}, -1},
    {"nothing_attached", {}, -1},
    {"other_devices_only", {"USB2.0-Serial", "CP2102 USB to UART Bridge Controller"}, -1},
    {"first_of_two_adapters", {"USB2.0-Serial", "FT232R USB UART", "ft232r usb uart"}, 1},
    {"fourth_device", {"a", "b", "c", "FT232R USB UART"}, 3},
    {"fifth_device_never_examined", {"a", "b", "c", "d", "FT232R USB UART"}, -1},
    {"many_long_descriptions",
     {LONG_ADAPTER.substr(1), LONG_ADAPTER.substr(2), LONG_ADAPTER.substr(3),
      LONG_ADAPTER.substr(4), LONG_ADAPTER, LONG_ADAPTER},
     -1},
};

class Matching : public Discovery, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(Matching, ChoosesTheFirstAdapterAmongTheFirstFour) {
  const MatchCase& c = GetParam();
  Attach(Devices(c.descriptions));

  int port = GetDevices();

  if (c.adapter < 0) {
    EXPECT_EQ(port, -1);
    EXPECT_EQ(DeviceNumber(), -1);  // untouched without a match
  } else {
    // First listing: the devices are numbered in list order from 1.
    EXPECT_EQ(port, c.adapter + 1);
    EXPECT_EQ(DeviceNumber(), port);
    EXPECT_EQ(ComPortDevice(port), TtyOf(c.adapter));
  }
  // Discovery alone leaves no device open, holds no driver handle and raises no dialog, whatever
  // the case.
  EXPECT_EQ(DeviceOpen(), 0);
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);
  EXPECT_TRUE(asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Matching, ::testing::ValuesIn(MATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// When the first matching adapter refuses to open, GetDevices returns and stores 0. This is
// distinct from -1, which means no adapter was found.
TEST_F(Discovery, AdapterRefusedByOpenGivesZero) {
  std::vector<D2xxTestDevice> list = Devices({"FT232R USB UART", "FT232R USB UART"});
  list[0].refuse_open = true;  // the second adapter is not looked at
  Attach(list);

  EXPECT_EQ(GetDevices(), 0);
  EXPECT_EQ(DeviceNumber(), 0);
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);
  EXPECT_TRUE(asked.empty());
}

TEST_F(Discovery, AdapterWithoutComPortGivesMinusOne) {
  std::vector<D2xxTestDevice> list = Devices({"FT232R USB UART"});
  list[0].tty.clear();
  Attach(list);
  // A starting device number of 7 makes the stored -1 observable, because 7 would otherwise
  // remain.
  SetFtdiCommsForTesting(7, 0);

  EXPECT_EQ(GetDevices(), -1);
  EXPECT_EQ(DeviceNumber(), -1);  // the match's result is stored, unlike no match
  EXPECT_EQ(AflaPortul(0), -1);
  EXPECT_EQ(AflaPortul(5), 0);  // no device at that position
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);
}

// A device path keeps its port number when other devices come and go, so the
// open port never changes device under the program.
TEST_F(Discovery, PortNumberStaysWithItsDevice) {
  D2xxTestDevice adapter{"FT232R USB UART", false, "/dev/ttyUSB1", {}, {}};
  D2xxTestDevice other{"USB2.0-Serial", false, "/dev/ttyUSB0", {}, {}};
  std::vector<D2xxTestDevice> attached = {adapter};
  // The source captures `attached` by reference, so each reassignment below changes what the next
  // GetDevices lists.
  SetD2xxDeviceSourceForTesting([&attached] { return attached; });

  int first = GetDevices();
  ASSERT_GE(first, 1);
  attached = {other, adapter};
  // The adapter is now second in the list, yet it keeps the number it was given when it was first.
  EXPECT_EQ(GetDevices(), first);
  attached = {other};
  EXPECT_EQ(GetDevices(), -1);
  attached = {adapter};
  EXPECT_EQ(GetDevices(), first);
  EXPECT_EQ(ComPortDevice(first), "/dev/ttyUSB1");
}

TEST_F(Discovery, OpenDeviceFailureShowsTheMessage) {
  std::vector<D2xxTestDevice> list = Devices({"a", "b", "FT232R USB UART"});
  list[2].refuse_open = true;
  Attach(list);

  // Index 2 is the refusing adapter. The dialog text still says device 0, as the last check shows.
  int status = OpenDevice(2);

  EXPECT_NE(status, D2XX_OK);
  EXPECT_EQ(status, D2XX_DEVICE_NOT_OPENED);
  EXPECT_EQ(DeviceOpen(), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::Message);
  EXPECT_EQ(asked[0].title, "Error opening USB Device");
  EXPECT_EQ(asked[0].text, "Could not open device 0");  // names device 0 whatever the index
}

TEST_F(Discovery, OpenAndCloseByIndex) {
  Attach(Devices({"a", "FT232R USB UART"}));

  // With nothing open, CloseDevice gives -1. Once a device has been closed, it gives -1 again.
  EXPECT_EQ(CloseDevice(), -1);
  EXPECT_EQ(OpenDevice(1), D2XX_OK);
  EXPECT_EQ(DeviceOpen(), 1);
  EXPECT_EQ(OpenDevice(0), D2XX_OK);  // closes the first one before
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 1);
  EXPECT_EQ(GetDeviceInfo(), D2XX_OK);
  EXPECT_EQ(IO_Setup(), 0);  // whatever the driver answers
  EXPECT_EQ(CloseDevice(), D2XX_OK);
  EXPECT_EQ(DeviceOpen(), 0);
  EXPECT_EQ(CloseDevice(), -1);
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);
  EXPECT_TRUE(asked.empty());
}

TEST_F(Discovery, DeviceOperationsWithoutAnOpenDevice) {
  int calls = 0;
  std::vector<D2xxTestDevice> list = Devices({"FT232R USB UART"});
  // The handlers count calls. With no device open, `calls` must stay 0, which shows that no
  // operation reaches the driver.
  list[0].set_bit_mode = [&](uint8_t, uint8_t) { return ++calls, D2XX_OK; };
  list[0].get_bit_mode = [&](uint8_t* pins) { return ++calls, *pins = 0xFF, D2XX_OK; };
  Attach(list);
  SetFtdiCommsForTesting(-1, 0x12);

  EXPECT_EQ(GetDeviceInfo(), -1);
  EXPECT_EQ(IO_Setup(), -1);
  EXPECT_EQ(SetBitMode(0xFF, 1), -1);
  EXPECT_EQ(GetBitMode(), -1);
  EXPECT_EQ(SetBit(0, 1), -1);
  EXPECT_EQ(GetBit(0), -1);
  EXPECT_EQ(calls, 0);
  // PortVal keeps the seeded 0x12, because every operation failed before it could read pins.
  EXPECT_EQ(PortVal(), 0x12);
}

// A device whose pins read 0xA5 and that records what SetBitMode sends.
class BitMode : public Discovery {
 protected:
  void SetUp() override {
    Discovery::SetUp();
    std::vector<D2xxTestDevice> list = Devices({"FT232R USB UART"});
    // Both handlers capture `this`. A test can therefore change `pins` or the statuses after
    // SetUp, and the next driver call uses the new values.
    list[0].set_bit_mode = [this](uint8_t mask, uint8_t mode) {
      sent.push_back({mask, mode});
      return set_status;
    };
    list[0].get_bit_mode = [this](uint8_t* p) {
      *p = pins;
      return get_status;
    };
    Attach(list);
    // Every BitMode test starts with the device already open.
    ASSERT_EQ(OpenDevice(0), D2XX_OK);
  }
  struct Sent {
    int mask, mode;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  uint8_t pins = 0xA5;  // 1010 0101
  D2xxStatus set_status = D2XX_OK, get_status = D2XX_OK;
};

TEST_F(BitMode, GetBitReadsThePins) {
  EXPECT_EQ(GetBitMode(), 0xA5);
  // Bit 0 is the least significant, so this array reads 1010 0101 from right to left.
  const int expected[8] = {1, 0, 1, 0, 0, 1, 0, 1};
  for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(GetBit(bit), expected[bit]) << "bit " << bit;
  EXPECT_EQ(PortVal(), 0xA5);
  EXPECT_EQ(GetBit(-1), -1);
  EXPECT_EQ(GetBit(8), -1);
}

TEST_F(BitMode, SetBitStartsFromTheComplementOfTheLastPinsRead) {
  ASSERT_EQ(GetBit(0), 1);  // port_val 0xA5, complement 0x5A = 0101 1010
  pins = 0x00;              // later pin changes are not read by SetBit

  EXPECT_EQ(SetBit(0, 1), 0);  // 0x5A | 0x01
  EXPECT_EQ(SetBit(1, 0), 0);  // 0x5A & ~0x02
  EXPECT_EQ(SetBit(7, 1), 0);  // 0x5A | 0x80
  EXPECT_EQ(SetBit(6, 1), 0);  // already set in the complement
  // Each SetBit starts again from 0x5A and does not accumulate earlier calls. The second send is
  // 0x58, not 0x5B & ~0x02 = 0x59. Mode is 1 every time.
  EXPECT_EQ((std::vector<Sent>{{0x5B, 1}, {0x58, 1}, {0xDA, 1}, {0x5A, 1}}), sent);
  EXPECT_EQ(PortVal(), 0xA5);
}

TEST_F(BitMode, SetBitRefusesBadArgumentsWithoutCallingTheDriver) {
  EXPECT_EQ(SetBit(8, 1), -1);
  EXPECT_EQ(SetBit(-1, 0), -1);
  EXPECT_EQ(SetBit(0, 2), -1);
  EXPECT_EQ(SetBit(0, -1), -1);
  EXPECT_TRUE(sent.empty());
}

TEST_F(BitMode, SetBitModePassesLowBytesAndTheDriverStatus) {
  set_status = D2XX_IO_ERROR;
  // Only the low bytes reach the driver: 0x1F0 becomes 0xF0, and 0x302 becomes 0x02. The driver's
  // error status is returned unchanged.
  EXPECT_EQ(SetBitMode(0x1F0, 0x302), D2XX_IO_ERROR);
  EXPECT_EQ((std::vector<Sent>{{0xF0, 0x02}}), sent);
  EXPECT_EQ(SetBit(0, 1), 0);  // the status of SetBitMode is not SetBit's result
}

TEST_F(BitMode, UnreadablePinsLeavePortValAlone) {
  ASSERT_EQ(GetBit(0), 1);
  get_status = D2XX_IO_ERROR;
  // A failed read gives -1 from both calls, and the 0xA5 read earlier stays in PortVal.
  EXPECT_EQ(GetBitMode(), -1);
  EXPECT_EQ(GetBit(0), -1);
  EXPECT_EQ(PortVal(), 0xA5);
}

// The system's listing, with TALVORN_ADAPTER_TTY naming a link in a temporary
// folder, as the panel simulator makes one.
class SimulatedAdapter : public Discovery {
 protected:
  void SetUp() override {
    Discovery::SetUp();
    ASSERT_TRUE(folder.ok());
    target = folder.filePath("pty");
    link = folder.filePath("adapter");
    // The target is a one-byte regular file, and `link` points to it. The variable's previous
    // value is saved so that TearDown can restore it. The cleared device source lets the system's
    // own listing run.
    std::ofstream(target).put('\0');
    std::filesystem::create_symlink(target, link);
    const char* old = std::getenv("TALVORN_ADAPTER_TTY");
    if (old) saved = old, had_saved = true;
    setenv("TALVORN_ADAPTER_TTY", link.c_str(), 1);
    SetD2xxDeviceSourceForTesting({});
  }
  void TearDown() override {
    if (had_saved)
      setenv("TALVORN_ADAPTER_TTY", saved.c_str(), 1);
    else
      unsetenv("TALVORN_ADAPTER_TTY");
    Discovery::TearDown();
  }
  // The number of devices listed, and the first description.
  static int List(std::string* first) {
    // There are four description buffers and a null entry ending the list. `count` starts at -1,
    // so a call that never sets it fails the callers' checks.
    char b[4][D2XX_TEXT_SIZE] = {};
    char* list[5] = {b[0], b[1], b[2], b[3], nullptr};
    int count = -1;
    EXPECT_EQ(FT_ListDevices(list, &count, D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION), D2XX_OK);
    *first = b[0];
    return count;
  }
  TempFolder folder;
  std::string target, link, saved;
  bool had_saved = false;
};

TEST_F(SimulatedAdapter, ListedFirstWhileItsPathExists) {
  std::string first;
  int count = List(&first);
  ASSERT_GE(count, 1);
  EXPECT_EQ(first, "FT232R USB UART");

  int port = GetDevices();
  ASSERT_GE(port, 1);
  EXPECT_EQ(ComPortDevice(port), link);
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);

  std::filesystem::remove(link);
  // Removing the link drops exactly one device from the listing.
  EXPECT_EQ(List(&first), count - 1);
  int after = GetDevices();
  // Once unplugged, GetDevices may return no port, or return another device's port, but never the
  // link.
  EXPECT_TRUE(after < 1 || ComPortDevice(after) != link) << after;

  std::filesystem::create_symlink(target, link);  // plugged in again: same port
  // A re-created link gets back the port number it had before.
  EXPECT_EQ(GetDevices(), port);
}

TEST_F(SimulatedAdapter, DanglingLinkCountsAsUnplugged) {
  std::string first;
  int count = List(&first);
  // The link still exists but points nowhere, and the listing leaves it out just as if it were
  // removed.
  std::filesystem::remove(target);
  EXPECT_EQ(List(&first), count - 1);
}

// Discovery looks the port up without opening, reading or changing it.
TEST_F(SimulatedAdapter, DiscoveryNeverOpensThePort) {
  // The watch is non-blocking, so the final read fails at once when no event was queued on the
  // target file.
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, target.c_str(), IN_ALL_EVENTS), 0);

  EXPECT_GE(GetDevices(), 1);
  EXPECT_EQ(OpenDevice(0), D2XX_OK);
  EXPECT_EQ(GetDeviceInfo(), D2XX_OK);
  // The simulated adapter accepts open, info and close, but not bit mode, so GetBit has no pins to
  // read.
  EXPECT_NE(SetBitMode(0xFF, 1), D2XX_OK);  // a simulated adapter has no bit mode
  EXPECT_EQ(GetBit(0), -1);
  EXPECT_EQ(CloseDevice(), D2XX_OK);

  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the port file saw an event";
  close(watch);
}

}  // namespace
