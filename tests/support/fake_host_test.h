#pragma once
// A test fixture with the in-memory host in place and no I/O result pending, before and after.

#include <gtest/gtest.h>

#include "host/posix_host.h"
#include "support/fake_host.h"
#include "text/io_result.h"

namespace support {

class FakeHostTest : public testing::Test {
 protected:
  void SetUp() override {
    host::UseHost(fake_);
    text::TakeIoResult();
  }
  void TearDown() override {
    text::TakeIoResult();
    host::UseHost(host::PosixHost());
  }

  FakeHost fake_;
};

}  // namespace support
