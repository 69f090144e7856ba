// An endless input named as the control list ends the run at the size cap
// instead of being read for ever.
#include <gtest/gtest.h>

#include "base/fatal_error.h"
#include "settings/read_ctl_list.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

TEST(ControlListCap, EndlessInputStopsAtSixteenMegabytes) {
  const fatal_error e = testing::expect_fatal([] { read_ctl_list("/dev/zero"); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "/dev/zero");
  EXPECT_EQ(e.message(), "The control list is longer than 16 MB; give a control list of at most 20 entries");
}

}  // namespace
}  // namespace icecomp
