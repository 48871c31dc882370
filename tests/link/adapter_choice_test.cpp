// Several adapters attached: which one the program uses, and what the status
// line says about the ones that could not be used. The same cases run on
// Linux and under wine.
#include "link/adapter_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "link/d2xx_testing.h"
#include "link/ftdi_comms.h"
#include "platform/platform.h"

namespace {

constexpr const char* kAdapter = "FT232R USB UART";
constexpr const char* kBusy = "Portul este folosit de alt program";
constexpr const char* kCannotOpen = "Portul interfetei nu poate fi deschis";

// One listed device, and what opening its port gives.
struct Attached {
  std::string description = kAdapter;
  std::string port{};  // empty: no COM port
  int open_result = PLAT_OK;
  bool refuse_open = false;  // the driver refuses the device itself
};

struct WalkCase {
  const char* name;
  std::vector<Attached> attached;
  const char* chosen;               // the port left open; nullptr: none
  std::vector<std::string> opened;  // the ports tried, in order
  int port_when_none;               // the answer when none is chosen
  std::string status;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const WalkCase WALK_CASES[] = {
  {"first_of_two_opens", {{.port = "COM5"}, {.port = "COM6"}}, "COM5", {"COM5"}, 0, ""},
  {"first_held_second_used",
   {{.port = "COM5", .open_result = PLAT_ERR_PORT_BUSY}, {.port = "COM6"}},
   "COM6", {"COM5", "COM6"}, 0, ""},
  {"first_refused_by_the_driver_second_used",
   {{.port = "COM5", .refuse_open = true}, {.port = "COM6"}}, "COM6", {"COM6"}, 0, ""},
  {"first_without_a_port_second_used", {{.port = ""}, {.port = "COM6"}}, "COM6", {"COM6"}, 0, ""},
  {"other_devices_are_never_opened",
   {{.description = "USB2.0-Serial", .port = "COM3"}, {.port = "COM6"}}, "COM6", {"COM6"}, 0, ""},
  {"one_held", {{.port = "COM5", .open_result = PLAT_ERR_PORT_BUSY}}, nullptr, {"COM5"}, 0, kBusy},
  {"one_that_will_not_open", {{.port = "COM5", .open_result = PLAT_ERR_OPEN_FAILED}},
   nullptr, {"COM5"}, 0, kCannotOpen},
  {"both_unusable_each_named",
   {{.port = "COM5", .open_result = PLAT_ERR_PORT_BUSY},
    {.port = "COM6", .open_result = PLAT_ERR_OPEN_FAILED}},
   nullptr, {"COM5", "COM6"}, 0,
   "COM5: Portul este folosit de alt program; COM6: Portul interfetei nu poate fi deschis"},
  {"held_one_named_beside_a_refused_one",
   {{.port = "COM5", .refuse_open = true}, {.port = "COM6", .open_result = PLAT_ERR_PORT_BUSY}},
   nullptr, {"COM6"}, 0, kBusy},
  {"refused_by_the_driver", {{.port = "COM5", .refuse_open = true}}, nullptr, {}, 0,
   "Interfata seriala neconectata"},
  {"nothing_attached", {}, nullptr, {}, -1, "Interfata seriala neconectata"},
  {"fifth_device_never_examined",
   {{.description = "a"}, {.description = "b"}, {.description = "c"},
    {.port = "COM4", .open_result = PLAT_ERR_PORT_BUSY}, {.port = "COM9"}},
   nullptr, {"COM4"}, 0, kBusy},
};
// clang-format on

class AdapterWalk : public ::testing::TestWithParam<WalkCase> {
 protected:
  void TearDown() override { SetD2xxDeviceSourceForTesting({}); }
};

TEST_P(AdapterWalk, TriesEachListedAdapterUntilOneOpens) {
  const WalkCase& c = GetParam();
  std::vector<D2xxTestDevice> devices;
  std::map<std::string, int> results;
  for (const Attached& a : c.attached) {
    devices.push_back({a.description, a.refuse_open, a.port, {}, {}});
    results[a.port] = a.open_result;
  }
  SetD2xxDeviceSourceForTesting([devices] { return devices; });
  std::vector<std::string> opened;

  const AdapterChoice choice = OpenAdapterPort([&](int port) {
    opened.push_back(ComPortDevice(port));
    return results.at(opened.back());
  });

  EXPECT_EQ(opened, c.opened);
  if (c.chosen) {
    ASSERT_GE(choice.port, 1);
    EXPECT_EQ(ComPortDevice(choice.port), c.chosen);
  } else {
    EXPECT_EQ(choice.port, c.port_when_none);
  }
  EXPECT_EQ(choice.status, c.status);
  EXPECT_EQ(D2xxOpenHandlesForTesting(), 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterWalk, ::testing::ValuesIn(WALK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The system's own words for a port pass through; an adapter without a port
// keeps its answer, so the braille-driver look still runs for it.
TEST(AdapterRule, ReasonsAndAnswersWithoutAChoice) {
  const std::string dialout = "Acces interzis: adaugati-va in grupul dialout";
  EXPECT_EQ(ChooseAdapter({{.port = 3,
                            .device = "/dev/ttyUSB0",
                            .open_result = PLAT_ERR_PORT_DENIED,
                            .problem = dialout}})
                .status,
            dialout);
  const AdapterChoice without = ChooseAdapter({{.port = -1}, {.port = 0}});
  EXPECT_EQ(without.port, -1);
  EXPECT_EQ(without.status, "");
  EXPECT_EQ(ChooseAdapter({{.port = 0}, {.port = -1}}).port, 0);
  // A port chosen after a refused one: the panel's answer is what the line shows.
  const AdapterChoice later = ChooseAdapter(
      {{.port = 3, .device = "/dev/ttyUSB0", .open_result = PLAT_ERR_PORT_BUSY, .problem = kBusy},
       {.port = 4, .device = "/dev/ttyUSB1"}});
  EXPECT_EQ(later.port, 4);
  EXPECT_EQ(later.status, "");
}

}  // namespace
