// Tests that need an X display: each gets an Xvfb of its own, or is skipped
// where the programs they drive are not installed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/options.h"
#include "platform/window/testing.h"
#include "xvfb.h"

// The programs a test starts keep their default registry file (and the
// desktop window's place in it) in a folder of the test's own, never in the
// user's.
class PrivateConfigFolder {
 public:
  PrivateConfigFolder() {
    if (const char* was = std::getenv("XDG_CONFIG_HOME")) was_ = was;
    char dir[] = "/tmp/lumora-config-XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    path_ = dir;
    setenv("XDG_CONFIG_HOME", dir, 1);
  }
  PrivateConfigFolder(const PrivateConfigFolder&) = delete;
  PrivateConfigFolder& operator=(const PrivateConfigFolder&) = delete;
  ~PrivateConfigFolder() {
    if (was_) setenv("XDG_CONFIG_HOME", was_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool Made() const { return !path_.empty(); }

 private:
  std::string path_;
  std::optional<std::string> was_;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xclip", "xdotool"})
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed (scripts/install-deps installs it)";
    config_ = std::make_unique<PrivateConfigFolder>();
    ASSERT_TRUE(config_->Made());
    display_ = std::make_unique<VirtualDisplay>();
    std::string why;
    ASSERT_TRUE(display_->Start(&why)) << why;
  }
  void TearDown() override {
    display_.reset();
    config_.reset();
  }

 private:
  std::unique_ptr<PrivateConfigFolder> config_;
  std::unique_ptr<VirtualDisplay> display_;
};

// The desktop backend in this process, on the test's display.
class DesktopBackendTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TestResetWindowSystem();
    PlatformUseRegistryFile("");  // the window's place stays in this process
    std::string error;
    ASSERT_TRUE(UseBackend("desktop", &error)) << error;
  }
  void TearDown() override {
    CloseBackend();
    TestResetWindowSystem();
    DesktopTest::TearDown();
  }
};
