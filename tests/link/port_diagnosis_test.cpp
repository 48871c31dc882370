// Why the adapter's port cannot be used: the status text for each cause, from
// the facts that the system shows.
#include "link/port_diagnosis.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct TextCase {
  const char* name;
  PortFacts facts;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class StatusText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatusText, NamesTheCauseAndItsFix) {
  EXPECT_EQ(PortProblemText(GetParam().facts), GetParam().text);
}

constexpr int kDenied = PLAT_ERR_PORT_DENIED;
constexpr int kBusy = PLAT_ERR_PORT_BUSY;

INSTANTIATE_TEST_SUITE_P(
    Causes, StatusText,
    ::testing::Values(TextCase{"opened", {.open_result = PLAT_OK}, ""},
                      TextCase{"vanished_device", {.open_result = PLAT_ERR_OPEN_FAILED}, ""},
                      TextCase{"denied_user_not_in_dialout",
                               {.open_result = kDenied, .group = "dialout", .group_may_use = true},
                               "Acces interzis: adaugati-va in grupul dialout"},
                      TextCase{"denied_user_not_in_the_nodes_own_group",
                               {.open_result = kDenied, .group = "uucp", .group_may_use = true},
                               "Acces interzis: adaugati-va in grupul uucp"},
                      TextCase{"denied_group_added_after_login",
                               {.open_result = kDenied,
                                .group = "dialout",
                                .group_may_use = true,
                                .user_in_group = true},
                               "Acces interzis: iesiti si reintrati in sesiune"},
                      TextCase{"denied_although_the_session_has_the_group",
                               {.open_result = kDenied,
                                .group = "dialout",
                                .group_may_use = true,
                                .user_in_group = true,
                                .session_has_group = true},
                               "Acces interzis la portul interfetei"},
                      TextCase{"denied_group_may_not_use_the_node",
                               {.open_result = kDenied, .group = "root", .group_may_use = false},
                               "Acces interzis la portul interfetei"},
                      TextCase{"denied_node_gone_before_it_was_looked_at",
                               {.open_result = kDenied},
                               "Acces interzis la portul interfetei"},
                      TextCase{"busy_holder_named",
                               {.open_result = kBusy, .holder = "minicom"},
                               "Portul este folosit de minicom"},
                      TextCase{"busy_holder_named_with_its_process",
                               {.open_result = kBusy, .holder = "talvorn", .holder_pid = 4242},
                               "Portul este folosit de talvorn (procesul 4242)"},
                      TextCase{"busy_holder_hidden",
                               {.open_result = kBusy},
                               "Portul este folosit de alt program"},
                      TextCase{"busy_held_by_brltty",
                               {.open_result = kBusy, .holder = "brltty"},
                               "Interfata ocupata de brltty (afisaj braille)"},
                      TextCase{"busy_holder_hidden_while_brltty_runs",
                               {.open_result = kBusy, .brltty_running = true},
                               "Interfata ocupata de brltty (afisaj braille)"},
                      TextCase{"busy_other_holder_while_brltty_runs",
                               {.open_result = kBusy, .brltty_running = true, .holder = "minicom"},
                               "Portul este folosit de minicom"},
                      TextCase{"adapter_claimed_and_tty_gone_with_brltty",
                               {.adapter_without_tty = true, .brltty_running = true},
                               "Interfata ocupata de brltty (afisaj braille)"},
                      TextCase{"adapter_without_tty_no_brltty", {.adapter_without_tty = true}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
