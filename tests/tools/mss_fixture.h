#pragma once
// Databases for the talvorn-mss tests, built with the database functions and
// written as real files into a temporary folder of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db/mss_file.h"
#include "db/panel_image.h"
#include "tools/mss/mss_cli.h"

namespace mss_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes Name(const std::string& one_byte_chars) {
  return Bytes(one_byte_chars.begin(), one_byte_chars.end());
}

struct Fields {
  PanelParameters parameters{5, 1, 5, 5};
  std::string address = "Bloc A3, Str. Teilor 12";
  std::string advert = "Interfon TALVORN";
  std::vector<Resident> residents = {
      {1, Name("Ion Popa")}, {2, Name("Ana Dinu")}, {3, Name("Dan Radu")}};
  std::vector<std::uint32_t> codes = {100, 200};
};

// An image as the editor's save builds it: 0xFF everywhere else, one or two
// resident rows filled up to three.
inline PanelImage EditorImage(const Fields& f = Fields()) {
  PanelImage image;
  WriteParameters(image, f.parameters);
  AddressText address;
  address.fill(' ');
  std::copy_n(f.address.begin(), std::min(f.address.size(), address.size()), address.begin());
  WriteAddressText(image, address);
  AdvertText advert;
  advert.fill(' ');
  std::copy_n(f.advert.begin(), std::min(f.advert.size(), advert.size()), advert.begin());
  WriteAdvertText(image, advert);
  std::vector<Resident> rows = f.residents;
  for (std::size_t i = ResidentRowsToFill(rows.size()); i > 0; --i)
    rows.push_back(FillerResident());
  WriteResidents(image, rows);
  WriteAccessCodes(image, f.codes);
  return image;
}

// A Kestrin image as the editor writes it: no texts, no residents.
inline PanelImage KestrinImage(std::vector<std::uint32_t> codes) {
  Fields f;
  f.address.clear();
  f.advert.clear();
  f.residents.clear();
  f.codes = std::move(codes);
  return EditorImage(f);
}

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// A path as a JSON string holds it: a Windows path's backslashes doubled.
inline std::string JsonPath(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

inline ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunMssTool(args, out, err);
  return {status, out.str(), err.str()};
}

class MssFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("talvorn_mss_tool_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
    return Path(name);
  }

  // A .mss file as the editor saves it (trailing byte 0xFF) or, with
  // `trailing` 0x1C, as the main window saves a database read from the panel.
  std::string WriteMss(const std::string& name, PanelModel model, PanelImage image,
                       std::uint8_t trailing = kErased) const {
    image.bytes[kTrailingByteOffset] = trailing;
    const MssFileBytes file = EncodeMssFile(model, image);
    return WriteBytes(name, std::string(file.begin(), file.end()));
  }

  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

}  // namespace mss_test
