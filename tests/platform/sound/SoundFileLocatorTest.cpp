// Finding sound files by name. Real: the file system (files in temporary folders and beside this
// test program), /proc/self/exe and the process's working folder. Nothing is faked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound/SoundFileLocator.h"
#include "support/ScratchFolder.h"

namespace velmora::sound {
namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders, then writes one byte through a temporary stream, which is
// closed at the end of the statement, so the file exists before the lookup runs.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// /proc/self/exe links to the running test program, so its parent is the folder the test expects
// forThisProcess() to treat as beside the program.
fs::path programFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// DirectoryBesideProgramFileInWorking puts a file with the name in the working folder and a folder
// with the same name beside the program.
enum class Where { Nowhere, Program, Working, Both, DirectoryBesideProgramFileInWorking };
enum class Found { None, BesideProgram, InWorking };

struct OrderCase {
  const char* label;
  Where where;
  Found expected;
};

// Each test makes a fresh scratch folder the process's working folder and restores the previous
// one afterwards, so the working-folder lookup sees only this test's files.
class ResolutionOrder : public ::testing::TestWithParam<OrderCase> {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(working_);
    // The process id keeps runs of this program that share its folder from seeing each other's
    // files there.
    name_ = "velmora-locator-" + std::to_string(getpid()) + ".wav";
  }
  void TearDown() override {
    fs::current_path(previous_);
    // The working folder is restored before scratch_ is destroyed. Files and folders beside the
    // program are not inside the scratch folder, so they are removed here, and remove_all also
    // covers the folder case.
    fs::remove_all(programFolder() / name_);
  }
  testing::ScratchFolder scratch_;
  // Declared after scratch_, so scratch_ is built first and its path is ready when working_ is
  // initialised.
  const fs::path working_ = scratch_.path();
  fs::path previous_;
  std::string name_;
};

// The real process: the test program's own folder is "beside the executable".
TEST_P(ResolutionOrder, BareNameIsLookedUpBesideTheProgramThenInTheWorkingFolder) {
  const OrderCase& c = GetParam();
  if (c.where == Where::Program || c.where == Where::Both) touch(programFolder() / name_);
  if (c.where == Where::Working || c.where == Where::Both || c.where == Where::DirectoryBesideProgramFileInWorking)
    touch(working_ / name_);
  // With a folder of that name beside the program, the locator must pass over it and still find
  // the file in the working folder.
  if (c.where == Where::DirectoryBesideProgramFileInWorking) fs::create_directory(programFolder() / name_);

  const fs::path found = SoundFileLocator::forThisProcess().find(name_);

  switch (c.expected) {
    case Found::None:
      EXPECT_TRUE(found.empty()) << found;
      break;
    case Found::BesideProgram:
      EXPECT_EQ(found, programFolder() / name_);
      break;
    case Found::InWorking:
      // equivalent compares the files rather than their spelling, since found may name the working
      // folder by another path than working_.
      EXPECT_TRUE(fs::equivalent(found, working_ / name_)) << found;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolutionOrder,
    ::testing::Values(OrderCase{"OnlyBesideProgram", Where::Program, Found::BesideProgram},
                      OrderCase{"OnlyInWorkingFolder", Where::Working, Found::InWorking},
                      OrderCase{"InBothProgramWins", Where::Both, Found::BesideProgram},
                      OrderCase{"Nowhere", Where::Nowhere, Found::None},
                      OrderCase{"FolderOfThatNameBesideProgramIsNoFile", Where::DirectoryBesideProgramFileInWorking,
                                Found::InWorking}),
    [](const auto& info) { return std::string(info.param.label); });

// Names with a folder are taken as they are: relative to the working folder, never beside the
// program.
TEST(SoundFileLocator, NameWithAFolderIsUsedAsItIs) {
  const testing::ScratchFolder scratch;
  const fs::path root = scratch.path();
  const fs::path program = root / "program", working = root / "working";
  touch(program / "only-beside-program" / "a.wav");
  touch(working / "sub" / "b.wav");
  touch(root / "absolute.wav");
  // Explicit program and working folders keep this test clear of the real process's folders.
  const SoundFileLocator locator(program, working);

  struct Case {
    std::string name;
    fs::path expected;
  };
  // "only-beside-program/a.wav" exists under program, yet expects nothing, because names with a
  // folder are never looked up there. The absolute and missing paths show that the folder part is
  // used unchanged.
  const Case cases[] = {
      {"sub/b.wav", working / "sub" / "b.wav"},
      {"only-beside-program/a.wav", {}},
      {(root / "absolute.wav").string(), root / "absolute.wav"},
      {(root / "missing.wav").string(), {}},
      {"sub", {}},  // a folder is not a sound
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(locator.find(c.name), c.expected) << "name \"" << c.name << "\"";
}

// An installed program lives in PREFIX/bin and its sounds in PREFIX/share/velmora. Bare names are
// looked up beside the program, then there, then in the working folder.
TEST(SoundFileLocator, InstalledLayoutFindsTheSoundsInTheDataFolder) {
  const testing::ScratchFolder scratch;
  const fs::path root = scratch.path();
  const fs::path bin = root / "prefix" / "bin", data = root / "prefix" / "share" / "velmora";
  const fs::path working = root / "working";
  touch(data / "only-in-data.wav");
  touch(data / "in-bin-and-data.wav");
  touch(bin / "in-bin-and-data.wav");
  touch(data / "in-data-and-working.wav");
  touch(working / "in-data-and-working.wav");
  touch(working / "only-in-working.wav");
  // A share/velmora one level too high, under root rather than under prefix, must not be found:
  // the data folder is taken from bin's parent only.
  touch(root / "share" / "velmora" / "above-prefix.wav");
  // A folder named like a sound in the data folder is no match.
  fs::create_directories(data / "a-folder.wav");
  const SoundFileLocator locator(bin, working);

  struct Case {
    std::string name;
    fs::path expected;
  };
  // Order traced: "in-bin-and-data.wav" resolves to bin, ahead of data. "in-data-and-working.wav"
  // resolves to data, ahead of working.
  const Case cases[] = {
      {"only-in-data.wav", data / "only-in-data.wav"},
      {"in-bin-and-data.wav", bin / "in-bin-and-data.wav"},
      {"in-data-and-working.wav", data / "in-data-and-working.wav"},
      {"only-in-working.wav", working / "only-in-working.wav"},
      {"above-prefix.wav", {}},
      {"a-folder.wav", {}},
      {"missing.wav", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(locator.find(c.name), c.expected) << "name \"" << c.name << "\"";
}

}  // namespace
}  // namespace velmora::sound
