#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/process_arguments.hpp"
#include "platform/core/detached_spawn.hpp"
#include "platform/plugins/process/process_restart.hpp"

using namespace qel;
namespace fs = std::filesystem;

TEST(ProcessRestart, ReadsTheRawArgumentsOfThisProcess) {
  auto arguments = raw_process_arguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(fs::path(arguments[0]).filename(), "qel_tests");
}

TEST(ProcessRestart, StartsTheProgramWithTheSameArgumentsUntouched) {
  std::string pattern = (fs::temp_directory_path() / "qel-restart-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  fs::path out = dir / "args";
  const std::string odd = std::string("bad\xFF") + "byte";
  ASSERT_TRUE(spawn_detached("/bin/sh", {"sh", "-c", "printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                                         out.string(), "two words", odd, ""}));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "two words|" + odd + "||");
  fs::remove_all(dir);

  auto failed = spawn_detached("/no/such/program", {"x"});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("/no/such/program"), std::string::npos);
}
